#!/usr/bin/env bash
# The main job on the staged installation: erp-host runs report program XQTR37. With a display
# the option form opens in a real window; without one erp-host runs the shipped script
# Scripts/XQTR37.txt headless: it submits the report to the job queue, waits while the
# application server inside erp-host (the embedded default, address 127.0.0.1) runs the job,
# prints a summary naming the finished report's files and its web report address, and leaves the
# transcript and a picture of the form in build/run/ (XQ_RUN_OUTPUT overrides). The web report
# service runs inside erp-host too, so nothing is left running afterwards. Arguments, when given,
# go to erp-host unchanged (bash run.sh --help prints erp-host's help; bash run.sh --qt XQTR37
# forces real windows).
set -euo pipefail
cd "$(dirname "$0")/.."
STAGE="$(cd "${XQ_BUILD_DIR:-build}/stage" && pwd)"
HOST="$STAGE/bin/erp-host"
if [ $# -gt 0 ]; then
  exec "$HOST" "$@"
fi
# A display that is named but cannot be reached (an ended remote session) counts as none.
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ] && [ "${XQ_PRESENTATION:-}" != "headless" ] &&
   [ "$("$HOST" --presentation)" = qt ]; then
  exec "$HOST" --install "$STAGE" XQTR37
fi
BUILD="$(cd "${XQ_BUILD_DIR:-build}" && pwd)"
OUT="${XQ_RUN_OUTPUT:-$BUILD/run}"
mkdir -p "$OUT"
cd "$OUT"
status=0
"$HOST" --install "$STAGE" --headless --script "$STAGE/Scripts/XQTR37.txt" \
  --transcript "$OUT/XQTR37-transcript.json" XQTR37 || status=$?
echo "transcript: $OUT/XQTR37-transcript.json"
if [ -f "$OUT/XQTR37.png" ]; then echo "picture:    $OUT/XQTR37.png"; fi
echo "The web report address is served while erp-host runs; to open it now, run"
echo "  $STAGE/bin/webreport-server --install $STAGE"
echo "and open the address in a browser (Ctrl+C stops the service)."
exit "$status"
