#!/usr/bin/env bash
# Builds the libFuzzer targets of fuzz/ (clang, AddressSanitizer and UBSan)
# and runs them.
#
# Usage: scripts/fuzz.sh [--time SECONDS] [--jobs N] [--merge] [--ci] [TARGET...]
#   TARGET      names as in fuzz/<name>_fuzz.cpp (default: every target)
#   --time S    fuzz each target S seconds (default 180)
#   --jobs N    run N targets at once (default 1; --ci: 2 when there are 2 cores)
#   --merge     afterwards add the inputs that reached new coverage to fuzz/corpus/<target>/
#   --ci        replay fuzz/regressions/, then fuzz each target 30 s from a fresh copy of
#               its corpus; exit 1 on any finding
#
# Inputs that crash, leak, hang or run out of memory are kept in
# fuzz/regressions/<target>/ (crash-*, leak-*, timeout-*, oom-*): fix the
# fault, keep the file as a regression case. Logs: build/fuzz/logs/<target>.log.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD

seconds=180
jobs=""
merge=0
ci=0
targets=()
while [ $# -gt 0 ]; do
  case "$1" in
    --time) seconds=$2; shift 2 ;;
    --jobs) jobs=$2; shift 2 ;;
    --merge) merge=1; shift ;;
    --ci) ci=1; seconds=30; shift ;;
    -h|--help) sed -n '2,16p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    -*) echo "unknown option: $1" >&2; exit 2 ;;
    *) targets+=("$1"); shift ;;
  esac
done
if [ -z "$jobs" ]; then
  jobs=1
  [ "$ci" -eq 1 ] && [ "$(nproc)" -ge 2 ] && jobs=2
fi

all=()
for f in fuzz/*_fuzz.cpp; do
  n=$(basename "$f" _fuzz.cpp)
  all+=("$n")
done
[ ${#targets[@]} -eq 0 ] && targets=("${all[@]}")
for t in "${targets[@]}"; do
  [ -f "fuzz/${t}_fuzz.cpp" ] || { echo "unknown target: $t (have: ${all[*]})" >&2; exit 2; }
done

scripts/install-deps.sh --fuzz
build=build/fuzz
CC=clang CXX=clang++ cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTESSARO_FUZZ=ON \
  -DTESSARO_TESTS=OFF -DTESSARO_BENCH=OFF -DTESSARO_WIDGETS=OFF \
  -DCMAKE_CXX_COMPILER_LAUNCHER="$(command -v ccache || true)" >/dev/null
build_targets=()
for t in "${targets[@]}"; do build_targets+=("${t}_fuzz"); done
cmake --build "$build" -j"$(nproc)" --target "${build_targets[@]}"

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=0:strict_string_checks=1
export LSAN_OPTIONS=suppressions=$root/tests/lsan.supp:print_suppressions=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export QT_QPA_PLATFORM=offscreen

logs=$build/logs
mkdir -p "$logs"
scratch=""
if [ "$ci" -eq 1 ]; then
  scratch=$(mktemp -d)
  trap 'rm -rf "$scratch"' EXIT
fi

count_files() { find "$1" -maxdepth 1 -type f 2>/dev/null | wc -l; }

# run_target NAME: replays its regression inputs, fuzzes, merges; status 1 on a finding.
run_target() {
  local t=$1
  local bin=$build/fuzz/${t}_fuzz
  local log=$logs/$t.log
  local regressions=fuzz/regressions/$t
  local corpus=fuzz/corpus/$t
  local work=$build/work/$t
  [ "$ci" -eq 1 ] && work=$scratch/$t
  mkdir -p "$regressions" "$corpus" "$work"
  local options=(-timeout=10 -rss_limit_mb=2048 -artifact_prefix="$regressions/" -print_final_stats=1)
  [ -f "fuzz/$t.dict" ] && options+=(-dict="fuzz/$t.dict")
  : >"$log"

  local kept=("$regressions"/*)
  if [ -e "${kept[0]}" ]; then
    if ! nice "$bin" "${options[@]}" "${kept[@]}" >>"$log" 2>&1; then
      echo "$t: a regression input fails again (see $log)"
      return 1
    fi
  fi

  local before
  before=$(count_files "$regressions")
  local status=0
  nice "$bin" "${options[@]}" -max_total_time="$seconds" "$work" "$corpus" >>"$log" 2>&1 || status=$?
  local after
  after=$(count_files "$regressions")

  local execs cov
  execs=$(grep -o 'stat::average_exec_per_sec: *[0-9]*' "$log" | tail -1 | grep -o '[0-9]*$' || true)
  cov=$(grep -o 'cov: [0-9]* ft: [0-9]*' "$log" | tail -1 || true)
  if [ "$status" -ne 0 ] || [ "$after" -ne "$before" ]; then
    echo "$t: FINDING after ${seconds}s, kept in $regressions/ (see $log)"
    grep -m3 -E 'ERROR: |runtime error|SUMMARY' "$log" | sed 's/^/    /' || true
    return 1
  fi
  echo "$t: ${seconds}s, ${execs:-?} exec/s, ${cov:-cov ?}, no finding"
  if [ "$merge" -eq 1 ]; then
    nice "$bin" -merge=1 "${options[@]}" "$corpus" "$work" >>"$log" 2>&1
    echo "$t: corpus now $(count_files "$corpus") inputs"
  fi
}

failed=0
running=0
for t in "${targets[@]}"; do
  if [ "$running" -ge "$jobs" ]; then
    wait -n || failed=1
    running=$((running - 1))
  fi
  run_target "$t" &
  running=$((running + 1))
done
while [ "$running" -gt 0 ]; do
  wait -n || failed=1
  running=$((running - 1))
done
exit "$failed"
