#!/usr/bin/env bash
# Qt's QTRY_* waits fail a gtest test only through support/QtWaits.h (plain, a wait that runs
# out ends the test and passes it). Fails, naming the file, when a test waits without it.
set -u
cd "$(dirname "$0")" || exit 2
bad=0
for f in $(grep -rlE '\bQTRY_' --include='*.cpp' --include='*.h' . | grep -v '^./support/QtWaits.h$'); do
    if ! grep -q '#include "support/QtWaits.h"' "$f"; then
        echo "${f#./} waits with QTRY_* without including support/QtWaits.h"
        bad=1
    fi
done
[ "$bad" = 0 ] && echo "every wait fails its test when it runs out"
exit "$bad"
