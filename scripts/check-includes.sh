#!/usr/bin/env bash
# Finds the sources that compile only inside their unity batch: a file that uses what it does
# not include still builds when an earlier file of its batch included it. Each source is
# checked on its own (syntax only, the build's own flags), so this costs a fraction of a build
# without batches and nothing in the test command. Prints each failing file with its first
# errors; exits non-zero when one fails.
#   scripts/check-includes.sh [jobs]
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=${1:-$(nproc)}
dir=build/includes

# Qt's generated sources (moc) are all the sources need from the build: made straight from each
# target's description, since the targets that make them would first build the libraries.
cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_UNITY_BUILD=OFF >/dev/null
find "$PWD/$dir" -name AutogenInfo.json | while read -r info; do
  (cd "${info%/CMakeFiles/*}" && cmake -E cmake_autogen "$info" Debug >/dev/null)
done

failures=$(mktemp -d)
trap 'rm -rf "$failures"' EXIT
# One line per source: the folder to run in, then the compile command with -fsyntax-only in
# place of its output.
python3 - "$dir/compile_commands.json" "$PWD" <<'EOF' >"$failures/commands"
import json, shlex, sys
root = sys.argv[2] + "/"
for entry in json.load(open(sys.argv[1])):
    if not entry["file"].startswith(root) or "/build/" in entry["file"]:
        continue
    args = shlex.split(entry["command"])
    if args[0].endswith("ccache"):
        args = args[1:]
    out = []
    skip = False
    for a in args:
        if skip:
            skip = False
        elif a == "-o":
            skip = True
        elif a == "-c":
            out.append("-fsyntax-only")
        else:
            out.append(a)
    print(shlex.quote(entry["directory"]) + " " + shlex.join(out))
EOF

check() {
  local folder=$1; shift
  local source=${*: -1}
  local log=$LOGS/$(echo "$source" | tr / _).log
  if (cd "$folder" && "$@") >"$log" 2>&1; then rm -f "$log"; else echo "$source"; fi
}
export -f check
export LOGS=$failures
echo "checking $(wc -l <"$failures/commands") sources one by one"
xargs -P "$jobs" -L 1 bash -c 'check "$0" "$@"' <"$failures/commands" >"$failures/list" || true
if [ -s "$failures/list" ]; then
  sort "$failures/list" | while read -r source; do
    echo "== $source"
    grep -m 5 'error' "$failures/$(echo "$source" | tr / _).log" || true
  done
  exit 1
fi
echo "every source compiles on its own"
