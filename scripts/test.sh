#!/usr/bin/env bash
# The one test command: installs what is missing, then builds and runs the whole suite twice,
# once in the Release build people run (the same folder scripts/run.sh builds) and once under
# AddressSanitizer + UndefinedBehaviorSanitizer, and follows the README's commands on a copy of
# the clone. Fails when any of them fails.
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
# The fixture pictures both suites make, made once for the two (tests/support/MadeFiles.h), in a
# folder that goes with this command.
made=""
if [ -z "${TIDRA_MADE_FILES:-}" ]; then
  made=$(mktemp -d)
  export TIDRA_MADE_FILES=$made
fi
trap '[ -z "$made" ] || rm -rf "$made"' EXIT

cmake -S . -B build/app -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake -S . -B build/asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTIDRA_SANITIZE=ON -DTIDRA_BENCH=OFF >/dev/null

# The Release tests leave the cores idle most of their time (they wait on the program's own
# pauses, on other processes, on timers), and so does the Release build while it links or
# finishes its last large file. The sanitizer build and run go alongside, in a session of their
# own so that they end with this script. A session is a scheduling group of its own too (Linux's
# autogroups), and each busy group gets one share of the cores however many tasks it runs: on a
# loaded machine, once the Release side had finished, the sanitizer suite went on alone with one
# share instead of two, for the last quarter of the command's time. So the two sides split the
# sanitizer suite, each taking every other test once the sanitizer build is done, and both stay
# busy to the end. The Release suite runs twice as many tests at once as there are cores, for
# the idle time above; each half of the sanitizer suite no more than there are cores: its race
# tests keep every core they get busy, and with twice as many at once in one group they overran
# their time limit on a loaded machine.
sanitizer_tests() { ctest --test-dir build/asan --output-on-failure -j "$jobs" -I "$1,,2"; }
built=build/asan/built
rm -f "$built"
setsid -w bash -c "$(declare -f sanitizer_tests); jobs=$jobs; cmake --build build/asan -j $jobs && touch $built && sanitizer_tests 1" \
  >build/asan.log 2>&1 &
sanitized=$!
trap 'kill -- -$sanitized 2>/dev/null || true; [ -z "$made" ] || rm -rf "$made"' EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

cmake --build build/app -j "$jobs"
release=0
ctest --test-dir build/app --output-on-failure -j "$((jobs * 2))" || release=$?
# The suite installs from its own full build; people install after scripts/run.sh.
echo "== The README's commands in its order (scripts/check-readme.sh)"
readme=0
scripts/check-readme.sh || readme=$?
# The other half waits for the sanitizer build; a failed build ends that side, and this wait.
while [ ! -e "$built" ] && kill -0 "$sanitized" 2>/dev/null; do sleep 1; done
sanitizer=0
if [ -e "$built" ]; then
  echo "== The sanitizer suite's even-numbered tests"
  sanitizer_tests 2 || sanitizer=$?
fi
echo "== The sanitizer build and its odd-numbered tests (build/asan.log)"
wait $sanitized || sanitizer=$?
cat build/asan.log
[ -e "$built" ] && [ "$release" -eq 0 ] && [ "$readme" -eq 0 ] && [ "$sanitizer" -eq 0 ]
