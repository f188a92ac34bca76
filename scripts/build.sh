#!/usr/bin/env bash
# Configures and builds one of the builds: native | win64 | win32 | fuzz [ninja targets...]
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/env.sh"

kind=${1:?"usage: build.sh native|win64|win32|fuzz [targets...]"}
shift
dir=$ORVALIS_BUILD/$kind
common=(-G Ninja -S "$ORVALIS_ROOT" -B "$dir" -DORVALIS_WERROR=ON)
export CCACHE_BASEDIR=$ORVALIS_ROOT
export CCACHE_NOHASHDIR=1
case "$kind" in
  native)
    args=(-DCMAKE_BUILD_TYPE=Debug "-DCMAKE_CXX_FLAGS_DEBUG=-O1 -g" "-DCMAKE_C_FLAGS_DEBUG=-O1 -g"
          -DORVALIS_SANITIZE=ON) ;;
  win64)
    args=(-DCMAKE_TOOLCHAIN_FILE="$ORVALIS_ROOT/cmake/toolchain-win64.cmake" -DCMAKE_BUILD_TYPE=Release
          -DCMAKE_CXX_FLAGS_RELEASE=-O1 -DCMAKE_C_FLAGS_RELEASE=-O1) ;;
  win32)
    args=(-DCMAKE_TOOLCHAIN_FILE="$ORVALIS_ROOT/cmake/toolchain-win32.cmake" -DCMAKE_BUILD_TYPE=Release
          -DORVALIS_TESTS=OFF) ;;
  fuzz)
    args=(-DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=Debug
          "-DCMAKE_CXX_FLAGS_DEBUG=-O1 -g" -DORVALIS_FUZZ=ON) ;;
  bench)
    args=(-DCMAKE_BUILD_TYPE=Release -DORVALIS_TESTS=OFF -DORVALIS_BENCH=ON) ;;
  *) echo "unknown build: $kind" >&2; exit 2 ;;
esac
if [ ! -f "$dir/build.ninja" ]; then
  cmake "${common[@]}" "${args[@]}" >/dev/null
fi
cmake --build "$dir" -- "$@"
