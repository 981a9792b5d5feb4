#!/usr/bin/env bash
# Repeats the crash reports of the last ctest run (tests/main.cpp writes them) at the end of
# the output, where a failed run's reader looks first. Usage: tools/crash-reports.sh BUILD_DIR
log="${1:-build}/Testing/Temporary/LastTest.log"
[ -f "$log" ] || exit 0
awk '/^\*\*\* crash report: /{on=1} on{print} /^\*\*\* crash report ends/{on=0}' "$log"
