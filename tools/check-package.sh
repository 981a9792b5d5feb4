#!/usr/bin/env bash
# Builds the Debian package (`make package`) and checks it: its metadata (dpkg-deb --info),
# what it holds unpacked into a temporary root (dpkg -x), that apt would install it here
# (a simulation: nothing is installed), lintian, desktop-file-validate and appstreamcli
# validate on the files it holds. One line per check; exits 1 when any fails.
#   tools/check-package.sh [build folder]
set -u
here=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$here/build}
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
status=0
line() { printf '%-4s %s\n' "$1" "$2"; [ "$1" = ok ] || status=1; }
check() {   # check NAME COMMAND...
    local name=$1; shift
    if "$@" > "$root/.out" 2>&1; then line ok "$name"; else line FAIL "$name"; sed 's/^/     /' "$root/.out"; fi
}

# `make package` first installs what tools/debian-packages.txt lists (lintian among them).
make -C "$here" package BUILD_DIR="$build" > "$root/.build.log" 2>&1 \
    || { line FAIL "make package"; tail -30 "$root/.build.log"; exit 1; }
for tool in dpkg-deb lintian desktop-file-validate appstreamcli; do
    command -v "$tool" > /dev/null || { line FAIL "needs $tool (tools/debian-packages.txt)"; exit 1; }
done
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
deb="$build/tindral_${version}_amd64.deb"
[ -f "$deb" ] || { line FAIL "make package wrote no $deb"; exit 1; }
line ok "make package: $(basename "$deb") ($(du -k "$deb" | cut -f1) KiB)"

info=$(dpkg-deb --info "$deb")
field() { sed -n "s/^ $1: //p" <<< "$info"; }
check "metadata: Package $(field Package), Version $(field Version), Architecture $(field Architecture)" \
    test "$(field Package)/$(field Version)/$(field Architecture)" = "tindral/$version/amd64"
depends=$(field Depends)
check "Depends from the binaries: $(tr ',' '\n' <<< "$depends" | grep -c .) packages, libqt6core6 among them" \
    grep -q 'libqt6core6' <<< "$depends"

dpkg -x "$deb" "$root/pkg"
missing=()
for f in usr/bin/Tindral usr/bin/TindralXPCHelper usr/bin/tindral-nowplaying-adapter \
         usr/lib/tindral/tindral-imaging.so usr/lib/tindral/tindral-extras.so \
         usr/share/dbus-1/services/com.tindral.app.TindralXPCHelper.service \
         usr/share/applications/com.tindral.app.desktop usr/share/metainfo/com.tindral.app.metainfo.xml \
         usr/share/icons/hicolor/scalable/apps/com.tindral.app.svg \
         usr/share/doc/tindral/copyright usr/share/doc/tindral/changelog.gz; do
    [ -e "$root/pkg/$f" ] || missing+=("$f")
done
check "files in place under /usr (${#missing[@]} missing${missing:+: ${missing[*]}})" test ${#missing[@]} -eq 0
check "activation file: Exec=/usr/bin/TindralXPCHelper" \
    grep -qx 'Exec=/usr/bin/TindralXPCHelper' "$root/pkg/usr/share/dbus-1/services/com.tindral.app.TindralXPCHelper.service"
check "desktop entry: Exec=/usr/bin/Tindral" \
    grep -qx 'Exec=/usr/bin/Tindral' "$root/pkg/usr/share/applications/com.tindral.app.desktop"
# Any path of the build, in 8-bit or in UTF-16 strings (a QStringLiteral).
build_paths() {
    local f
    for f in "$root"/pkg/usr/bin/* "$root"/pkg/usr/lib/tindral/*; do
        { strings -a "$f"; strings -a -el "$f"; } | grep -F "$build" | sed "s|^|$(basename "$f"): |"
    done
}
found=$(build_paths)
check "nothing of the build folder named in the programs or modules" test -z "$found"
[ -n "$found" ] && sed 's/^/     /' <<< "$found"
check "apt-get would install it (simulated)" apt-get install -s -q "$deb"

lintian --no-tag-display-limit "$deb" > "$root/lintian.txt" 2>&1
errors=$(grep -c '^E: ' "$root/lintian.txt")
warnings=$(grep -c '^W: ' "$root/lintian.txt")
if [ "$errors" -eq 0 ]; then
    line ok "lintian: no errors, $warnings warnings"
else
    line FAIL "lintian: $errors errors, $warnings warnings"
fi
grep -E '^(E|W): ' "$root/lintian.txt" | sed 's/^/     /'
check "desktop-file-validate" desktop-file-validate "$root/pkg/usr/share/applications/com.tindral.app.desktop"
check "appstreamcli validate" appstreamcli validate --no-net "$root/pkg/usr/share/metainfo/com.tindral.app.metainfo.xml"
exit $status
