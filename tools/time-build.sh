#!/usr/bin/env bash
# Times `make test` as CI runs it: a clean clone in a temporary folder, on the given cores,
# the build and the tests timed apart, and where the build's time went (.ninja_log).
#
#   tools/time-build.sh [CORES] [REV]
#     CORES  a taskset list such as 0,1 or 0-14 (default: every core this shell may use)
#     REV    what to clone (default: HEAD of this checkout; uncommitted changes are not timed)
#
# The compiler cache is off, as on a new machine. Prints one table; the clone is removed.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
cores="${1:-}"
rev="${2:-HEAD}"
if [ -z "$cores" ]; then
    cores="$(taskset -pc $$ | sed 's/.*: //')"
fi

work="$(mktemp -d "${TMPDIR:-/tmp}/tindral-time-build.XXXXXX")"
trap 'rm -rf "$work"' EXIT
git -C "$here" rev-parse --verify -q "$rev^{commit}" >/dev/null
commit="$(git -C "$here" rev-parse --short=12 "$rev")"
git clone -q --no-hardlinks "$here" "$work/src"
git -C "$work/src" checkout -q --detach "$commit"

export CCACHE_DISABLE=1
jobs="$(taskset -c "$cores" nproc)"
log="$work/log"

now() { date +%s.%N; }
t0="$(now)"
if ! taskset -c "$cores" make -C "$work/src" build JOBS="$jobs" >"$log.build" 2>&1; then
    tail -40 "$log.build"
    echo "time-build: the build failed" >&2
    exit 1
fi
t1="$(now)"
status=passed
# JOBS is left to `make test` itself, which picks it from the cores it may use.
if ! taskset -c "$cores" make -C "$work/src" test >"$log.test" 2>&1; then
    status=FAILED
fi
t2="$(now)"

python3 - "$work/src/build/.ninja_log" "$t0" "$t1" "$t2" "$cores" "$jobs" "$commit" "$status" \
    "$log.test" <<'EOF'
import re, sys
log, t0, t1, t2, cores, jobs, commit, status, testlog = sys.argv[1:]
t0, t1, t2 = float(t0), float(t1), float(t2)
steps = {}
for line in open(log):
    if line.startswith('#'):
        continue
    start, end, _mtime, out, _hash = line.rstrip('\n').split('\t')
    steps[out] = (int(end) - int(start)) / 1000.0   # the last entry of an output counts

def kind(out):
    if out.endswith('.gch'):
        return 'precompiled headers'
    if out.endswith('.o'):
        if '/.rcc/qmlcache/' in out or '_qmlcache' in out or 'qmlcache_loader' in out:
            return 'QML cache compile'
        if 'mocs_compilation' in out:
            return 'C++ compile (moc output)'
        if '/.rcc/' in out or 'qrc_' in out:
            return 'C++ compile (resources)'
        return 'C++ compile'
    if out.endswith(('.a', '.so')) or '/bin/' in out or out.endswith('_tests'):
        return 'link'
    if 'qmlcache' in out and out.endswith('.cpp'):
        return 'QML cache generate'
    if '_autogen' in out or 'moc_' in out:
        return 'moc / uic / rcc'
    return 'other'

per_kind = {}
for out, secs in steps.items():
    k = kind(out)
    n, s = per_kind.get(k, (0, 0.0))
    per_kind[k] = (n + 1, s + secs)

def mins(s):
    return f"{s / 60:.1f} min"

tests = '?'
second_run = ''
for line in open(testlog, errors='replace'):
    m = re.match(r'Tests: (\d+) passed, (\d+) failed', line)
    if m:
        tests = str(int(m.group(1)) + int(m.group(2)))
    if line.startswith(('No test needed a second run', 'Passed only on their second run')):
        second_run = line.strip()

print(f"| {commit} on cores {cores} (JOBS={jobs}) | |")
print("|---|---|")
print(f"| build, wall | {mins(t1 - t0)} |")
print(f"| tests, wall | {mins(t2 - t1)} ({tests} tests, {status}) |")
print(f"| build + tests | {mins(t2 - t0)} |")
if second_run:
    print(f"| second runs | {second_run} |")
print(f"| build steps | {len(steps)}, adding up to {mins(sum(steps.values()))} |")
for k, (n, s) in sorted(per_kind.items(), key=lambda kv: -kv[1][1]):
    print(f"| {k} | {n} steps, {mins(s)} |")
print()
print("| ten longest steps | s |")
print("|---|---|")
for out, secs in sorted(steps.items(), key=lambda kv: -kv[1])[:10]:
    print(f"| {out} | {secs:.1f} |")
EOF
[ "$status" = passed ]
