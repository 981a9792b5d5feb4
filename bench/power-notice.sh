#!/usr/bin/env bash
# The road of a power change under a virtual X server, with a UPower stand-in
# (python3-dbusmock) on a private system bus: the time from a change of the stand-in's
# battery to the battery notice's first frame at the top of the screen (the notice comes
# one second after the change by design; the rest is the road), and the app's wake-ups at
# rest. With an output folder it also keeps screenshots of each state.
#   bench/power-notice.sh [path/to/Tindral] [screenshot folder]
set -euo pipefail
app="$(realpath "${1:-build/bin/Tindral}")"
shots="${2:-}"
[ -x "$app" ] || { echo "no program at $app (run make first)" >&2; exit 1; }
[ -n "$shots" ] && mkdir -p "$shots" && shots="$(realpath "$shots")"
here="$(cd "$(dirname "$0")" && pwd)"

. "$(dirname "$0")/settled-user.sh"   # $work, the XDG folders, a settled user

xvfb-run -a -s "-screen 0 1920x1080x24 -noreset" dbus-run-session -- bash -c '
    set -u
    app="$1"; shots="$2"; here="$3"
    xsetroot -solid "#3a6ea5" 2>/dev/null || true
    conf="$(mktemp)"
    printf "<busconfig><type>system</type><listen>unix:tmpdir=/tmp</listen><policy context=\"default\"><allow send_destination=\"*\" eavesdrop=\"true\"/><allow eavesdrop=\"true\"/><allow own=\"*\"/></policy></busconfig>" > "$conf"
    dbus-daemon --config-file="$conf" --nofork --print-address=3 3>"$conf.addr" &
    bus=$!
    for i in $(seq 50); do [ -s "$conf.addr" ] && break; sleep 0.1; done
    export DBUS_SYSTEM_BUS_ADDRESS="$(head -1 "$conf.addr")"
    /usr/bin/python3 -m dbusmock --system --template upower >/dev/null 2>&1 &
    mock=$!
    up() { gdbus call --system -d org.freedesktop.UPower -o /org/freedesktop/UPower "$@" >/dev/null; }
    for i in $(seq 50); do up -m org.freedesktop.DBus.Peer.Ping 2>/dev/null && break; sleep 0.1; done
    if [ "${NO_BATTERY:-0}" != 1 ]; then
        up -m org.freedesktop.DBus.Mock.AddDischargingBattery mock_BAT "Mock Battery" 64.0 3600
    fi
    setOnBattery() { up -m org.freedesktop.DBus.Properties.Set org.freedesktop.UPower OnBattery "<$1>"; }
    shot() { [ -n "$shots" ] && ffmpeg -loglevel error -y -f x11grab -video_size 760x120 -i "$DISPLAY+580,0" -frames:v 1 "$shots/$1.png"; true; }

    "$app" >/dev/null 2>"$shots/app.log" &
    pid=$!
    sleep 6
    shot idle
    # Unplugging: the notice shows "Unplugged".
    python3 "$here/top-change.py" "unplugged (1 s pacing included)" gdbus call --system -d org.freedesktop.UPower \
        -o /org/freedesktop/UPower -m org.freedesktop.DBus.Properties.Set org.freedesktop.UPower OnBattery "<true>"
    sleep 0.4; shot unplugged
    sleep 4
    # A level change gives no notice.
    up -m org.freedesktop.DBus.Mock.SetDeviceProperties /org/freedesktop/UPower/devices/mock_BAT "{\"Percentage\": <63.0>}" 2>/dev/null || true
    sleep 1.5; shot level-change
    # Plugging in: "Plugged In".
    python3 "$here/top-change.py" "plugged in (1 s pacing included)" gdbus call --system -d org.freedesktop.UPower \
        -o /org/freedesktop/UPower -m org.freedesktop.DBus.Properties.Set org.freedesktop.UPower OnBattery "<false>"
    sleep 0.4; shot plugged-in
    sleep 4
    # At rest: context switches of the app over 30 s with nothing changing.
    v0=$(awk "/voluntary_ctxt_switches/ && !/non/ {print \$2}" /proc/$pid/status)
    t0=$(awk "{print \$14 + \$15}" /proc/$pid/stat)
    sleep 30
    v1=$(awk "/voluntary_ctxt_switches/ && !/non/ {print \$2}" /proc/$pid/status)
    t1=$(awk "{print \$14 + \$15}" /proc/$pid/stat)
    echo "at rest: $((v1 - v0)) wake-ups of the main thread in 30 s, $((t1 - t0)) processor ticks"
    kill -TERM $pid; wait $pid 2>/dev/null || true
    kill $mock $bus 2>/dev/null || true
' bash "$app" "$shots" "$here"
