#!/usr/bin/env bash
# The main job: installs what is missing, builds the release programs and runs
# the demonstration on the simulated device: a device on a pseudo-terminal is
# queried for its version, restarted into its bootloader, switched to
# 115200 baud and its serial number read and decoded; then the firmware-image
# codec runs on a real file. Extra arguments go to `tessaro demo`.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
build=build/release
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTESSARO_TESTS=OFF \
  -DTESSARO_BENCH=OFF -DCMAKE_CXX_COMPILER_LAUNCHER=ccache >/dev/null
cmake --build "$build" -j"$(nproc)"

tessaro="$build/src/cli/tessaro"
work=$(mktemp -d)
devsim_pid=""
cleanup() {
  [ -n "$devsim_pid" ] && kill "$devsim_pid" 2>/dev/null && wait "$devsim_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

# A light sensor running its application firmware, with a valid serial number.
"$build/tools/devsim/tessaro-devsim" --application --serial 48553778454531392528 \
  --link "$work/device" >"$work/devsim.out" 2>&1 &
devsim_pid=$!
for _ in $(seq 50); do [ -e "$work/device" ] && break; sleep 0.1; done
echo "== simulated device on $(head -n1 "$work/devsim.out")"

echo "== tessaro device version --port DEVICE --kind SENSORE_LUT --address 1 --debug"
"$tessaro" device version --port "$work/device" --kind SENSORE_LUT --address 1 --debug
echo
echo "== tessaro boot serial --port DEVICE --restart 3,1,3 --speed 115200"
"$tessaro" boot serial --port "$work/device" --restart 3,1,3 --speed 115200
echo
echo "== tessaro demo (firmware-image codec)"
"$tessaro" demo "$@"
