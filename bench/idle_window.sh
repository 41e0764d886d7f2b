#!/usr/bin/env bash
# What the app costs while its window sits open on one screen and nobody touches it: the
# process's CPU (utime+stime from /proc/<pid>/stat) as a share of one core, its resident size,
# and optionally its allocation rate, sampled each minute over a run on a private X server and
# session bus; before and after a change, run both side by side so they share the machine's load.
#
# usage: bench/idle_window.sh [--screen overview|performance|...|similarPhotos|settings|history|tray]
#                             [--minutes N] [--demo yes|no]
#                             [--binary PATH] [--mallocs] [--warmup SECONDS] [--desktop]
#                             [--monitor yes|no] [--top]
# The Performance screen opens on its first tab, "Apps". The window runs under a window manager
# (openbox), as on a desktop. `--screen tray` runs a tray (trayer) too, opens the window on the
# Overview and closes it once it is drawn: the app stays on in the tray, window hidden.
# `--screen similarPhotos` opens Duplicates and clicks its Similar Photos half; `--screen settings`
# opens the Settings window over the Overview; `--screen history` shows the Overview with one
# removal in its history, made as the run starts, whose age the card keeps counting.
# The background monitor runs as in a person's session (--monitor no passes --home, which
# leaves it off); the home is a scratch folder either way.
# --top runs `top -d 3` in a terminal of its own beside the app, the tool a person would keep
# open instead, and prints its CPU in the same lines.
# --desktop runs bench/desktop_scene.py beside the app: a process table shaped like a developer's
# desktop, so that live figures do not depend on what else this machine happens to run.
# Prints one line a minute (minute, CPU %, RSS MB, mallocs/s) and a summary: the mean CPU
# after warm-up, first and last RSS and its slope in MB per minute over the second half.
# The allocation counter runs a thread inside the measured process: take CPU figures from runs
# without --mallocs.
set -euo pipefail
cd "$(dirname "$0")/.."

screen=performance minutes=5 demo=yes binary=build/app/app/tidra mallocs=no warmup=60 desktop=no monitor=yes top=no
while [ $# -gt 0 ]; do
  case "$1" in
    --screen) screen=$2; shift ;;
    --minutes) minutes=$2; shift ;;
    --demo) demo=$2; shift ;;
    --binary) binary=$2; shift ;;
    --mallocs) mallocs=yes ;;
    --warmup) warmup=$2; shift ;;
    --desktop) desktop=yes ;;
    --monitor) monitor=$2; shift ;;
    --top) top=yes ;;
    *) echo "unknown option $1" >&2; exit 2 ;;
  esac
  shift
done
scripts/install-deps.sh xvfb dbus procps gcc python3 bsdutils openbox xdotool
[ "$screen" != tray ] || scripts/install-deps.sh trayer
[ -x "$binary" ] || { echo "no $binary: build the app first (cmake --build build/app)" >&2; exit 1; }
binary=$(realpath "$binary")

# In memory: the allocation counter rewrites its file every second.
source bench/private_display.sh /dev/shm/idle_window.XXXXXX

preload=""
if [ "$mallocs" = yes ]; then
  cc -O2 -shared -fPIC -o "$scratch/malloc_count.so" bench/malloc_count.c -lpthread
  preload="$scratch/malloc_count.so"
fi

if [ "$desktop" = yes ]; then
  bench/desktop_scene.py &
  pids+=($!)
fi

start_display
display=$display_number
# Each in a session of its own, as a desktop starts them before any program.
DISPLAY=":$display" setsid openbox --sm-disable >/dev/null 2>&1 &
pids+=($!)
case "$screen" in
  tray | settings | history) section=overview ;;
  similarPhotos) section=duplicates ;;
  *) section=$screen ;;
esac
if [ "$screen" = tray ]; then
  DISPLAY=":$display" setsid trayer --edge top --align right --widthtype pixel --width 100 >/dev/null 2>&1 &
  pids+=($!)
  for _ in $(seq 100); do
    DISPLAY=":$display" xdotool search --class trayer >/dev/null 2>&1 && break
    sleep 0.1
  done
fi

mkdir -p "$scratch/home" "$scratch/config" "$scratch/data" "$scratch/cache" "$scratch/runtime"
chmod 700 "$scratch/runtime"
if [ "$screen" = history ]; then
  mkdir -p "$scratch/home/.local/share/Tidra"
  printf '[{"date": "%s", "failures": 0, "freedBytes": 734003200, "items": ["npm cache"], "source": "Cleanup"}]\n' \
    "$(date -u +%Y-%m-%dT%H:%M:%SZ)" >"$scratch/home/.local/share/Tidra/history.json"
fi
args=(--demo "$demo" --section "$section")
[ "$monitor" = yes ] || args+=(--home "$scratch/home")
env DISPLAY=":$display" QT_QPA_PLATFORM=xcb HOME="$scratch/home" XDG_CONFIG_HOME="$scratch/config" \
    XDG_DATA_HOME="$scratch/data" XDG_CACHE_HOME="$scratch/cache" XDG_RUNTIME_DIR="$scratch/runtime" \
    MALLOC_COUNT_FILE="$scratch/mallocs" ${preload:+LD_PRELOAD=$preload} \
    dbus-run-session -- "$binary" "${args[@]}" >"$scratch/log" 2>&1 &
pids+=($!)
pid=""
for _ in $(seq 100); do
  pid=$(pgrep -n -P "${pids[-1]}" -f "^$binary " || true)
  [ -n "$pid" ] && break
  sleep 0.1
done
[ -n "$pid" ] || { echo "tidra did not start:" >&2; cat "$scratch/log" >&2; exit 1; }
# The program's main window: the tray icon, when there is one, is a small window of its own.
main_window() {
  local w
  for w in $(DISPLAY=":$display" xdotool search --onlyvisible --pid "$pid" 2>/dev/null); do
    DISPLAY=":$display" xdotool getwindowgeometry --shell "$w" 2>/dev/null | grep -qE '^WIDTH=[0-9]{3,}$' &&
      { echo "$w"; return 0; }
  done
  return 0
}
window=""
for _ in $(seq 300); do
  window=$(main_window)
  [ -n "$window" ] && break
  sleep 0.2
done
[ -n "$window" ] || { echo "tidra did not open its window:" >&2; cat "$scratch/log" >&2; exit 1; }
if [ "$screen" = tray ]; then
  # Closed as a person closes it: the window manager asks the window to close.
  sleep 5
  DISPLAY=":$display" xdotool windowactivate --sync "$window" key --clearmodifiers alt+F4
  sleep 2
  [ -z "$(main_window)" ] || { echo "the window did not close to the tray" >&2; exit 1; }
  kill -0 "$pid" 2>/dev/null || { echo "tidra quit instead of going to the tray:" >&2; tail "$scratch/log" >&2; exit 1; }
fi
if [ "$screen" = similarPhotos ]; then
  # The mode picker's second half, in the window's own coordinates (it opens at 980 by 660).
  sleep 2
  DISPLAY=":$display" xdotool mousemove --window "$window" 642 77 click 1
fi
if [ "$screen" = settings ]; then
  sleep 2
  DISPLAY=":$display" xdotool windowactivate --sync "$window" key --clearmodifiers ctrl+comma
  for _ in $(seq 50); do
    DISPLAY=":$display" xdotool search --onlyvisible --pid "$pid" --name '^Settings$' >/dev/null 2>&1 && break
    sleep 0.2
  done
  DISPLAY=":$display" xdotool search --onlyvisible --pid "$pid" --name '^Settings$' >/dev/null 2>&1 ||
    { echo "the Settings window did not open" >&2; exit 1; }
fi

toppid=""
if [ "$top" = yes ]; then
  # Its keyboard is a pipe that stays open and silent, as a terminal nobody types in.
  mkfifo "$scratch/keys"
  sleep 1000000 >"$scratch/keys" &
  pids+=($!)
  TERM=xterm COLUMNS=160 LINES=50 script -qfc "top -d 3" /dev/null >/dev/null 2>&1 <"$scratch/keys" &
  pids+=($!)
  for _ in $(seq 50); do
    # top is the child of script(1) or of the shell it starts.
    toppid=$(pgrep -n -x top -P "${pids[-1]},$(pgrep -d, -P "${pids[-1]}" || echo 0)" || true)
    [ -n "$toppid" ] && break
    sleep 0.1
  done
  [ -n "$toppid" ] || { echo "top did not start" >&2; exit 1; }
fi

ticks=$(getconf CLK_TCK)
page_kb=$(($(getconf PAGESIZE) / 1024))
cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$pid/stat"; }
top_ticks() { if [ -n "$toppid" ]; then awk '{ print $14 + $15 }' "/proc/$toppid/stat"; else echo 0; fi; }
rss_mb() { awk -v p="$page_kb" '{ printf "%.1f", $2 * p / 1024 }' "/proc/$pid/statm"; }
malloc_calls() {
  if [ -f "$scratch/mallocs.$pid" ]; then tr -d ' ' <"$scratch/mallocs.$pid"; else echo 0; fi
}

echo "# screen=$screen demo=$demo monitor=$monitor desktop=$desktop minutes=$minutes warmup=${warmup}s pid=$pid cores=$(nproc) binary=$binary"
echo "# load at start: $(cut -d' ' -f1-3 /proc/loadavg)"
sleep "$warmup"
printf '%6s %8s %9s %10s %8s\n' minute cpu% rss_mb mallocs/s top_cpu%
start_ticks=$(cpu_ticks)
start_top=$(top_ticks)
last_top=$start_top
last_ticks=$start_ticks
last_mallocs=$(malloc_calls)
rss_values=()
for minute in $(seq "$minutes"); do
  sleep 60
  kill -0 "$pid" 2>/dev/null || { echo "tidra ended early:" >&2; tail "$scratch/log" >&2; exit 1; }
  now_ticks=$(cpu_ticks)
  now_mallocs=$(malloc_calls)
  rss=$(rss_mb)
  rss_values+=("$rss")
  now_top=$(top_ticks)
  awk -v m="$minute" -v t=$((now_ticks - last_ticks)) -v hz="$ticks" -v r="$rss" \
      -v a=$((now_mallocs - last_mallocs)) -v counted="$mallocs" -v p=$((now_top - last_top)) -v peer="$top" \
      'BEGIN { printf "%6d %8.2f %9s %10s %8s\n", m, 100 * t / hz / 60, r, counted == "yes" ? sprintf("%.0f", a / 60) : "-",
               peer == "yes" ? sprintf("%.2f", 100 * p / hz / 60) : "-" }'
  last_ticks=$now_ticks
  last_top=$now_top
  last_mallocs=$now_mallocs
done
end_ticks=$(cpu_ticks)
echo "# load at end: $(cut -d' ' -f1-3 /proc/loadavg)"
[ -z "$toppid" ] || awk -v t=$(($(top_ticks) - start_top)) -v hz="$ticks" -v m="$minutes" \
  'BEGIN { printf "# top -d 3 beside it: mean cpu %.2f %% of a core\n", 100 * t / hz / (60 * m) }'
printf '%s\n' "${rss_values[@]}" | awk -v t=$((end_ticks - start_ticks)) -v hz="$ticks" -v m="$minutes" '
  { rss[NR] = $1 }
  END {
    half = int((NR + 1) / 2)
    slope = NR > half ? (rss[NR] - rss[half]) / (NR - half) : 0
    printf "# mean cpu %.2f %% of a core; rss %s -> %s MB; slope over the second half %+.3f MB/min\n",
           100 * t / hz / (60 * m), rss[1], rss[NR], slope
  }'
