#!/usr/bin/env bash
# The removal races at length: a root-run cleaner against the home's own user swapping the
# folders being removed for links to ~/.ssh and to a root-owned tree, through descriptors, by
# path, or while renaming ~/.ssh's files over the names being removed and in and out, or
# (alone) exchanging them with the folders being removed; and the removal of a git worktree
# and the emptying of the Trash against a process of the same user exchanging the folder with
# a link (the suite runs the same tests with 150 rounds a racer kind, 30 and 100 rounds).
# Prints each run's result and time per test, then how many runs lost a file. A run that lost
# one names the round and its TIDRA_RACE_SEED, which replays the file racer's moves of that
# round (the timing of the race itself cannot be replayed).
#
#   sudo bench/removal_race.sh [build-dir]
#
# ROUNDS per run (default 300), RUNS (default 3), TESTS (default all six, as gtest filters).
#
# Unpinned, as before removals were pinned at the scan, the race by path deleted ~/.ssh's files
# in each of 4 runs of 1,000 rounds (rounds 12, 51, 65 and 211); pinned to the top entries only,
# once in 3,000 (round 551, a folder of ~/.ssh carried into a measured one). Pinned as now,
# 3,000 rounds of each racer kind held. With files pinned only through their folders, the file
# racer lost a key in each of 18 runs of 300 rounds (first at rounds 1 to 203), taken by the
# Delete of a measured folder whose file the key was renamed over after the folder was listed;
# 500 rounds each of the other two kinds held beside it. With each file's status checked before
# its unlink, 5 of 5 runs of 1,000 rounds still lost one (rounds 166 to 409), in the same Delete:
# the key is renamed over the name between the check and the unlink. A file is now moved to a
# name of the removal's own and unlinked only when it is still the file checked; the racer
# exchanges files instead of renaming over them, so it never erases a key itself (it did, once
# a removal had set a key back). With the check alone, that racer lost a key in 3 of 6 runs
# (300 and 1,000 rounds); with the move aside, 6 runs of 500 rounds and 3 of 1,000 of every
# racer kind held. With a stopped removal's set-aside files taken as any entry (only a running
# removal's are left to it) and one set-aside name per removal, 2,000 rounds of each racer kind
# and of the Trash and worktree races held, and 1,000 more of each racer kind on the final code.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/release}
rounds=${ROUNDS:-300}
runs=${RUNS:-3}
[ "$(id -u)" -eq 0 ] || { echo "run as root: the cleaner races an ordinary user" >&2; exit 2; }

cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" --target test_cleanup >/dev/null

tests=${TESTS:-"RemovalRaceTest.*/ThroughFolders RemovalRaceTest.*/ByPath RemovalRaceTest.*/MovingFiles
  RemovalRaceTest.*/ExchangingFolders WorktreeRaceTest.* TrashRaceTest.*"}
lost=0
total=0
for test in $tests; do
  for run in $(seq "$runs"); do
    start=$(date +%s%N)
    total=$((total + 1))
    if TIDRA_RACE_ROUNDS=$rounds "$build/tests/test_cleanup" --gtest_filter="*$test" >/tmp/tidra-race-$$.log 2>&1; then
      result="held"
    else
      result="LOST A FILE ($(grep -o 'round [0-9]* of [0-9]*[^"]*' /tmp/tidra-race-$$.log | head -1): $(grep -o '{ "[^}]*}' /tmp/tidra-race-$$.log | head -1))"
      lost=$((lost + 1))
    fi
    ms=$(( ($(date +%s%N) - start) / 1000000 ))
    printf '%s run %d: %d rounds, %s, %d.%03d s\n' "$test" "$run" "$rounds" "$result" $((ms / 1000)) $((ms % 1000))
  done
done
rm -f /tmp/tidra-race-$$.log
echo "runs that lost a file: $lost of $total"
