#!/bin/bash
# The statistics page's costs: the sampler at 2 s and at a forced 1 s, the energy poll with
# the helper beside `top -b -d 2` over the same span, and the idle wake-ups.
#   bench/stats/run.sh [build dir] [seconds]
set -e
build=${1:-build}
seconds=${2:-60}
bench="$build/bin/tindral-stats-bench"
"$bench" sampler "$seconds" 2
"$bench" sampler "$seconds" 1
# The helper on a session bus of its own, started by activation from the build's service file.
conf=$(mktemp)
cat > "$conf" <<CONF
<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-BUS Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig><type>session</type><listen>unix:tmpdir=/tmp</listen>
<servicedir>$(realpath "$build")/share/dbus-1/services</servicedir>
<policy context="default"><allow send_destination="*" eavesdrop="true"/><allow eavesdrop="true"/><allow own="*"/></policy>
</busconfig>
CONF
dbus-run-session --config-file="$conf" -- "$bench" energy "$seconds" &
energy=$!
(TIMEFORMAT="top -b -d 2 for the same span: %U s user + %S s system of processor"; time top -b -d 2 -n $((seconds / 2)) >/dev/null) &
top=$!
wait $energy
wait $top
"$bench" idle "$seconds"
