#!/usr/bin/env bash
# The main job on the staged installation: erp-host runs report program XQTR37. With a display
# the option form opens in a real window; without one erp-host runs the shipped script
# Scripts/XQTR37.txt headless, prints a summary, and leaves the transcript and a picture of the
# form in build/run/ (XQ_RUN_OUTPUT overrides). Arguments, when given, go to erp-host unchanged
# (bash run.sh --help prints erp-host's help; bash run.sh --qt XQTR37 forces real windows).
set -euo pipefail
cd "$(dirname "$0")/.."
STAGE="$(cd "${XQ_BUILD_DIR:-build}/stage" && pwd)"
HOST="$STAGE/bin/erp-host"
if [ $# -gt 0 ]; then
  exec "$HOST" "$@"
fi
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ] && [ "${XQ_PRESENTATION:-}" != "headless" ]; then
  exec "$HOST" --install "$STAGE" XQTR37
fi
OUT="${XQ_RUN_OUTPUT:-$PWD/${XQ_BUILD_DIR:-build}/run}"
mkdir -p "$OUT"
cd "$OUT"
status=0
"$HOST" --install "$STAGE" --headless --script "$STAGE/Scripts/XQTR37.txt" \
  --transcript "$OUT/XQTR37-transcript.json" XQTR37 || status=$?
echo "transcript: $OUT/XQTR37-transcript.json"
[ -f "$OUT/XQTR37.png" ] && echo "picture:    $OUT/XQTR37.png"
exit "$status"
