#!/usr/bin/env bash
# The one test command: installs what is missing, then builds and runs the whole suite twice,
# once in the Release build people run (the same folder scripts/run.sh builds) and once under
# AddressSanitizer + UndefinedBehaviorSanitizer. Fails when either run fails.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh

jobs=$(nproc)
export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
# ccache keys on paths relative to the clone and ignores the folder debug info would name, so
# a fresh clone anywhere reuses what an earlier one compiled.
export CCACHE_BASEDIR=$PWD CCACHE_NOHASHDIR=1
# A fresh clone's headers are newer than ccache trusts by default: key on their contents alone.
export CCACHE_SLOPPINESS=time_macros,include_file_mtime,include_file_ctime
# The fixture pictures both suites make, made once for the two (tests/support/MadeFiles.h).
export TIDRA_MADE_FILES=${TIDRA_MADE_FILES:-$PWD/build/made-files}

cmake -S . -B build/app -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake -S . -B build/asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTIDRA_SANITIZE=ON -DTIDRA_BENCH=OFF >/dev/null

# The Release tests leave the cores idle most of their time (they wait on the program's own
# pauses, on other processes, on timers), and so does the Release build while it links or
# finishes its last large file. The sanitizer build and run go alongside, in a session of their
# own so that they end with this script. A session is a scheduling group of its own too (Linux's
# autogroups), so the two sides share the cores evenly whatever their nice values. The Release
# suite runs twice as many tests at once as there are cores, for the idle time above; the
# sanitizer suite no more than there are cores: its race tests keep every core they get busy,
# and with twice as many at once they overran their time limit on a loaded machine.
setsid -w bash -c 'cmake --build build/asan -j "$0" && ctest --test-dir build/asan --output-on-failure -j "$0"' \
  "$jobs" >build/asan.log 2>&1 &
sanitized=$!
trap 'kill -- -$sanitized 2>/dev/null || true' EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

cmake --build build/app -j "$jobs"
release=0
ctest --test-dir build/app --output-on-failure -j "$((jobs * 2))" || release=$?
echo "== The sanitizer build and run (build/asan.log)"
sanitizer=0
wait $sanitized || sanitizer=$?
cat build/asan.log
[ "$release" -eq 0 ] && [ "$sanitizer" -eq 0 ]
