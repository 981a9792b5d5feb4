#!/bin/sh
# Runs a test program on a private session bus with fresh home and data folders:
#   keyring-session.sh with <program> [arguments…]     a keyring (gnome-keyring's secrets),
#                                                       unlocked with a password of its own
#   keyring-session.sh without <program> [arguments…]  no Secret Service at all (a bus that
#                                                       starts nothing on demand)
# Everything it starts is stopped by its process id.
set -e
mode=$1
shift
base=$(mktemp -d)
pids=
cleanup() {
    for p in $pids; do kill "$p" 2>/dev/null || true; done
    for p in $pids; do wait "$p" 2>/dev/null || true; done
    rm -rf "$base"
}
trap cleanup EXIT
mkdir -p "$base/home" "$base/config" "$base/data" "$base/cache" "$base/runtime" "$base/bus"
chmod 700 "$base/runtime"
export HOME="$base/home" XDG_CONFIG_HOME="$base/config" XDG_DATA_HOME="$base/data" \
       XDG_CACHE_HOME="$base/cache" XDG_RUNTIME_DIR="$base/runtime" TINDRAL_KEYRING_SESSION="$mode"
cat > "$base/bus.conf" <<CONF
<busconfig><type>session</type><listen>unix:dir=$base/bus</listen>
<policy context="default"><allow send_destination="*" eavesdrop="true"/><allow eavesdrop="true"/><allow own="*"/></policy></busconfig>
CONF
dbus-daemon --config-file="$base/bus.conf" --nofork --print-address=3 3>"$base/address" &
pids="$!"
i=0
while [ ! -s "$base/address" ] && [ $i -lt 100 ]; do sleep 0.1; i=$((i + 1)); done
DBUS_SESSION_BUS_ADDRESS=$(head -n1 "$base/address")
export DBUS_SESSION_BUS_ADDRESS
if [ "$mode" = with ]; then
    command -v gnome-keyring-daemon >/dev/null || { echo "gnome-keyring is not installed" >&2; exit 1; }
    # A password of its own: with an empty one the keyring would ask a prompter.
    printf test | gnome-keyring-daemon --foreground --unlock --components=secrets >/dev/null &
    pids="$pids $!"
    gdbus wait --session --timeout 30 org.freedesktop.secrets
fi
"$@"
