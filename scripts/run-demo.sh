#!/usr/bin/env bash
# The main job: installs what is missing, builds the release programs and runs
# the demonstration on the simulated device.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
build=build/release
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTESSARO_TESTS=OFF \
  -DTESSARO_BENCH=OFF -DCMAKE_CXX_COMPILER_LAUNCHER=ccache >/dev/null
cmake --build "$build" -j"$(nproc)"
exec "$build/src/cli/tessaro" demo "$@"
