#!/usr/bin/env bash
# Runs every test with CTest. Window tests need an X display: without one,
# the whole run goes under a private Xvfb server.
set -euo pipefail
# Further arguments go to CTest.
build_dir=${1:-build}
jobs=${2:-2}
shift $(( $# < 2 ? $# : 2 ))

cd "$build_dir"
if [[ -n "${DISPLAY:-}" ]]; then
  exec ctest --output-on-failure -j "$jobs" "$@"
fi
exec xvfb-run -a -s "-screen 0 1280x1024x24 -nolisten tcp" \
  ctest --output-on-failure -j "$jobs" "$@"
