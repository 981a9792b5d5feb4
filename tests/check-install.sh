#!/usr/bin/env bash
# Installs the build into a temporary prefix and checks what the desktop reads: the program
# files, the helper's activation file, the desktop entry (desktop-file-validate) and the
# AppStream description (appstreamcli validate). Skips (77) when a validator is missing.
set -u
build=$1
for tool in desktop-file-validate appstreamcli; do
    command -v "$tool" > /dev/null || { echo "needs $tool"; exit 77; }
done
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build" --prefix "$prefix" > "$prefix.log" 2>&1 || { cat "$prefix.log"; rm -f "$prefix.log"; exit 1; }
rm -f "$prefix.log"
status=0
for f in bin/Tindral bin/TindralXPCHelper bin/tindral-nowplaying-adapter \
         lib/tindral/tindral-imaging.so lib/tindral/tindral-extras.so \
         share/dbus-1/services/com.tindral.app.TindralXPCHelper.service \
         share/applications/com.tindral.app.desktop share/metainfo/com.tindral.app.metainfo.xml \
         share/icons/hicolor/scalable/apps/com.tindral.app.svg; do
    [ -e "$prefix/$f" ] || { echo "not installed: $f"; status=1; }
done
desktop-file-validate "$prefix/share/applications/com.tindral.app.desktop" || status=1
appstreamcli validate --no-net "$prefix/share/metainfo/com.tindral.app.metainfo.xml" || status=1
# The entry and the activation file name programs of the prefix they were made for (which is
# not the configure step's).
for f in share/applications/com.tindral.app.desktop share/dbus-1/services/com.tindral.app.TindralXPCHelper.service; do
    program=$(sed -n 's/^Exec=//p' "$prefix/$f" | head -1 | sed -E 's/^"([^"]*)".*/\1/; t; s/ .*//')
    case "$program" in
        "$prefix"/bin/*) [ -x "$program" ] || { echo "$f names $program, not installed"; status=1; } ;;
        *) echo "$f names $program, outside $prefix"; status=1 ;;
    esac
done
[ $status -eq 0 ] && echo "installation checked"
exit $status
