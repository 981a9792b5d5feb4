#!/usr/bin/env bash
# Measures the helper service at rest: after answering a first call it should use no
# processor time at all (it polls nothing while nobody asks).
#   bench/helper-idle.sh [build folder] [seconds]
set -euo pipefail
build="$(cd "${1:-build}" && pwd)"
seconds="${2:-30}"
[ -x "$build/bin/TindralXPCHelper" ] || { echo "no helper in $build/bin (run make first)" >&2; exit 1; }

work="$(mktemp -d)"
cat > "$work/bus.conf" <<EOC
<busconfig><type>session</type><listen>unix:dir=$work</listen>
<servicedir>$build/share/dbus-1/services</servicedir>
<policy context="default"><allow send_destination="*" eavesdrop="true"/><allow eavesdrop="true"/><allow own="*"/></policy></busconfig>
EOC
# Root may run the helper only under the test harness's flag.
export TINDRAL_TESTING=1
export DBUS_SESSION_BUS_ADDRESS="$(dbus-daemon --config-file="$work/bus.conf" --fork --print-address=1 --print-pid=3 3>"$work/pid")"
trap 'kill "$(cat "$work/pid")"; rm -rf "$work"' EXIT

dbus-send --session --print-reply --dest=com.tindral.app.TindralXPCHelper /com/tindral/app/TindralXPCHelper \
    com.tindral.app.TindralXPCHelper.isAccessibilityAuthorizedWith >/dev/null
pid=$(dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
    org.freedesktop.DBus.GetConnectionUnixProcessID string:com.tindral.app.TindralXPCHelper | awk '/uint32/ {print $2}')
ticks() { awk '{print $14 + $15}' "/proc/$pid/stat"; }
t0=$(ticks)
sleep "$seconds"
t1=$(ticks)
rss=$(awk '/VmRSS/ {print $2}' "/proc/$pid/status")
echo "helper idle for ${seconds} s: $((t1 - t0)) processor ticks (want 0), resident ${rss} kB"
