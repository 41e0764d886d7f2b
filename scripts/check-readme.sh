#!/usr/bin/env bash
# Follows the README's commands in its order, as on a fresh clone: a copy of this clone's files
# without its build folders, then `scripts/run.sh` (given --version, so that the program it
# builds and starts answers and ends without a window), then the README's
# `cmake --install build/app --prefix ~/.local` with a scratch home for ~. What that install
# put there is checked as scripts/check-install.sh checks an install of the build.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
clone=$scratch/clone

# The files a clone would hold, with this one's changes: tracked and new, neither ignored nor
# deleted.
mkdir "$clone"
(cd "$root" && git ls-files -z --cached --others --exclude-standard |
  while IFS= read -r -d '' file; do [ -e "$file" ] && printf '%s\0' "$file"; done |
  tar --null -T - -cf -) | tar -C "$clone" -xf -

"$clone/scripts/run.sh" --version >"$scratch/run.log" 2>&1 || { cat "$scratch/run.log"; exit 1; }
tail -n 1 "$scratch/run.log" | grep -q '^Tidra ' || { echo "scripts/run.sh --version answered:"; cat "$scratch/run.log"; exit 1; }
(cd "$clone" && HOME=$scratch/home cmake --install build/app --prefix "$scratch/home/.local" >/dev/null) ||
  { echo "the README's install failed after scripts/run.sh"; exit 1; }
[ -x "$scratch/home/.local/bin/tidra" ] || { echo "the README's install put no program into ~/.local/bin"; exit 1; }
"$root/scripts/check-install.sh" "$clone/build/app"
