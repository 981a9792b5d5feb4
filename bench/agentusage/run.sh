#!/bin/sh
# Generates an agent folder of SIZE (default 1G) with dates in the last 25 days, scans it with
# our scanner and with ccusage@18.0.11 (npm), and compares time, memory and tokens.
#   bench/agentusage/run.sh [SIZE] [BUILD_DIR]
set -eu
SIZE=${1:-1G}
BUILD=${2:-build}
HERE=$(dirname "$0")
WORK=$(mktemp -d /tmp/agentusage-bench.XXXXXX)
ZONE=${ZONE:-Europe/Berlin}
python3 "$HERE/make_logs.py" "$WORK/.claude" --bytes "$SIZE" --days 25
sync
TZ=$ZONE /usr/bin/time -f '%M' -o "$WORK/ours.mem" "$BUILD/bin/tindral-agentusage-bench" "$WORK/.claude" --zone "$ZONE" > "$WORK/ours.json"
start=$(date +%s.%N)
CLAUDE_CONFIG_DIR="$WORK/.claude" /usr/bin/time -f '%M' -o "$WORK/theirs.mem" \
    npx --yes ccusage@18.0.11 daily --json --offline --timezone "$ZONE" > "$WORK/theirs.json"
end=$(date +%s.%N)
python3 - "$WORK" "$start" "$end" <<'PY'
import json, sys
work, start, end = sys.argv[1], float(sys.argv[2]), float(sys.argv[3])
ours = json.load(open(work + "/ours.json"))
theirs = json.load(open(work + "/theirs.json"))
their_ms = (end - start) * 1000
our_mem = int(open(work + "/ours.mem").read().split()[-1])
their_mem = int(open(work + "/theirs.mem").read().split()[-1])
their_days = {d["date"]: d["totalTokens"] for d in theirs.get("daily", [])}
our_days = {d["date"]: d["totalTokens"] for d in ours["daily"]}
their_total = theirs.get("totals", {}).get("totalTokens")
print("first scan      %.0f ms (their run %.0f ms, %.1fx faster)" % (ours["firstScanMs"], their_ms, their_ms / max(ours["firstScanMs"], 1)))
print("rescan          %.2f ms" % ours["rescanMs"])
print("peak memory     %d KiB (theirs %d KiB, ratio %.2f)" % (our_mem, their_mem, our_mem / max(their_mem, 1)))
print("year tokens     %d (theirs %s) %s" % (ours["yearTokens"], their_total, "equal" if ours["yearTokens"] == their_total else "DIFFERENT"))
diff = [d for d in set(our_days) | set(their_days) if our_days.get(d) != their_days.get(d)]
print("daily rows      %d, %s" % (len(their_days), "all equal" if not diff else "differ on " + ", ".join(sorted(diff)[:5])))
PY
rm -rf "$WORK"
