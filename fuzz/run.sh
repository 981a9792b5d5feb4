#!/usr/bin/env bash
# Runs every fuzz target in <bin folder> for <seconds>, up to <jobs> at once, each from its
# seed corpus (fuzz/corpus/<name>/, copied into a working corpus under the build folder, so
# that what a run finds is kept for the next without touching the sources) and its dictionary
# (fuzz/dict/<name>.dict) when there is one. Prints one line per target: executions,
# executions per second, coverage (libFuzzer's features) and its crashes with their
# reproducer files. Exits non-zero when any target crashed.
#   fuzz/run.sh build-fuzz/bin/fuzz 60 6 [target…]
# With 0 seconds nothing is run: the table is printed from the last run's logs.
set -uo pipefail
bin="$1"; seconds="${2:-60}"; jobs="${3:-$(nproc)}"; shift 3 || shift $#
here="$(cd "$(dirname "$0")" && pwd)"
work="$(cd "$bin/.." && pwd)/fuzz-runs"
mkdir -p "$work"

targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
    for t in "$bin"/fuzz_*; do targets+=("$(basename "$t" | sed 's/^fuzz_//')"); done
fi

run_one() {
    local name="$1" bin="$2" seconds="$3" here="$4" work="$5"
    local dir="$work/$name" corpus="$work/$name/corpus" log="$work/$name/log.txt"
    mkdir -p "$corpus" "$dir/crashes"
    rm -f "$dir/crashes"/*
    [ -d "$here/corpus/$name" ] && cp -n "$here/corpus/$name"/* "$corpus"/ 2>/dev/null
    local dict=()
    [ -f "$here/dict/$name.dict" ] && dict=(-dict="$here/dict/$name.dict")
    ASAN_OPTIONS="detect_leaks=0:abort_on_error=0:allocator_may_return_null=1" \
    UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1" \
        "$bin/fuzz_$name" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=65536 \
        -print_final_stats=1 -artifact_prefix="$dir/crashes/" "${dict[@]}" "$corpus" >"$log" 2>&1
}
export -f run_one
[ "$seconds" -gt 0 ] && printf '%s\n' "${targets[@]}" | xargs -P "$jobs" -I{} bash -c 'run_one "$@"' _ {} "$bin" "$seconds" "$here" "$work"

status=0
printf '%-16s %12s %10s %10s  %s\n' target executions exec/s features crashes
for name in "${targets[@]}"; do
    log="$work/$name/log.txt"
    execs=$(grep -oP 'stat::number_of_executed_units:\s*\K[0-9]+' "$log" | tail -1)
    rate=$(grep -oP 'stat::average_exec_per_sec:\s*\K[0-9]+' "$log" | tail -1)
    ft=$(grep -oP '\bft: \K[0-9]+' "$log" | tail -1)
    crashes=$(ls "$work/$name/crashes" 2>/dev/null | grep -E '^(crash|leak|timeout|oom|slow-unit)-' | sed "s|^|$work/$name/crashes/|" | tr '\n' ' ')
    [ -n "$crashes" ] && status=1
    printf '%-16s %12s %10s %10s  %s\n' "$name" "${execs:-?}" "${rate:-?}" "${ft:-?}" "${crashes:-none}"
    if [ -n "$crashes" ]; then
        grep -m1 -E 'ERROR: (AddressSanitizer|libFuzzer)|runtime error' "$log" | sed 's/^/    /'
    fi
done

# Slow inputs: each target's corpus run once more, one input at a time; an input that takes
# over 10 ms for each 4 KB it holds (at least 10 ms), run on its own, is counted, and the three
# slowest of each target listed (times under the sanitizers, which slow a reader two to five times).
echo
echo "slow inputs (over 10 ms per 4 KB, under the sanitizers):"
for name in "${targets[@]}"; do
    corpus="$work/$name/corpus"
    [ -d "$corpus" ] || continue
    slow=$(find "$corpus" -type f -print0 | xargs -0 -r -n 200 env ASAN_OPTIONS=detect_leaks=0 "$bin/fuzz_$name" -runs=1 2>&1 |
        grep -oP '^Executed \K.* in [0-9]+ ms' |
        while read -r file _ ms _; do
            bytes=$(stat -c %s "$file")
            limit=$(( bytes > 4096 ? 10 * bytes / 4096 : 10 ))
            [ "$ms" -gt "$limit" ] || continue
            # Again in a process of its own, four times: the first run of a process pays for
            # what is made once (tables, zones), so the median of the last three counts.
            ms=$(env ASAN_OPTIONS=detect_leaks=0 "$bin/fuzz_$name" -runs=1 "$file" "$file" "$file" "$file" 2>&1 |
                grep -oP '^Executed .* in \K[0-9]+' | tail -3 | sort -n | sed -n 2p)
            [ "${ms:-0}" -gt "$limit" ] && echo "$ms $file $bytes"
        done | sort -rn)
    [ -z "$slow" ] && continue
    echo "  $name: $(echo "$slow" | wc -l) of $(ls "$corpus" | wc -l) inputs"
    echo "$slow" | head -3 | awk '{ printf "    %s ms  %s (%s bytes)\n", $1, $2, $3 }'
done
echo "logs: $work/<target>/log.txt"
exit $status
