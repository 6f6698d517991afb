#!/bin/sh
# Builds the fuzz targets with clang and libFuzzer into build-fuzz/ at the top of the source
# tree (or the directory given as the first argument).
set -eu
here=$(cd "$(dirname "$0")" && pwd)
out=${1:-$here/../build-fuzz}
cxx=${CXX_FUZZ:-$(command -v clang++-14 || command -v clang++)}
cmake -S "$here" -B "$out" -DCMAKE_CXX_COMPILER="$cxx" >/dev/null
cmake --build "$out" -j "$(nproc)"
