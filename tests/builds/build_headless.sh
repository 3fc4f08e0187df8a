#!/usr/bin/env bash
# build_headless.sh FLAVOUR SOURCE_DIR BUILD_DIR: builds vovasimulate as
#   O0     g++ without optimisation
#   clang  clang++ with -O2
#   scalar g++ -O2 with __SSE2__ undefined: the plain-C++ twins of the vector code
set -euo pipefail
flavour=$1
source_dir=$2
build_dir=$3
case "$flavour" in
  O0) args=(-DCMAKE_CXX_COMPILER=g++ -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG=-O0) ;;
  clang)
    if ! command -v clang++ >/dev/null; then
      echo "clang++ is missing: run scripts/setup.sh to install clang" >&2
      exit 1
    fi
    args=(-DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=Release) ;;
  scalar) args=(-DCMAKE_CXX_COMPILER=g++ -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_FLAGS=-U__SSE2__) ;;
  *) echo "unknown build flavour '$flavour' (O0, clang or scalar)" >&2; exit 2 ;;
esac
cmake -S "$source_dir/tests/builds" -B "$build_dir" "${args[@]}" >/dev/null
cmake --build "$build_dir" --target vovasimulate -j 3 >/dev/null
