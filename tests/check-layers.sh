#!/usr/bin/env bash
# Layers run one way: platform/ → shell/ → features → app/. Fails, naming the line, when a
# file includes a header of a layer above it or of another feature it does not build on.
set -u
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top" || exit 2

git ls-files 'platform/*' 'shell/*' 'duviv/*' 'media/*' 'hud/*' 'helper/*' 'shelf/*' 'calendar/*' \
        'tasks/*' 'home/*' 'tools/*/*' 'onboarding/*' 'settings/*' | grep -E '\.(h|cpp)$' |
    xargs grep -HE '^[[:space:]]*#[[:space:]]*include[[:space:]]+"[^"]+/' |
    awk '
    function layer(path,   p) {
        split(path, p, "/")
        return p[1] == "tools" ? p[1] "/" p[2] : p[1]
    }
    # What each folder may include besides itself.
    function allowed(folder) {
        if (folder == "platform") return " platform "
        if (folder == "shell") return " platform shell "
        if (folder == "duviv") return " platform shell media hud shelf tasks calendar "
        if (folder == "home") return " platform shell media shelf calendar tasks tools/stats "
        if (folder == "tasks") return " platform shell calendar "
        if (folder == "settings") return " platform shell media hud "
        return " platform shell "
    }
    {
        file = $0; sub(/:.*/, "", file)
        target = $0; sub(/^[^"]*"/, "", target); sub(/".*/, "", target)
        from = layer(file); to = layer(target)
        if (to == from || index(allowed(from), " " to " ") > 0) next
        printf "%s includes %s: %s may build on%s only\n", file, target, from, allowed(from)
        bad = 1
    }
    END { if (!bad) print "layers hold"; exit bad }'
