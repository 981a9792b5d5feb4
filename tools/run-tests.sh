#!/usr/bin/env bash
# Runs the suite of a build folder: the checks on real X11 windows first, one after another
# on an X server of their own, then all the others, JOBS at a time. Run it under a private
# session bus and a virtual X server (the Makefile's `test` does).
#
# A test that fails is run once more, and fails the run only if it fails again; the run ends
# with the crash reports of any test that crashed (passed again or not), the totals, and one
# line naming every test that passed only on its second run.
#
#   tools/run-tests.sh BUILD_DIR JOBS
set -uo pipefail
build="${1:?build folder}"
jobs="${2:-1}"
here="$(cd "$(dirname "$0")" && pwd)"
temp="$build/Testing/Temporary"

total=0
failed_at_last=()
second_run=()
reports=""

# phase NAME CTEST-ARGS…: one run of the selected tests, then one more of those that failed.
phase() {
    local name="$1"
    shift
    rm -f "$temp/LastTestsFailed.log"
    ctest --test-dir "$build" --output-on-failure --timeout 120 "$@" 2>&1 | tee "$temp/phase-$name.out"
    local count
    count="$(sed -n 's/.* tests failed out of \([0-9]*\).*/\1/p' "$temp/phase-$name.out" | tail -1)"
    total=$((total + ${count:-0}))
    cp -f "$temp/LastTest.log" "$temp/phase-$name-1.log" 2>/dev/null
    reports+="$("$here/crash-reports.sh" "$temp/phase-$name-1.log")"
    [ -s "$temp/LastTestsFailed.log" ] || return 0

    local first=() again=()
    mapfile -t first < <(cut -d: -f2- "$temp/LastTestsFailed.log")
    echo
    echo "Running once more: ${first[*]}"
    ctest --test-dir "$build" --output-on-failure --timeout 120 --rerun-failed "$@" 2>&1 \
        | tee "$temp/phase-$name-again.out"
    cp -f "$temp/LastTest.log" "$temp/phase-$name-2.log" 2>/dev/null
    reports+="$("$here/crash-reports.sh" "$temp/phase-$name-2.log")"
    # ctest writes the list of failures only when there are some: the second run's own
    # summary says whether there were.
    if ! grep -q '^100% tests passed' "$temp/phase-$name-again.out"; then
        mapfile -t again < <(cut -d: -f2- "$temp/LastTestsFailed.log")
    fi
    local t
    for t in "${first[@]}"; do
        if printf '%s\n' "${again[@]}" | grep -qxF -- "$t"; then
            failed_at_last+=("$t")
        else
            second_run+=("$t")
        fi
    done
}

mkdir -p "$temp"
phase x11 -R '^X11\.'
phase others -E '^X11\.' -j "$jobs"

if [ -n "$reports" ]; then
    echo
    echo "Tests that crashed in this run, passed again or not:"
    printf '%s\n' "$reports"
fi
echo
if [ ${#failed_at_last[@]} -gt 0 ]; then
    echo "Failed twice: ${failed_at_last[*]}"
fi
echo "Tests: $((total - ${#failed_at_last[@]})) passed, ${#failed_at_last[@]} failed"
if [ ${#second_run[@]} -gt 0 ]; then
    echo "Passed only on their second run: ${second_run[*]}"
else
    echo "No test needed a second run"
fi
[ ${#failed_at_last[@]} -eq 0 ]
