#!/usr/bin/env bash
# The Windows vormel-map (run under wine) against the Linux one: every command of a road from the
# demo through export, import, write, graphics, headers, patches and checksums, run by both in
# folders of their own. Each step must give the same exit status, the same standard output and
# the same files, byte for byte.
#   same_outputs.sh LINUX_VORMEL_MAP WINDOWS_VORMEL_MAP_EXE STATES_FOLDER
set -euo pipefail
linux_map=$1
windows_map=$2
states=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/linux" "$work/windows"

# One step, run by both programs in their folders; the arguments are the same relative names.
# With reason_from_system=1, the last part of each message, the system's own words for why a
# file could not be opened ("No such file or directory", "File not found"), is left out.
reason_from_system=0
step() {
  local side status
  for side in linux windows; do
    status=0
    if [ $side = linux ]; then
      (cd "$work/$side" && "$linux_map" "$@" >"../$side.out" 2>"../$side.err") || status=$?
    else
      (cd "$work/$side" && wine "$windows_map" "$@" >"../$side.out" 2>"../$side.err") ||
        status=$?
    fi
    echo "$status" >"$work/$side.status"
    if [ "$reason_from_system" = 1 ]; then
      sed -i 's/: [^:]*$//' "$work/$side.err"
    fi
  done
  if ! cmp -s "$work/linux.status" "$work/windows.status" ||
     ! cmp -s "$work/linux.out" "$work/windows.out" ||
     ! cmp -s "$work/linux.err" "$work/windows.err"; then
    echo "FAIL: vormel-map $*: the two programs answered differently"
    local part
    for part in status out err; do
      diff -u --label "linux $part" --label "windows $part" "$work/linux.$part" \
        "$work/windows.$part" | head -n 20 || true
    done
    exit 1
  fi
  compare_folders "$*"
  echo "same: vormel-map $* (exit $(cat "$work/linux.status"))"
}

compare_folders() {
  local name
  diff <(cd "$work/linux" && find . -type f | LC_ALL=C sort) \
       <(cd "$work/windows" && find . -type f | LC_ALL=C sort) ||
    { echo "FAIL: vormel-map $1: not the same files"; exit 1; }
  while read -r name; do
    cmp "$work/linux/$name" "$work/windows/$name" ||
      { echo "FAIL: vormel-map $1: $name differs"; exit 1; }
  done < <(cd "$work/linux" && find . -type f)
}

step demo .
step info demo.smc
step info demo.smc --json
step dump demo.smc -o planes.bin
step encode planes.bin -o streams.bin
step export demo.smc --graphics graphics.bin -o map.png
mkdir "$work/linux/tiled" "$work/windows/tiled"
step export demo.smc --graphics graphics.bin -o tiled/map.tmx
step import tiled/map.tmx -o from-tmx.bin
step import map.png --graphics graphics.bin --rom demo.smc -o from-png.bin
step graphics to-png graphics.bin -o sheet.png
step graphics to-png graphics.bin -o sheet-colours.png --rom demo.smc
step graphics from-png sheet.png -o from-sheet.bin
step graphics to-4bpp graphics.bin -o tiles.4bpp
step graphics from-4bpp tiles.4bpp --at 0 -o from-4bpp.bin
# Tiles from emulators' save states of the demo, a gzipped and an RZIP-compressed one.
for side in linux windows; do
  cp "$states/snes9x.000" "$states/bsnes-mercury-retroarch-1.14.state" "$work/$side/"
done
step graphics from-state snes9x.000 --rom demo.smc -o state-tiles.bin
step graphics from-state bsnes-mercury-retroarch-1.14.state --base 0 -o state-tiles-0.bin
step strip-header demo.smc -o headerless.sfc
step add-header headerless.sfc -o headered.smc
# An edited map written into a copy of the ROM, then the patches between the two.
for side in linux windows; do
  cp "$work/$side/demo.smc" "$work/$side/edited.smc"
  printf '\x05' | dd of="$work/$side/from-tmx.bin" bs=1 seek=100 conv=notrunc status=none
done
step write edited.smc from-tmx.bin
step checksum edited.smc
step checksum edited.smc --check
step checksum edited.smc --fix
step patch demo.smc edited.smc -o edit.bps --note "a tile changed"
step patch demo.smc edited.smc -o edit.ips
step apply demo.smc edit.bps -o applied-bps.smc
step apply headerless.sfc edit.ips -o applied-ips.sfc
step info edited.smc
# Refusals answer alike too.
reason_from_system=1 step info missing.smc
step dump planes.bin -o never.bin
step frobnicate
echo "same outputs: every step"
