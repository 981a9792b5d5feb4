#!/usr/bin/env bash
# Repeats the crash reports of the last ctest run (tests/main.cpp writes them) at the end of
# the output, where its reader looks first; a test that crashed and then passed when run again
# is reported too. Prints nothing when no test crashed.
# Usage: tools/crash-reports.sh BUILD_DIR, or tools/crash-reports.sh LOG (a ctest log) for the
# reports alone, without the heading.
if [ -f "${1:-}" ]; then
    log="$1"
    heading=no
else
    log="${1:-build}/Testing/Temporary/LastTest.log"
    heading=yes
fi
[ -f "$log" ] || exit 0
reports="$(awk '/^\*\*\* crash report: /{on=1} on{print} /^\*\*\* crash report ends/{on=0}' "$log")"
[ -n "$reports" ] || exit 0
if [ "$heading" = yes ]; then
    echo
    echo "Tests that crashed in this run, passed again or not:"
fi
printf '%s\n' "$reports"
