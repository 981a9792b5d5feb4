#!/usr/bin/env bash
# Runs a command with the sanitizers' options for the suite under AddressSanitizer and
# UndefinedBehaviorSanitizer (`make check-asan`): the first fault ends the program with a
# failing exit. A callback that writes to the locals of a function that has returned (a
# connection outliving the test or object that made it) is caught too
# (detect_stack_use_after_return). Leaks are not checked (Qt, fontconfig and Mesa keep what
# they allocate until exit). Faults inside the system's libraries that we cannot mend are left
# out when compiling, by ignorelist.txt beside this script (undefined behaviour checks that
# stop the program cannot be suppressed at run time).
#
# Every report, from the test programs and from what they start (the app on the test X
# server, the helper, the adapters), is written to a file of its own; at the end the reports
# are printed, each headed by its program, and any report fails the run, even one from a
# process no test looked at or from a test that passed when run again.
set -uo pipefail
reports="$(mktemp -d)"
trap 'rm -rf "$reports"' EXIT
logs="log_path=$reports/report:log_exe_name=1"
export ASAN_OPTIONS="detect_leaks=0:detect_stack_use_after_return=1:halt_on_error=1:abort_on_error=0:check_initialization_order=1:strict_init_order=1:$logs${ASAN_OPTIONS:+:$ASAN_OPTIONS}"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1:$logs${UBSAN_OPTIONS:+:$UBSAN_OPTIONS}"
"$@"
status=$?
found=("$reports"/report.*)
if [ -e "${found[0]}" ]; then
    echo
    echo "Sanitizer reports in this run (${#found[@]}):"
    for f in "${found[@]}"; do
        # report.<program>.<pid>
        name="${f##*/report.}"
        echo
        echo "*** ${name%.*} (process ${name##*.})"
        cat "$f"
    done
    echo
    echo "Sanitizers: ${#found[@]} report(s); the run fails"
    exit 1
fi
echo "Sanitizers: no reports"
exit $status
