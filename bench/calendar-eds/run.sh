#!/bin/sh
# Runs the calendar database benchmark on a database of its own (private bus, fresh folders).
#   bench/calendar-eds/run.sh [build folder]
here=$(cd "$(dirname "$0")" && pwd)
build=${1:-$here/../../build}
exec "$here/../../tests/calendar/eds-session.sh" "$build/bin/tindral-calendar-eds-bench"
