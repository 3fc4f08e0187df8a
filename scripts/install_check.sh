#!/usr/bin/env bash
# Installs the build into a fresh temporary prefix, then runs the installed
# program's --version, a short --simulate and its window part from there. Needs no root.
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
# The window part loads from where the install put it: an export gets as far as reading its recording.
said=$("$exe" --replay "$prefix/missing.rec" --export "$prefix/out.webm" 2>&1 || true)
if [[ "$said" != *"cannot open the recording"* ]]; then
  echo "install-check: the installed program's window part did not run: $said" >&2
  exit 1
fi
echo "The installed program loads its window part."
