#!/usr/bin/env bash
# The installed program on its own, as a person installs and starts it:
#   - installs the build with DESTDIR into a staging folder for a prefix unlike the configure
#     step's (with a space in it), then moves the staged tree to that prefix;
#   - the activation file and the desktop entry name programs that exist under the prefix;
#   - starts the installed program as a normal user, with the build and source folders out
#     of its reach (an empty folder mounted over each, in a mount namespace of its own), on a
#     private session bus whose activation environment has no DISPLAY (as after a bare
#     `startx`) and a private X server, "Replace system HUD" on;
#   - the bus starts the helper from the prefix and the helper reports trust; the program
#     starts the prefix's now-playing adapter; every module of ours the program maps is under
#     the prefix, the extras module among them; no symbol icon failed to draw; nothing was
#     written into ~/.local/share/dbus-1/services.
# One line per check. Skips (77) where it cannot hide the build folder (not root) or a tool
# is missing.
set -u
build=$(realpath "$1")
source=$(realpath "${2:-$(dirname "$0")/..}")
for tool in xvfb-run dbus-run-session dbus-send unshare runuser; do
    command -v "$tool" > /dev/null || { echo "needs $tool"; exit 77; }
done
[ "$(id -u)" = 0 ] || { echo "needs root: the build folder is hidden in a mount namespace"; exit 77; }

work=$(mktemp -d /tmp/tindral-installed.XXXXXX)
app_pid_file="$work/app.pid"
cleanup() {
    rm -rf "$work"
}
trap cleanup EXIT
chmod 755 "$work"
prefix="$work/an install/usr"
status=0
check() {   # check NAME CONDITION...: one line, and the status
    local name=$1; shift
    if "$@"; then echo "ok   $name"; else echo "FAIL $name"; status=1; fi
}

# DESTDIR staging, then the staged tree moved to the prefix it was made for.
if ! DESTDIR="$work/stage" cmake --install "$build" --prefix "$prefix" > "$work/install.log" 2>&1; then
    cat "$work/install.log"; exit 1
fi
mkdir -p "$(dirname "$prefix")"
mv "$work/stage$prefix" "$prefix"
chmod -R a+rX "$work"

# An Exec value's program: the first argument, its double quotes taken off.
exec_program() {
    sed -n 's/^Exec=//p' "$1" | head -1 | sed -E 's/^"([^"]*)".*/\1/; t; s/ .*//'
}
names_prefix_program() {
    local program
    program=$(exec_program "$1")
    case "$program" in "$prefix"/*) [ -x "$program" ] ;; *) echo "    $1 names $program"; false ;; esac
}
service="$prefix/share/dbus-1/services/com.tindral.app.TindralXPCHelper.service"
desktop="$prefix/share/applications/com.tindral.app.desktop"
check "activation file names the installed helper" names_prefix_program "$service"
check "desktop entry names the installed program" names_prefix_program "$desktop"

# The user and their folders.
user=nobody
home="$work/home"
mkdir -p "$home/.config/Tindral" "$home/run"
printf '{"version":1,"values":{"firstLaunch":{"bool":false},"hudReplacement":{"bool":true}}}\n' \
    > "$home/.config/Tindral/settings.json"
chown -R "$user" "$home"
chmod 700 "$home/run"

# In a mount namespace of its own: the build and source folders hidden, then the session.
hide=("$build")
case "$build" in "$source"/*) hide=("$source") ;; *) hide+=("$source") ;; esac
unshare -m --propagation private bash -s -- "$prefix" "$home" "$user" "$work" "${hide[@]}" <<'SESSION'
prefix=$1 home=$2 user=$3 work=$4; shift 4
for folder in "$@"; do mount -t tmpfs -o size=1m,mode=0755 tindral-hidden "$folder" || exit 1; done
cd /
runuser -u "$user" -- env -i PATH=/usr/local/bin:/usr/bin:/bin HOME="$home" LANG=C.UTF-8 \
    XDG_RUNTIME_DIR="$home/run" XDG_CONFIG_HOME="$home/.config" XDG_DATA_HOME="$home/.local/share" \
    XDG_CACHE_HOME="$home/.cache" XDG_DATA_DIRS="$prefix/share:/usr/local/share:/usr/share" \
    dbus-run-session -- xvfb-run -a -s "-screen 0 1280x800x24 -noreset" bash -s -- "$prefix" "$work" <<'RUN'
prefix=$1 work=$2
out="$work/home/run/results"
: > "$out"
"$prefix/bin/Tindral" > "$work/home/run/app.log" 2>&1 &
app=$!
# Waits up to 120 s for a condition (a loaded machine starts slowly).
until_true() {
    local deadline=$((SECONDS + 120))
    until "$@"; do
        [ $SECONDS -ge $deadline ] && return 1
        kill -0 $app 2> /dev/null || return 1
        sleep 0.2
    done
}
helper_pid() {
    dbus-send --session --print-reply=literal --dest=org.freedesktop.DBus /org/freedesktop/DBus \
        org.freedesktop.DBus.GetConnectionUnixProcessID string:com.tindral.app.TindralXPCHelper 2> /dev/null \
        | awk '{print $2}'
}
extras_settled() {
    grep -q 'tindral-extras\.so' "/proc/$app/maps" 2> /dev/null || grep -q 'Extras module' "$work/home/run/app.log"
}
until_true extras_settled && echo "extras=settled" >> "$out"
if until_true test -n "$(helper_pid)"; then
    pid=$(helper_pid)
    echo "helper=$(readlink "/proc/$pid/exe")" >> "$out"
    trust=$(dbus-send --session --print-reply=literal --dest=com.tindral.app.TindralXPCHelper \
        /com/tindral/app/TindralXPCHelper com.tindral.app.TindralXPCHelper.isAccessibilityAuthorizedWith 2>&1)
    echo "trust=$(echo $trust)" >> "$out"
fi
# The programs it started (the now-playing adapter).
for child in $(pgrep -P $app); do echo "child=$(readlink "/proc/$child/exe")" >> "$out"; done
# Each mapped file (the sixth field on, a path may hold spaces) of ours.
sed -nE 's/^([^ ]+ +){5}//p' "/proc/$app/maps" | grep -i 'tindral' | sort -u | sed 's/^/mapped=/' >> "$out"
kill -0 $app 2> /dev/null && echo "running=yes" >> "$out"
kill $app; wait $app 2> /dev/null
RUN
SESSION

results="$home/run/results"
log="$home/run/app.log"
[ -f "$results" ] || { echo "FAIL the session did not run"; exit 1; }
has() { grep -qxF "$1" "$results"; }
check "the installed program runs" has "running=yes"
check "the extras module was looked for" has "extras=settled"
check "the bus started the helper from the prefix" has "helper=$prefix/bin/TindralXPCHelper"
check "the helper reports trust on a bus without DISPLAY" has "trust=boolean true"
check "the extras module is mapped from the prefix" has "mapped=$prefix/lib/tindral/tindral-extras.so"
check "the now-playing adapter it started is the prefix's" has "child=$prefix/bin/tindral-nowplaying-adapter"
outside=$(sed -n 's/^mapped=//p' "$results" | grep -v "^$prefix/" || true)
check "every module of ours mapped is under the prefix" test -z "$outside"
[ -n "$outside" ] && echo "    mapped: $outside"
check "no symbol icon failed to draw" bash -c "! grep -q \"Can't draw symbol icon\" '$log'"
check "no module was missing" bash -c "! grep -q ' not found in \| not found beside ' '$log'"
check "no activation file written into the user's folder" \
    test ! -e "$home/.local/share/dbus-1/services/com.tindral.app.TindralXPCHelper.service"
if [ $status -ne 0 ]; then
    echo "--- the program's log:"; head -50 "$log"
fi
exit $status
