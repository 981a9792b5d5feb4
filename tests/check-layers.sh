#!/usr/bin/env bash
# Layers run one way: platform/ → shell/ → ui/ → features → app/. Fails, naming the line, when
# a file includes a header of a layer above it or of another feature it does not build on; when
# a QML file imports such a module, or a file loads such a module's QML by its address
# ("qrc:/qt/qml/Tindral/X/…", "Tindral/X"); and when a folder's QML names a module that its
# CMake DEPENDS do not bring.
set -u
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top" || exit 2

folders=('platform/*' 'shell/*' 'ui/*' 'duviv/*' 'media/*' 'hud/*' 'helper/*' 'shelf/*' 'calendar/*'
         'tasks/*' 'home/*' 'tools/*/*' 'onboarding/*' 'settings/*')

# Each module as "folder target URI dependency…", read from its folder's tindral_module(…).
modules() {
    git ls-files "${folders[@]}" | grep -E '^(tools/[^/]+|[^/]+)/CMakeLists\.txt$' | while read -r file; do
        awk -v folder="${file%/CMakeLists.txt}" '
            { sub(/#.*/, ""); text = text " " $0 }
            END {
                if (!match(text, /tindral_module\([^)]*\)/)) exit
                n = split(substr(text, RSTART + 15, RLENGTH - 16), w, /[ \t]+/)
                part = ""; target = ""; uri = ""; deps = ""
                for (i = 1; i <= n; i++) {
                    if (w[i] == "") continue
                    if (w[i] ~ /^(URI|DEPENDS|FEATURE|EXCLUDE)$/) { part = w[i]; continue }
                    if (part == "") target = w[i]
                    else if (part == "URI") uri = w[i]
                    else if (part == "DEPENDS") deps = deps " " w[i]
                }
                print "module", folder, target, uri deps
            }' "$file"
    done
}

# The lines that name a module of ours: QML imports, and addresses in QML and C++.
names() {
    git ls-files "${folders[@]}" | grep -E '\.qml$' |
        xargs grep -HnE '^[[:space:]]*import[[:space:]]+Tindral\.[A-Za-z]+' | sed 's/^/import /'
    git ls-files "${folders[@]}" | grep -E '\.(qml|h|cpp)$' |
        xargs grep -HnE '"(qrc:|:)?(/qt/qml/)?Tindral/[A-Za-z]+[/"]' | sed 's/^/address /'
}

includes() {
    git ls-files "${folders[@]}" | grep -E '\.(h|cpp)$' |
        xargs grep -HE '^[[:space:]]*#[[:space:]]*include[[:space:]]+"[^"]+/' | sed 's/^/include /'
}

cat <(modules) <(names) <(includes) |
    awk '
    function layer(path,   p) {
        split(path, p, "/")
        return p[1] == "tools" ? p[1] "/" p[2] : p[1]
    }
    # What each folder may build on besides itself: the layers under it and the written
    # exceptions of docs/architecture.md, no others.
    function allowed(folder) {
        if (folder == "platform") return " platform "
        if (folder == "shell") return " platform shell "
        if (folder == "ui") return " platform shell "
        if (folder == "duviv") return " platform shell ui media hud shelf tasks calendar "
        if (folder == "home") return " platform shell ui media shelf calendar tasks tools/stats "
        if (folder == "tasks") return " platform shell ui calendar "
        if (folder == "settings") return " platform shell ui media hud "
        if (folder == "onboarding") return " platform shell ui media "
        return " platform shell ui "
    }
    # The targets a target links: itself and everything under it.
    function closure(target,   n, d, i, out) {
        out = " " target " "
        n = split(depends[target], d, " ")
        for (i = 1; i <= n; i++) out = out closure(d[i])
        return out
    }
    function check(at, what, from, to) {
        if (to == from || index(allowed(from), " " to " ") > 0) return 1
        printf "%s %s: %s may build on%s only\n", at, what, from, substr(allowed(from), 1, length(allowed(from)) - 1)
        bad = 1
        return 0
    }
    # A module that a folder names in its QML: one it may build on, and one its DEPENDS link.
    function checkModule(at, what, from, uri,   to) {
        to = folderOf[uri]
        if (to == "" || !check(at, what, from, to) || to == from || !(from in targetOf)) return
        if (index(closure(targetOf[from]), " " targetOf[to] " ") == 0) {
            printf "%s %s: %s/CMakeLists.txt does not build on %s\n", at, what, from, targetOf[to]
            bad = 1
        }
    }
    $1 == "module" {
        folderOf[$4] = $2; targetOf[$2] = $3
        for (i = 5; i <= NF; i++) depends[$3] = depends[$3] " " $i
        next
    }
    $1 == "include" {
        line = substr($0, 9)
        file = line; sub(/:.*/, "", file)
        target = line; sub(/^[^"]*"/, "", target); sub(/".*/, "", target)
        check(file, "includes " target, layer(file), layer(target))
        next
    }
    {
        kind = $1; line = substr($0, length(kind) + 2)
        split(line, f, ":"); at = f[1] ":" f[2]; from = layer(f[1])
        text = line; sub(/^[^:]*:[^:]*:/, "", text)
        sub(/(^|[ \t])\/\/.*/, "", text)   # what a comment names is not loaded
        if (kind == "import") {
            uri = text; sub(/^[[:space:]]*import[[:space:]]+/, "", uri); sub(/[^A-Za-z.].*/, "", uri)
            checkModule(at, "imports " uri, from, uri)
            next
        }
        while (match(text, /"(qrc:|:)?(\/qt\/qml\/)?Tindral\/[A-Za-z]+/)) {
            uri = substr(text, RSTART, RLENGTH); sub(/^.*Tindral\//, "Tindral.", uri)
            checkModule(at, "loads " uri, from, uri)
            text = substr(text, RSTART + RLENGTH)
        }
    }
    END { if (!bad) print "layers hold"; exit bad }'
