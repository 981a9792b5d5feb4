#!/usr/bin/env bash
# Layers run one way: platform/ → shell/ → features → app/. Fails, naming the line, when a
# file includes a header of a layer above it or of another feature it does not build on.
set -u
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top" || exit 2

# What each folder may include besides itself, platform/ and shell/.
allowed() {
    case "$1" in
        platform) echo "platform" ;;
        shell) echo "platform shell" ;;
        duviv) echo "platform shell media hud shelf tasks" ;;
        *) echo "platform shell" ;;
    esac
}

status=0
while IFS= read -r file; do
    folder=${file%%/*}
    [ "$folder" = tools ] && folder=$(echo "$file" | cut -d/ -f1-2)
    ok="$(allowed "$folder") $folder"
    while IFS= read -r line; do
        target=$(printf '%s' "$line" | sed -E 's/.*#include "([^"]+)".*/\1/')
        case "$target" in */*) ;; *) continue ;; esac
        dir=${target%%/*}
        [ "$dir" = tools ] && dir=$(echo "$target" | cut -d/ -f1-2)
        case " $ok " in *" $dir "*) continue ;; esac
        echo "$file includes $target: $folder may build on $(allowed "$folder") only"
        status=1
    done < <(grep -E '^[[:space:]]*#[[:space:]]*include[[:space:]]+"' "$file")
done < <(git ls-files 'platform/*' 'shell/*' 'duviv/*' 'media/*' 'hud/*' 'helper/*' 'shelf/*' \
             'calendar/*' 'tasks/*' 'home/*' 'tools/*/*' 'onboarding/*' 'settings/*' | grep -E '\.(h|cpp)$')
[ $status -eq 0 ] && echo "layers hold"
exit $status
