#!/usr/bin/env bash
# Installs the build into a fresh temporary prefix, then runs the installed
# program's --version and a short --simulate from there. Needs no root.
set -euo pipefail
build_dir=${1:-build}
games_dir=${2:-games}

prefix=$(mktemp -d /tmp/vovazudor-install-XXXXXX)
trap 'rm -rf "$prefix"' EXIT

cmake --install "$build_dir" --prefix "$prefix" >/dev/null
exe="$prefix/$games_dir/vovazudor"
echo "Installed into $prefix"
"$exe" --version
updates=$("$exe" --simulate 30 --trace - | grep -c '^{"update":')
if [[ "$updates" -lt 30 ]]; then
  echo "install-check: the installed program traced $updates updates for 30 ticks, expected 30 or more" >&2
  exit 1
fi
echo "The installed program ran 30 ticks ($updates updates)."
