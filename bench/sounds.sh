#!/usr/bin/env bash
# The ambient sounds on a PulseAudio server of the benchmark's own: the processor share of
# one core that all eight voices at full level take and the server's underruns over a while,
# then whether the stream is corked 1 s after "Stop all" and the share at rest before and
# after. The budget: under 2 % of one core, no underrun, corked, and back to rest.
#   bench/sounds.sh [build/bin] [seconds]
set -euo pipefail
bin="${1:-build/bin}"
seconds="${2:-60}"
program="$bin/tindral-sounds-bench"
[ -x "$program" ] || { echo "no program at $program (run make first)" >&2; exit 1; }
work=$(mktemp -d)
source "$(dirname "$0")/private-pulse.sh"
trap 'kill $pulse 2>/dev/null; wait $pulse 2>/dev/null; rm -rf "$work"' EXIT
"$program" "$seconds"
