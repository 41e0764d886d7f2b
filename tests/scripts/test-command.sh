#!/usr/bin/env bash
# The test command's own logic (scripts/test.sh), with the tools it calls replaced by fakes that
# record their arguments: it runs the Release suite, the README check and both halves of the
# sanitizer suite, and it fails when any one of them fails, the sanitizer build included.
# Usage: tests/scripts/test-command.sh <source folder>
set -euo pipefail
source=${1:?usage: $0 <source folder>}
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

# A clone holding the real test command and fakes of everything it starts.
clone() {
  local at=$1
  mkdir -p "$at/scripts" "$at/bin" "$at/build/app" "$at/build/asan"
  cp "$source/scripts/test.sh" "$at/scripts/"
  printf '#!/bin/sh\nexit 0\n' >"$at/scripts/install-deps.sh"
  printf '#!/bin/sh\necho readme >>"$LOG"\n[ "$FAIL" != readme ]\n' >"$at/scripts/check-readme.sh"
  cat >"$at/bin/cmake" <<'FAKE'
#!/bin/sh
echo "cmake $*" >>"$LOG"
case "$*" in *"--build build/asan"*) [ "$FAIL" != "sanitizer build" ] ;; esac
FAKE
  cat >"$at/bin/ctest" <<'FAKE'
#!/bin/sh
case "$*" in
  *"build/asan"*"-I 1,,2"*) run=odd ;;
  *"build/asan"*"-I 2,,2"*) run=even ;;
  *"build/app"*) run=release ;;
  *) run="unknown: $*" ;;
esac
echo "ctest $run" >>"$LOG"
[ "$FAIL" != "$run" ]
FAKE
  chmod +x "$at"/scripts/*.sh "$at"/bin/*
}

failures=0
for fail in none release readme odd even "sanitizer build"; do
  at=$scratch/${fail// /-}
  clone "$at"
  status=0
  PATH=$at/bin:$PATH LOG=$at/log FAIL=$fail timeout 60 bash "$at/scripts/test.sh" >"$at/out" 2>&1 || status=$?
  ran=$(sort "$at/log" | grep -v '^cmake' | tr '\n' ',')
  expected="ctest even,ctest odd,ctest release,readme,"
  [ "$fail" = "sanitizer build" ] && expected="ctest release,readme,"
  problem=""
  [ "$ran" = "$expected" ] || problem="ran $ran where $expected was due"
  if [ "$fail" = none ]; then
    [ "$status" -eq 0 ] || problem="$problem; failed ($status) with every part passing"
  else
    [ "$status" -ne 0 ] && [ "$status" -ne 124 ] || problem="$problem; ended with $status when $fail failed"
  fi
  if [ -n "$problem" ]; then
    echo "when $fail fails: $problem"
    cat "$at/out"
    failures=$((failures + 1))
  fi
done
[ "$failures" -eq 0 ] && echo "the test command runs every part and fails with any"
