#!/usr/bin/env bash
# Runs a command with the sanitizers' options for the suite under AddressSanitizer and
# UndefinedBehaviorSanitizer (`make check-asan`): the first fault ends the program with its
# report and a failing exit. Leaks are not checked (Qt, fontconfig and Mesa keep what they
# allocate until exit). Faults inside the system's libraries that we cannot mend are left out
# when compiling, by ignorelist.txt beside this script (undefined behaviour checks that stop the
# program cannot be suppressed at run time).
export ASAN_OPTIONS="detect_leaks=0:halt_on_error=1:abort_on_error=0:check_initialization_order=1:strict_init_order=1${ASAN_OPTIONS:+:$ASAN_OPTIONS}"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1${UBSAN_OPTIONS:+:$UBSAN_OPTIONS}"
exec "$@"
