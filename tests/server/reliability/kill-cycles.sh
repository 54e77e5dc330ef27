#!/usr/bin/env bash
# The SIGKILL reliability test with more cycles (default 100) for the figures in docs/server.md:
#   tests/server/reliability/kill-cycles.sh BUILD_DIR [CYCLES]
set -euo pipefail
build="${1:?give the build folder}"
cycles="${2:-100}"
export XQ_STAGE="$build/stage"
RCS_KILL_CYCLES="$cycles" "$build/tests/test_server_reliability" \
  --gtest_filter='Reliability.AcknowledgedWritesSurviveRandomKills'
