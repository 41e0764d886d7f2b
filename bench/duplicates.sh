#!/usr/bin/env bash
# Duplicate finding against jdupes, rmlint and fdupes on an empty folder, which shows what each
# side pays to start, then on seven generated corpora. Each corpus is searched by every tool
# once to check that all report the same groups (compared by inode, so hard-link listing makes
# no difference), then every tool, ours included, is timed as a whole process over interleaved
# rounds (median), with the bytes each read and its peak resident set (as `/usr/bin/time -v`
# reports it). Last, our search's own peak resident set (the process holds some 5 MB of
# libraries before it starts) and what it leaves allocated once it has returned.
# usage: bench/duplicates.sh [folder]   (default: a fresh folder under /tmp, removed afterwards)
# sizes: SMALL_MAX (bytes, 65536), BIG_MB (128), MIDDLE_MB (8), FRAME_KB (1024), IMAGE_MB (64),
#        TREE_MAX (bytes, 262144), HOME_MAX (bytes, 16384), ROUNDS (5)
# CORPORA (default "empty small big middles frames images tree home") and TOOLS (default "jdupes
# rmlint fdupes") choose what runs (CORPORA may also name icons: ICON_FILES files (20,000) of
# one length, ICON_BYTES, one in ICON_EVERY (10) a copy; bytes: 10,000 one-byte files; linked:
# a package store of LINKED_FILES files (5,000) up to LINKED_MAX, hard-linked into LINKED_NAMES
# projects (20); ends: five pairs of ENDS_MB (256) alike but for the last byte; or a tree of
# bench/tree_maker.cpp at SCALE, default 1: small-files, node-modules, hardlinks, wide, deep,
# huge, pnpm, sparse, whose files of one length hold the same bytes: sparse's disk images are
# 8 GiB each, read whole by every side, so give it a SCALE such as 0.1); BEFORE=<an earlier build of bench/duplicates> races it
# too, as "before": build it as this script builds its own (RelWithDebInfo), or the optimiser
# takes part in the race.
# Defaults write about 7.6 GB.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build/release -j4 --target duplicates tree_maker race >/dev/null
bin=$PWD/build/release/bench/duplicates
race=$PWD/build/release/bench/race
tree_maker=$PWD/build/release/bench/tree_maker

work=${1:-$(mktemp -d /tmp/tidra-dupes-XXXXXX)}
[ $# -ge 1 ] || trap 'rm -rf "$work"' EXIT
mkdir -p "$work"
rounds=${ROUNDS:-5}
min=1  # every non-empty file; our minimum counts allocated bytes, the tools' logical ones

declare -A sizes=([empty]=0 [small]=${SMALL_MAX:-65536} [big]=$(( ${BIG_MB:-128} << 20 ))
                  [middles]=$(( ${MIDDLE_MB:-8} << 20 )) [frames]=$(( ${FRAME_KB:-1024} << 10 ))
                  [images]=$(( ${IMAGE_MB:-64} << 20 )) [tree]=${TREE_MAX:-262144} [home]=${HOME_MAX:-16384}
                  [icons]=${ICON_BYTES:-4096} [bytes]=1 [linked]=${LINKED_MAX:-65536}
                  [ends]=$(( ${ENDS_MB:-256} << 20 )))
declare -A shapes=([icons]="${ICON_FILES:-20000} ${ICON_EVERY:-10}" [linked]="${LINKED_FILES:-5000} ${LINKED_NAMES:-20}")

search_of() {  # search_of <tool> <corpus> <output>: the tool's search, its groups to <output>
    local tool=$1 root=$work/$2 out=$3
    case $tool in
    tidra)  echo "$bin" find "$min" "$out" "$root" ;;
    before) echo "$BEFORE" find "$min" "$out" "$root" ;;
    # node_modules left out as the finder leaves it out (hidden files go with -A).
    jdupes) echo "$bin" tool "$out" -- jdupes -r -q -A -X "size+=:$min" -X nostr:/node_modules/ "$root" ;;
    fdupes) echo "$bin" tool "$out" -- fdupes -r -q -A -n -G "$min" "$root" ;;
    rmlint) echo "$bin" tool "$out.log" -- rmlint -T df -L --size "$min" -o "fdupes:$out" "$root" ;;
    esac
}

read -r -a tools <<<"tidra ${BEFORE:+before }${TOOLS:-jdupes rmlint fdupes}"
for corpus in ${CORPORA:-empty small big middles frames images tree home}; do
    if [ ! -d "$work/$corpus" ]; then
        case $corpus in
        small-files|node-modules|hardlinks|wide|deep|huge|pnpm|sparse) "$tree_maker" "$corpus" "$work/$corpus" "${SCALE:-1}" ;;
        *) "$bin" generate "$corpus" "$work/$corpus" "${sizes[$corpus]}" ${shapes[$corpus]:-} ;;
        esac
    fi
    echo "== $corpus ($(du -sh "$work/$corpus" | cut -f1))"
    contenders=()
    for tool in "${tools[@]}"; do
        $(search_of "$tool" "$corpus" "$work/$tool.groups") >/dev/null
        "$bin" canonical "$work/$tool.groups" >"$work/$tool.canonical"
        # Timed without the wrapper: the tool itself, its groups to a scratch file. Never
        # /dev/null: rmlint writes its outputs by replacing the file, and as root that turns
        # /dev/null into a regular file for every later program.
        read -r -a timed <<<"$(search_of "$tool" "$corpus" "$work/$tool.timed")"
        case $tool in tidra|before) ;; *) timed=("${timed[@]:4}") ;; esac
        contenders+=(-- "$tool" "${timed[@]}")
    done
    for tool in "${tools[@]:1}"; do
        if ! cmp -s "$work/tidra.canonical" "$work/$tool.canonical"; then
            echo "groups differ from $tool: $(wc -l <"$work/tidra.canonical") against $(wc -l <"$work/$tool.canonical")"
            exit 1
        fi
    done
    echo "   same $(wc -l <"$work/tidra.canonical") groups from all ${#tools[@]}"
    "$race" "$rounds" "${contenders[@]}"
    "$bin" memory "$min" "$work/$corpus" | sed 's/^/  /'
done
