#!/usr/bin/env bash
# How long the window stops answering when a person goes through the sidebar: the real program
# on a private X server with openbox and a session bus, each sidebar row clicked in turn, top to
# bottom, ROUNDS times, with bench/ui_stalls.py pinging the window through the seconds after
# each click. Prints, per click, the longest wait for an answer, the longest in which the GUI
# thread was at work (ran through half of it or more: on a loaded machine the GUI thread waits
# for a core, and the X server and the probe stall too), the GUI thread's CPU, the most of it
# spent within any 100 ms and when (a burst of the program's own work; on a loaded machine the
# same work spreads thinner), and each stall with what the GUI thread did in it and how long
# the program's display reader, the X server and the probe waited for a core in it; then per
# row the worst over the rounds, and the load before and after.
#
# usage: bench/sidebar_stalls.sh [--binary PATH] [--demo yes|no] [--photos COUNT] [--busy N]
# --demo no (the default) runs over a fixture home whose Pictures folder holds COUNT photos
# (default 600): copies of the Debian wallpapers cut to about 2 megapixels, each with its own
# name. --busy N runs N spinning processes beside it for a loaded machine, in a session of
# their own. ROUNDS (default 3),
# STALL_SECONDS (default 3).
set -euo pipefail
cd "$(dirname "$0")/.."

binary=build/app/app/tidra demo=no photos=600 busy=0
while [ $# -gt 0 ]; do
  case "$1" in
    --binary) binary=$2; shift ;;
    --demo) demo=$2; shift ;;
    --photos) photos=$2; shift ;;
    --busy) busy=$2; shift ;;
    *) echo "unknown option $1" >&2; exit 2 ;;
  esac
  shift
done
rounds=${ROUNDS:-3} seconds=${STALL_SECONDS:-3}
scripts/install-deps.sh xvfb dbus xdotool openbox procps python3-xlib libvips-tools
[ -x "$binary" ] || { echo "no $binary: build the app first (cmake --build build/app)" >&2; exit 1; }
binary=$(realpath "$binary")

source bench/private_display.sh /tmp/sidebar_stalls.XXXXXX

home=$scratch/home
mkdir -p "$home/Pictures" "$home/Documents" "$scratch/runtime"
chmod 700 "$scratch/runtime"
if [ "$demo" = no ]; then
  # A few cuts of each wallpaper, then copies under their own names up to the count.
  n=0
  for source in /usr/share/backgrounds/*.jpg; do
    vips thumbnail "$source" "$home/Pictures/cut$n.jpg[Q=85]" 1700 2>/dev/null && n=$((n + 1))
  done
  [ "$n" -gt 0 ] || { echo "no wallpapers in /usr/share/backgrounds" >&2; exit 1; }
  for i in $(seq "$n" $((photos - 1))); do
    cp "$home/Pictures/cut$((i % n)).jpg" "$home/Pictures/IMG_$(printf %04d "$i").jpg"
  done
  echo "# $(ls "$home/Pictures" | wc -l) photos, $(du -sh "$home/Pictures" | cut -f1) in the home's Pictures"
fi

# In a session of their own, as a build started in a terminal runs: in the session of the
# program, the X server and the probe, the loops would share one scheduling group (an autogroup)
# with them, which then gets no more of the machine than one program does. Stopping the
# session's first process stops them all.
if [ "$busy" -gt 0 ]; then
  setsid sh -c 'trap "trap - TERM; kill 0" TERM; for _ in $(seq "$1"); do (while :; do :; done) & done; wait' sh "$busy" &
  pids+=($!)
fi

start_display
export DISPLAY=":$display_number"
# The window manager in a session of its own too, as a desktop session starts it before any program.
setsid openbox --sm-disable >/dev/null 2>&1 &
pids+=($!)
app_env=()
open_window --demo "$demo" --section overview


rows=(Overview Cleanup Projects "Large Files" Duplicates Applications Performance)
declare -A worst worstOurs worstPeak
echo "# binary=$binary demo=$demo busy=$busy rounds=$rounds load before: $(cut -d' ' -f1-3 /proc/loadavg)"
settle 3
for round in $(seq "$rounds"); do
  for index in "${!rows[@]}"; do
    # The rows sit 30 points apart below the menu bar (the window's opening layout).
    /usr/bin/python3 bench/ui_stalls.py "$window" "$seconds" 50 "$pid" "$display_pid" >"$scratch/stalls" &
    probe=$!
    sleep 0.2
    xdotool mousemove --window "$window" 70 $((44 + 30 * index)) click 1
    wait "$probe"
    [ "$round.$index" != 1.0 ] || sed -n 's/^probe: /# probe: /p' "$scratch/stalls"
    longest=$(sed -n 's/^longest wait for an answer: \([0-9]*\) ms.*/\1/p' "$scratch/stalls")
    ours=$(sed -n 's/^longest with the GUI thread at work: \([0-9]*\) ms/\1/p' "$scratch/stalls")
    gui=$(awk '/^GUI thread:/ { print $(NF - 5) }' "$scratch/stalls")
    peak=$(sed -n 's/^most GUI thread CPU within 100 ms: \([0-9]*\) ms.*/\1/p' "$scratch/stalls")
    peakAt=$(sed -n 's/^most GUI thread CPU within 100 ms: .* from \(.*\) s/\1/p' "$scratch/stalls")
    printf 'round %d  %-13s longest %4s ms  with the GUI thread at work %4s ms  GUI thread CPU %4s ms, most in 100 ms %3s ms (at %s s)\n' \
      "$round" "${rows[$index]}" "$longest" "$ours" "${gui:-0}" "${peak:-0}" "${peakAt:-0}"
    sed -n 's/^stall/    stall/p' "$scratch/stalls"
    name=${rows[$index]}
    [ "${worst[$name]:-0}" -ge "$longest" ] || worst[$name]=$longest
    [ "${worstOurs[$name]:-0}" -ge "$ours" ] || worstOurs[$name]=$ours
    [ "${worstPeak[$name]:-0}" -ge "${peak:-0}" ] || worstPeak[$name]=$peak
  done
  [ "$round" -eq "$rounds" ] || settle 3
done
echo "# load after: $(cut -d' ' -f1-3 /proc/loadavg)"
for name in "${rows[@]}"; do
  printf 'worst %-13s %4s ms, with the GUI thread at work %4s ms, most GUI thread CPU in 100 ms %3s ms\n' \
    "$name" "${worst[$name]:-0}" "${worstOurs[$name]:-0}" "${worstPeak[$name]:-0}"
done
