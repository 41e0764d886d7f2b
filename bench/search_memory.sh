#!/usr/bin/env bash
# What the running app holds around its searches: the real program on a private X server and
# session bus, over a home whose Pictures folder holds the given photos, driven by synthetic
# clicks. It opens Duplicates (the identical-file search starts), then Similar Photos (the
# photo search starts) and Large Files, and for each prints the resident size before, its peak
# during and the resident size once the app has sat idle for a while after it. With STALLS=1
# it also prints, for the STALL_SECONDS (default 30) after each click, every time the window
# left the display unanswered for more than 50 ms (bench/ui_stalls.py): the frozen window a
# person sees while results are laid out, and the span from the results' arrival until the GUI
# thread is done laying them out.
#
# usage: bench/search_memory.sh PHOTO-FOLDER [COUNT] [--binary PATH]
# COUNT photos (default 500) are copied from PHOTO-FOLDER into the home. XVFB_DISPLAY=N runs the
# X server as display :N rather than the first free one.
set -euo pipefail
cd "$(dirname "$0")/.."

source=${1:?usage: bench/search_memory.sh PHOTO-FOLDER [COUNT] [--binary PATH]}
count=${2:-500}
binary=build/app/app/tidra
[ "${3:-}" = --binary ] && binary=${4:?}
scripts/install-deps.sh xvfb dbus xdotool openbox procps python3-xlib
[ -x "$binary" ] || { echo "no $binary: build the app first (cmake --build build/app)" >&2; exit 1; }
binary=$(realpath "$binary")

source bench/private_display.sh /tmp/search_memory.XXXXXX

home=$scratch/home
mkdir -p "$home/Pictures" "$scratch/runtime"
chmod 700 "$scratch/runtime"
find "$source" -maxdepth 1 -name '*.jpg' | sort | head -n "$count" | xargs -r cp -t "$home/Pictures"
echo "# $(ls "$home/Pictures" | wc -l) photos, $(du -sh "$home/Pictures" | cut -f1) in the home's Pictures"

if [ -n "${XVFB_DISPLAY:-}" ]; then
  echo "$XVFB_DISPLAY" >"$scratch/display"
  Xvfb ":$XVFB_DISPLAY" -screen 0 1440x900x24 -nolisten tcp 2>/dev/null &
else
  Xvfb -displayfd 3 -screen 0 1440x900x24 -nolisten tcp 3>"$scratch/display" 2>/dev/null &
fi
pids+=($!)
for _ in $(seq 50); do [ -s "$scratch/display" ] && break; sleep 0.1; done
export DISPLAY=":$(tr -d '\n' <"$scratch/display")"
openbox --sm-disable >/dev/null 2>&1 &
pids+=($!)
app_env=(TIDRA_REDUCE_MOTION=1)
open_window --demo no --home "$home" --section overview

rss_mb() { awk '/^VmRSS/ { printf "%.1f", $2 / 1024 }' "/proc/$pid/status"; }
peak_mb() { awk '/^VmHWM/ { printf "%.1f", $2 / 1024 }' "/proc/$pid/status"; }
# Clicks a place given in points from the window's top-left corner (its opening layout).
click() { xdotool mousemove --window "$window" "$1" "$2" click 1; }
measure() {
  local name=$1 x=$2 y=$3 before
  settle 5
  before=$(rss_mb)
  echo 5 >"/proc/$pid/clear_refs"  # restarts the peak
  local probe=""
  if [ "${STALLS:-0}" = 1 ]; then
    /usr/bin/python3 bench/ui_stalls.py "$window" "${STALL_SECONDS:-30}" 50 "$pid" >"$scratch/stalls" &
    probe=$!
    sleep 0.2
  fi
  click "$x" "$y"
  sleep 3
  settle 5
  if [ -n "$probe" ]; then wait "$probe"; sed "s/^/  $name: /" "$scratch/stalls"; fi
  local peak
  peak=$(peak_mb)
  sleep 30
  printf '%-15s before %7s MB   peak %7s MB   after %7s MB\n' "$name" "$before" "$peak" "$(rss_mb)"
}

settle 5
measure duplicates 70 164        # the sidebar's Duplicates row
measure "similar photos" 642 81  # the Similar Photos tab
measure "large files" 70 134     # the sidebar's Large Files row
