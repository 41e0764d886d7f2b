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

scratch=$(mktemp -d /tmp/search_memory.XXXXXX)
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$scratch"
}
trap cleanup EXIT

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
env QT_QPA_PLATFORM=xcb HOME="$home" XDG_CONFIG_HOME="$home/.config" XDG_DATA_HOME="$home/.local/share" \
    XDG_CACHE_HOME="$home/.cache" XDG_RUNTIME_DIR="$scratch/runtime" TIDRA_REDUCE_MOTION=1 \
    dbus-run-session -- "$binary" --demo no --home "$home" --section overview >"$scratch/log" 2>&1 &
pids+=($!)
pid="" window=""
for _ in $(seq 300); do
  [ -n "$pid" ] || pid=$(pgrep -n -P "${pids[-1]}" -f "^$binary " || true)
  [ -n "$pid" ] && window=$(xdotool search --onlyvisible --pid "$pid" 2>/dev/null | head -1 || true)
  [ -n "$window" ] && break
  sleep 0.2
done
[ -n "$window" ] || { echo "tidra did not open its window:" >&2; cat "$scratch/log" >&2; exit 1; }
xdotool windowmove --sync "$window" 0 0 windowsize --sync "$window" 980 660

rss_mb() { awk '/^VmRSS/ { printf "%.1f", $2 / 1024 }' "/proc/$pid/status"; }
peak_mb() { awk '/^VmHWM/ { printf "%.1f", $2 / 1024 }' "/proc/$pid/status"; }
cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$pid/stat"; }
# Returns once the app has used under 2 % of a core for 5 s in a row.
settle() {
  local quiet=0 last now
  last=$(cpu_ticks)
  while [ $quiet -lt 5 ]; do
    sleep 1
    now=$(cpu_ticks)
    if [ $((now - last)) -le 2 ]; then quiet=$((quiet + 1)); else quiet=0; fi
    last=$now
  done
}
# Clicks a place given in points from the window's top-left corner (its opening layout).
click() { xdotool mousemove --window "$window" "$1" "$2" click 1; }
measure() {
  local name=$1 x=$2 y=$3 before
  settle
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
  settle
  if [ -n "$probe" ]; then wait "$probe"; sed "s/^/  $name: /" "$scratch/stalls"; fi
  local peak
  peak=$(peak_mb)
  sleep 30
  printf '%-15s before %7s MB   peak %7s MB   after %7s MB\n' "$name" "$before" "$peak" "$(rss_mb)"
}

settle
measure duplicates 70 164        # the sidebar's Duplicates row
measure "similar photos" 642 81  # the Similar Photos tab
measure "large files" 70 134     # the sidebar's Large Files row
