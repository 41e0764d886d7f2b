# Sourced by the benchmarks that run the real program. Makes `scratch` from the mktemp template
# given, removed at exit together with every process the script put in `pids`, and offers
# start_display: a private X server on a free display of a high number, away from the usual
# ones (a numbering left to the server itself lost its socket to other servers starting at the
# same moment), its number in `display_number` and its process in `display_pid`. The server runs
# in a session of its own, as a display manager starts it: in the program's session it would
# share the program's scheduling group (an autogroup), and on a loaded machine each would wait
# for the other's share of a core.
scratch=$(mktemp -d "$1")
pids=()
cleanup() {
  # Children first: a session bus killed from above leaves its daemon running.
  for p in "${pids[@]}"; do pkill -P "$p" 2>/dev/null || true; kill "$p" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$scratch"
}
trap cleanup EXIT

start_display() {
  local number=$((RANDOM % 600 + 200))
  while [ -e "/tmp/.X11-unix/X$number" ]; do number=$((RANDOM % 600 + 200)); done
  setsid Xvfb ":$number" -screen 0 1440x900x24 -nolisten tcp 2>/dev/null &
  display_pid=$!
  pids+=($!)
  for _ in $(seq 100); do [ -e "/tmp/.X11-unix/X$number" ] && break; sleep 0.1; done
  [ -e "/tmp/.X11-unix/X$number" ] || { echo "Xvfb did not start" >&2; exit 1; }
  display_number=$number
}

# Starts `binary` with the arguments given, in a session bus of its own, over the home `home`
# (XDG folders inside it), with the variables in `app_env` too; waits for its window and sets
# it at 980 by 660 points in the top-left corner. Sets `pid` and `window`.
open_window() {
  env QT_QPA_PLATFORM=xcb HOME="$home" XDG_CONFIG_HOME="$home/.config" XDG_DATA_HOME="$home/.local/share" \
      XDG_CACHE_HOME="$home/.cache" XDG_RUNTIME_DIR="$scratch/runtime" "${app_env[@]}" \
      dbus-run-session -- "$binary" "$@" >"$scratch/log" 2>&1 &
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
}

# Returns once the program `pid` has used under 2 % of a core for the given seconds in a row,
# or after two minutes (a live screen on a loaded machine may never be that quiet).
settle() {
  local quiet=0 last now waited=0
  last=$(awk '{ print $14 + $15 }' "/proc/$pid/stat")
  while [ $quiet -lt "$1" ] && [ $((waited += 1)) -le 120 ]; do
    sleep 1
    now=$(awk '{ print $14 + $15 }' "/proc/$pid/stat")
    if [ $((now - last)) -le 2 ]; then quiet=$((quiet + 1)); else quiet=0; fi
    last=$now
  done
}
