#!/usr/bin/env bash
# Which photo of a similar set the search keeps: builds sets of one camera photo and ten edited
# copies of it (quality 50, resized up or down, cropped, mirrored, sepia, a corner watermark,
# +20 % contrast, blurred, half size, a burst frame), and one enlarged copy for each factor of
# ENLARGE (saved at quality 85, 90, 92 or 95 in turn, so that no quality setting gives the
# shot away), from photographs of Debian packages that the similar-photo benchmark does not
# use, and reports how often the untouched photo comes first, beside the search's precision and
# recall on the same files and the CPU time of the search.
#
#   bench/photo_keeper.sh [build-dir]
#
# Sizes: SETS (at most this many sources, default all), TILES (each source cut into TILES x TILES photos, default 1), MEGAPIXELS (at most, default 3),
# CORPUS (folder, default /tmp/tidra-keeper-corpus; rebuilt when the settings change).
# SOURCES: "lomiri" (default) or "desktop", the desktop wallpapers of the UKUI and Plasma
# packages, for a second corpus the order was never tuned on. ENLARGE: factors, default
# "1.01 1.05 1.1 1.2 1.35 1.67 2"; empty for none.
# KINDS: "edits" (default, the ten copies above) or "exports": the shot saved at quality 92 with
# camera EXIF, its two-thirds and half-size exports at quality 80, and the enlargements, as a
# person keeps a camera original beside the smaller copies made of it to share.
# KINDS=camera: 12-MP camera-like sets, the shot soft (slightly out of focus) at quality 92, its
# two-thirds and half-size exports, a brightened copy, a crop and a blurred copy at quality 90,
# and the enlargements (ENLARGE, default "1.2 2" there) made from the shot's JPEG.
# SHOTS: "sharp" (default), "soft" (every shot slightly out of focus), "alternate" (every other
# one), "noisy" (soft, with a sensor's noise) or "resampled" (soft as a phone's picture enlarged
# from a smaller one is, by 1.25, 1.5, 1.2 or 1.33 in turn); the exports and camera kinds only.
# ENLARGE_FROM: "picture" (default), the enlargements are made from the uncompressed picture the
# shot was saved from; "shot", from the shot's JPEG, as a person enlarges the file they have.
# TIMES (exports and camera kinds): "made" (default), the files dated as a person makes them: the shot when it was taken,
# its copies an hour later, its enlargements a day later; "same", every file of a set dated
# alike, so that only the pixels tell; "rewritten", dated as made but the shot's file written
# again two days later, as a photo manager that edits tags in place does; "minutes", made in one
# sitting: the exports 4 minutes after the shot, the edits (a crop among them) 6 minutes after,
# the enlargements 8 minutes after.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/release}
tiles=${TILES:-1}
megapixels=${MEGAPIXELS:-3}
corpus=${CORPUS:-/tmp/tidra-keeper-corpus}
source_set=${SOURCES:-lomiri}
kinds=${KINDS:-edits}
if [ "$kinds" = camera ]; then enlarge=${ENLARGE-1.2 2}; else enlarge=${ENLARGE-1.01 1.05 1.1 1.2 1.35 1.67 2}; fi
export ENLARGE_FROM=${ENLARGE_FROM:-picture} SHOTS=${SHOTS:-sharp} TIMES=${TIMES:-made}
[ "$kinds" = camera ] && ENLARGE_FROM=shot
case $ENLARGE_FROM in picture | shot) ;; *) echo "ENLARGE_FROM is picture or shot" >&2; exit 2 ;; esac
case $SHOTS in sharp | soft | alternate | noisy | resampled) ;; *) echo "SHOTS is sharp, soft, alternate, noisy or resampled" >&2; exit 2 ;; esac
case $TIMES in made | same | rewritten | minutes) ;; *) echo "TIMES is made, same, rewritten or minutes" >&2; exit 2 ;; esac

case $source_set in
  lomiri) wallpapers=(lomiri-wallpapers-16.04 lomiri-wallpapers-20.04) ;;
  desktop) wallpapers=(ukui-wallpapers plasma-workspace-wallpapers) ;;
  *) echo "SOURCES is lomiri or desktop" >&2; exit 2 ;;
esac
packages=("${wallpapers[@]}" libvips-tools exiv2 imagemagick time)
scripts/install-deps.sh "${packages[@]}"

sources() {
  if [ "$source_set" = lomiri ]; then
    for p in "${wallpapers[@]}"; do dpkg -L "$p"; done | grep -i '\.jpg$' | sort
    return
  fi
  # Photographs only: the largest rendition of each, none of the drawings.
  ls /usr/share/backgrounds/*_by_*.jpg | grep -v -e Painting-Colors -e analogpattern
  for name in Altai Autumn BytheWater Canopee Cascade ColdRipple ColorfulCups DarkestHour EveningGlow FallenLeaf \
              Kite MilkyWay OneStandsOut PastelHills Path SafeLanding summer_1am; do
    find -L "/usr/share/wallpapers/$name/contents/images" -maxdepth 1 -name '*.jpg' 2>/dev/null | sort -V | tail -1
  done
}

# The enlarged copies of a shot, numbered from `first` (saved at quality 85, 90, 92 or 95 in turn).
enlargements() {
  local base=$1 name=$2 label=$3 n=$4 enlarge=$5 factor qualities=(85 90 92 95)
  for factor in ${enlarge//,/ }; do
    vips resize "$base" "${name}_${n}-enlarged${factor}.jpg[Q=${qualities[$(((label + n) % 4))]}]" "$factor"
    n=$((n + 1))
  done
}
export -f enlargements

# What the enlargements of a shot are made from: its picture `base`, or the JPEG saved of it.
enlarged_from() { if [ "$ENLARGE_FROM" = shot ]; then echo "${2}_0.jpg"; else echo "$1"; fi; }
export -f enlarged_from

# One photo and its ten copies: g<label>_0.jpg is the shot, g<label>_<n>-<kind>.jpg the copies.
make_set() {
  local label=$1 source=$2 tx=$3 ty=$4 tiles=$5 megapixels=$6 out=$7 enlarge=$8
  local w h tw th mx my scale tmp name W H
  w=$(vipsheader -f width "$source"); h=$(vipsheader -f height "$source")
  tw=$((w / tiles)); th=$((h / tiles)); mx=$((tw / 50)); my=$((th / 50))
  # Never enlarged: the shot must hold detail at its own resolution, as a camera's does.
  scale=$(awk -v mp="$megapixels" -v w="$tw" -v h="$th" 'BEGIN { s = sqrt(mp * 1e6 / (w * h)); printf "%.4f", s < 1 ? s : 1 }')
  name=$out/g$(printf '%04d' "$label")
  tmp=$(mktemp -d)
  # The shot is framed 2 % inside its tile, so that the burst frame beside it stays in the tile.
  vips crop "$source" "$tmp/tile.v" $((tx * tw + mx)) $((ty * th + my)) $((tw - 2 * mx)) $((th - 2 * my))
  vips resize "$tmp/tile.v" "$tmp/base.v" "$scale"
  vips copy "$tmp/base.v" "${name}_0.jpg[Q=92]"
  W=$(vipsheader -f width "$tmp/base.v"); H=$(vipsheader -f height "$tmp/base.v")
  vips copy "$tmp/base.v" "${name}_1-quality50.jpg[Q=50]"
  if [ $((label % 2)) -eq 0 ]; then vips resize "$tmp/base.v" "${name}_2-upscaled.jpg[Q=90]" 1.5
  else vips resize "$tmp/base.v" "${name}_2-downscaled.jpg[Q=90]" 0.7; fi
  vips crop "$tmp/base.v" "${name}_3-cropped.jpg[Q=90]" $((W / 20)) $((H / 20)) $((W * 9 / 10)) $((H * 9 / 10))
  vips flip "$tmp/base.v" "${name}_4-mirrored.jpg[Q=90]" horizontal
  printf '3 3\n0.393 0.769 0.189\n0.349 0.686 0.168\n0.272 0.534 0.131\n' > "$tmp/sepia.mat"
  vips recomb "$tmp/base.v" "$tmp/sepia.v" "$tmp/sepia.mat"
  vips cast "$tmp/sepia.v" "$tmp/sepia8.v" uchar --shift=false
  vips copy "$tmp/sepia8.v" "${name}_5-sepia.jpg[Q=90]"
  vips copy "$tmp/base.v" "$tmp/base.png"
  /usr/bin/convert "$tmp/base.png" -gravity southeast -pointsize $((H / 18)) -fill white -stroke black \
    -strokewidth 2 -annotate +$((W / 40))+$((H / 40)) '(c) Photo Studio 2024' -quality 90 "${name}_6-watermark.jpg"
  vips linear --uchar -- "$tmp/base.v" "${name}_7-contrast.jpg[Q=90]" 1.2 -25.6
  vips gaussblur "$tmp/base.v" "${name}_8-blurred.jpg[Q=90]" "$(awk -v W="$W" 'BEGIN { printf "%.1f", W / 800 }')"
  vips resize "$tmp/base.v" "${name}_9-halfsize.jpg[Q=90]" 0.5
  # A burst frame: the camera moved by 1.5 % and the light changed a little.
  vips crop "$source" "$tmp/moved.v" $((tx * tw + mx + tw * 3 / 200)) $((ty * th + my)) $((tw - 2 * mx)) $((th - 2 * my))
  vips resize "$tmp/moved.v" "$tmp/moved2.v" "$scale"
  vips linear "$tmp/moved2.v" "${name}_10-burst.jpg[Q=92]" 0.97 0 --uchar
  enlargements "$(enlarged_from "$tmp/base.v" "$name")" "$name" "$label" 11 "$enlarge"
  rm -rf "$tmp"
  local day; day=$(printf "2024:06:01 %02d:%02d:00" $(((label / 60) % 24)) $((label % 60)))
  exiv2 -q -M"set Exif.Image.Make Keeper" -M"set Exif.Image.Model Bench 2" \
        -M"set Exif.Photo.DateTimeOriginal $day" "${name}"_*.jpg
}
export -f make_set

# The picture `base` as the shot is taken (SHOTS): a soft one is slightly out of focus, a noisy
# one has a sensor's noise too, a resampled one is enlarged back from a smaller size.
shoot() {
  local base=$1 out=$2 label=$3 width
  width=$(vipsheader -f width "$base")
  if [ "$SHOTS" = sharp ] || { [ "$SHOTS" = alternate ] && [ $((label % 2)) -eq 0 ]; }; then
    vips copy "$base" "$out"; return
  fi
  if [ "$SHOTS" = resampled ]; then
    local factors=(1.25 1.5 1.2 1.33) factor
    factor=${factors[$((label % 4))]}
    vips resize "$base" "$out.small.v" "$(awk -v f="$factor" 'BEGIN { printf "%.6f", 1 / f }')"
    vips resize "$out.small.v" "$out" "$factor"
    return
  fi
  vips gaussblur "$base" "$out.soft.v" "$(awk -v W="$width" 'BEGIN { printf "%.2f", W / 1600 }')"
  if [ "$SHOTS" = noisy ]; then
    vips gaussnoise "$out.noise.v" "$(vipsheader -f width "$base")" "$(vipsheader -f height "$base")" --mean 0 --sigma 3
    vips bandjoin "$out.noise.v $out.noise.v $out.noise.v" "$out.noise3.v"
    vips add "$out.soft.v" "$out.noise3.v" "$out.sum.v"
    vips cast "$out.sum.v" "$out" uchar
  else
    vips copy "$out.soft.v" "$out"
  fi
}
export -f shoot

# The camera's tags of a set, and its files dated (TIMES): the shot when it was taken, its
# copies an hour later (exports 4 and edits 6 minutes later with TIMES=minutes), its
# enlargements a day later (8 minutes).
date_set() {
  local name=$1 label=$2 day stamp
  day=$(printf "2024:06:01 %02d:%02d:00" $(((label / 60) % 24)) $((label % 60)))
  exiv2 -q -M"set Exif.Image.Make Keeper" -M"set Exif.Image.Model Bench 2" -M"set Exif.Photo.ExposureTime 1/125" \
        -M"set Exif.Photo.FNumber 28/10" -M"set Exif.Photo.DateTimeOriginal $day" "${name}"_*.jpg
  stamp=$(printf "2024-06-01 %02d:%02d:00" $(((label / 60) % 24)) $((label % 60)))
  touch -d "$stamp" "${name}"_*.jpg
  [ "$TIMES" = same ] && return
  local f exported="1 hour" edited="1 hour" enlarged="1 day"
  [ "$TIMES" = minutes ] && { exported="4 minutes"; edited="6 minutes"; enlarged="8 minutes"; }
  for f in "${name}"_*-*.jpg; do
    case $f in
      *-enlarged*) touch -d "$stamp $enlarged" "$f" ;;
      *-twothirds.jpg | *-half.jpg) touch -d "$stamp $exported" "$f" ;;
      *) touch -d "$stamp $edited" "$f" ;;
    esac
  done
  [ "$TIMES" = rewritten ] && touch -d "$stamp 2 days" "${name}_0.jpg"
  return 0
}
export -f date_set

# One photo, its smaller exports and its enlargements, named as make_set names them.
make_exports() {
  local label=$1 source=$2 tx=$3 ty=$4 tiles=$5 megapixels=$6 out=$7 enlarge=$8
  local w h tw th scale tmp name
  w=$(vipsheader -f width "$source"); h=$(vipsheader -f height "$source")
  tw=$((w / tiles)); th=$((h / tiles))
  scale=$(awk -v mp="$megapixels" -v w="$tw" -v h="$th" 'BEGIN { s = sqrt(mp * 1e6 / (w * h)); printf "%.4f", s < 1 ? s : 1 }')
  name=$out/g$(printf '%04d' "$label")
  tmp=$(mktemp -d)
  vips crop "$source" "$tmp/tile.v" $((tx * tw)) $((ty * th)) "$tw" "$th"
  vips resize "$tmp/tile.v" "$tmp/picture.v" "$scale"
  shoot "$tmp/picture.v" "$tmp/base.v" "$label"
  vips copy "$tmp/base.v" "${name}_0.jpg[Q=92]"
  vips resize "$tmp/base.v" "${name}_1-twothirds.jpg[Q=80]" 0.6667
  vips resize "$tmp/base.v" "${name}_2-half.jpg[Q=80]" 0.5
  enlargements "$(enlarged_from "$tmp/base.v" "$name")" "$name" "$label" 3 "$enlarge"
  rm -rf "$tmp"
  date_set "$name" "$label"
}
export -f make_exports

# A 12-MP camera photo, the exports and edits made of it, and its enlargements.
make_camera() {
  local label=$1 source=$2 out=$7 enlarge=$8 tmp name W H
  name=$out/g$(printf '%04d' "$label")
  tmp=$(mktemp -d)
  vips thumbnail "$source" "$tmp/picture.v" 4000 --height 3000 --size both --crop centre
  shoot "$tmp/picture.v" "$tmp/base.v" "$label"
  vips copy "$tmp/base.v" "${name}_0.jpg[Q=92]"
  W=$(vipsheader -f width "$tmp/base.v"); H=$(vipsheader -f height "$tmp/base.v")
  vips resize "$tmp/base.v" "${name}_1-twothirds.jpg[Q=80]" 0.6667
  vips resize "$tmp/base.v" "${name}_2-half.jpg[Q=80]" 0.5
  vips linear --uchar -- "$tmp/base.v" "${name}_3-brightened.jpg[Q=90]" 1.1 12
  vips crop "$tmp/base.v" "${name}_4-cropped.jpg[Q=90]" $((W / 10)) $((H / 10)) $((W * 4 / 5)) $((H * 4 / 5))
  vips gaussblur "$tmp/base.v" "${name}_5-blurred.jpg[Q=90]" 3
  enlargements "${name}_0.jpg" "$name" "$label" 6 "$enlarge"
  rm -rf "$tmp"
  date_set "$name" "$label"
}
export -f make_camera

case $kinds in
  edits) maker=make_set; settings="tiles=$tiles megapixels=$megapixels kinds=10 shot=reduced sources=$source_set enlarge=$enlarge from=$ENLARGE_FROM" ;;
  exports) maker=make_exports; settings="tiles=$tiles megapixels=$megapixels kinds=exports sets=${SETS:-all} sources=$source_set enlarge=$enlarge from=$ENLARGE_FROM shots=$SHOTS times=$TIMES" ;;
  camera) maker=make_camera; settings="kinds=camera sets=${SETS:-all} sources=$source_set enlarge=$enlarge shots=$SHOTS times=$TIMES" ;;
  *) echo "KINDS is edits, exports or camera" >&2; exit 2 ;;
esac
if [ "$(cat "$corpus/.settings" 2>/dev/null)" != "$settings" ]; then
  echo "building the corpus in $corpus ($settings)"
  rm -rf "$corpus"; mkdir -p "$corpus"
  label=0; jobs=()
  while read -r source; do
    for ty in $(seq 0 $((tiles - 1))); do
      for tx in $(seq 0 $((tiles - 1))); do
        jobs+=("$label $source $tx $ty"); label=$((label + 1))
      done
    done
  done < <(sources | head -n "${SETS:-1000}")
  printf '%s\n' "${jobs[@]}" | xargs -P "$(nproc)" -L 1 bash -c \
    "$maker"' "$0" "$1" "$2" "$3" '"$tiles $megapixels $corpus '${enlarge// /,}'" 2>/dev/null
  echo "$settings" > "$corpus/.settings"
fi

cmake --build "$build" --target similar_photos_bench >/dev/null
echo "corpus: $(ls "$corpus"/*.jpg | wc -l) photos in $corpus"
"$build/bench/similar_photos_bench" --keeper "$corpus"
# The search alone, as a whole process.
/usr/bin/time -f "search: %U s user + %S s system CPU, %e s wall, peak %M kB" \
  "$build/bench/similar_photos_bench" --once "$corpus"
