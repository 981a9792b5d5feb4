#!/bin/sh
# Runs a test program against a calendar database of its own: fresh home, configuration,
# data and cache folders, settings in memory, and a private session bus on which the source
# registry and the calendar factory are started. Everything it starts ends with the bus.
#   eds-session.sh <program> [arguments…]
set -e
base=$(mktemp -d)
trap 'rm -rf "$base"' EXIT
mkdir -p "$base/home" "$base/config" "$base/data" "$base/cache" "$base/runtime"
chmod 700 "$base/runtime"
export HOME="$base/home" XDG_CONFIG_HOME="$base/config" XDG_DATA_HOME="$base/data" \
       XDG_CACHE_HOME="$base/cache" XDG_RUNTIME_DIR="$base/runtime" GSETTINGS_BACKEND=memory \
       TINDRAL_EDS_SESSION=1
libexec=/usr/libexec
[ -x "$libexec/evolution-source-registry" ] || { echo "evolution-data-server is not installed" >&2; exit 1; }
# The registry first, and the factory once the registry owns its name: the factory would
# otherwise start a second registry of its own.
dbus-run-session -- sh -c '
    "$0"/evolution-source-registry & registry=$!
    gdbus wait --session --timeout 30 org.gnome.evolution.dataserver.Sources5 || exit 1
    "$0"/evolution-calendar-factory & factory=$!
    gdbus wait --session --timeout 30 org.gnome.evolution.dataserver.Calendar8 || exit 1
    "$@"; status=$?
    kill $factory $registry 2>/dev/null
    wait $factory $registry 2>/dev/null
    exit $status
' "$libexec" "$@"
