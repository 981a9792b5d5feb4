#!/usr/bin/env bash
# The power monitor and the full-screen watcher at rest, under a virtual X server with a
# window manager and a UPower stand-in (python3-dbusmock, one battery) on a private system
# bus: timer events, socket notices and main-thread wake-ups over a minute.
#   bench/hud/idle.sh [build folder] [seconds]
set -euo pipefail
build="$(realpath "${1:-build}")"
seconds="${2:-60}"
xvfb-run -a -s "-screen 0 1920x1080x24 -noreset" bash -c '
    build="$1"; seconds="$2"
    openbox --sm-disable >/dev/null 2>&1 &
    wm=$!
    conf="$(mktemp)"
    printf "<busconfig><type>system</type><listen>unix:tmpdir=/tmp</listen><policy context=\"default\"><allow send_destination=\"*\" eavesdrop=\"true\"/><allow eavesdrop=\"true\"/><allow own=\"*\"/></policy></busconfig>" > "$conf"
    dbus-daemon --config-file="$conf" --nofork --print-address=3 3>"$conf.addr" 2>/dev/null &
    bus=$!
    for i in $(seq 50); do [ -s "$conf.addr" ] && break; sleep 0.1; done
    export DBUS_SYSTEM_BUS_ADDRESS="$(head -1 "$conf.addr")"
    /usr/bin/python3 -m dbusmock --system --template upower >/dev/null 2>&1 &
    mock=$!
    for i in $(seq 50); do gdbus call --system -d org.freedesktop.UPower -o /org/freedesktop/UPower -m org.freedesktop.DBus.Peer.Ping >/dev/null 2>&1 && break; sleep 0.1; done
    gdbus call --system -d org.freedesktop.UPower -o /org/freedesktop/UPower \
        -m org.freedesktop.DBus.Mock.AddDischargingBattery mock_BAT "Mock Battery" 64.0 3600 >/dev/null
    QT_QPA_PLATFORM=xcb "$build/bin/tindral-hud-idle-bench" "$seconds" 2>/dev/null
    kill $mock $bus $wm 2>/dev/null || true
' bash "$build" "$seconds"
