#!/usr/bin/env bash
# Installs a build into a scratch prefix and checks what a desktop finds there: the program, the
# launcher entry and the AppStream description (each passing its validator), the icons and the
# picture decoders the program opens when it first decodes a picture. The build folder is left
# as it was.
# Usage: scripts/check-install.sh <build folder>
set -euo pipefail
build=${1:?usage: $0 <build folder>}
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
prefix=$scratch/prefix

# The build folder is checked, not changed: the files of its two folders that installs wrote into.
state() { find "$build" "$build/app" -maxdepth 1 -type f -printf '%p %s %T@\n' | sort; }
before=$(state)
# `cmake --install` writes its list of installed files into the build folder: a copy of the
# build's install script writes it into the scratch folder instead.
sed 's|file(WRITE "[^"]*/${CMAKE_INSTALL_MANIFEST}"|file(WRITE "'"$scratch"'/${CMAKE_INSTALL_MANIFEST}"|' \
  "$build/cmake_install.cmake" >"$scratch/cmake_install.cmake"
grep -qF "$scratch/\${CMAKE_INSTALL_MANIFEST}" "$scratch/cmake_install.cmake" ||
  { echo "the install script writes its list of installed files elsewhere"; exit 1; }
cmake -DCMAKE_INSTALL_PREFIX="$prefix" -P "$scratch/cmake_install.cmake" >/dev/null
after=$(state)
[ "$before" = "$after" ] || { echo "the install changed the build folder:"; diff <(echo "$before") <(echo "$after"); exit 1; }
id=app.tidra.Tidra
entry=$prefix/share/applications/$id.desktop
metainfo=$prefix/share/metainfo/$id.metainfo.xml

grep -qxF "$entry" "$scratch/install_manifest.txt" || { echo "the list of installed files lacks $entry"; exit 1; }
[ -x "$prefix/bin/tidra" ] || { echo "no program at $prefix/bin/tidra"; exit 1; }
# Where the program looks for its picture decoders once installed (ImageModule::installedFolder).
[ -f "$prefix/lib/tidra/libtidra-images.so" ] || { echo "no picture decoders in $prefix/lib/tidra"; exit 1; }
# Its hints count too: a second main category, for one, lists the program twice in some menus.
hints=$(desktop-file-validate "$entry") && [ -z "$hints" ] || { echo "$hints"; exit 1; }
grep -qx "Exec=\"$prefix/bin/tidra\"" "$entry" || { echo "the entry does not start $prefix/bin/tidra:"; cat "$entry"; exit 1; }
appstreamcli validate --no-net --explain "$metainfo"
icons=$prefix/share/icons/hicolor
[ -s "$icons/scalable/apps/$id.svg" ] || { echo "no scalable icon"; exit 1; }
for size in 16 22 24 32 48 64 128 256 512; do
  png=$icons/${size}x${size}/apps/$id.png
  [ -s "$png" ] || { echo "no ${size}px icon"; exit 1; }
  # The PNG header's width and height, big-endian at bytes 16 and 20.
  read -r width height < <(od -An -tu1 -j16 -N8 "$png" | awk '{print $1*16777216+$2*65536+$3*256+$4, $5*16777216+$6*65536+$7*256+$8}')
  [ "$width" = "$size" ] && [ "$height" = "$size" ] || { echo "$png is ${width}x$height"; exit 1; }
done
echo "installed and valid: $prefix"
