#!/usr/bin/env bash
# The Windows vormel-map under wine keeps what a ROM is as wine shows it to Windows programs, and
# never writes an output over an input reached through a standard stream:
# - a save of a 0600 or 0640 ROM leaves its bits (its access list gives others nothing; a new
#   file would get wine's own list and bits, 0775). Wine shows several sets of bits as one list
#   (the group's are not in it), so only bits that change the list are kept for certain;
# - `apply ROM PATCH -o /dev/stdout >> ROM` is refused (exit 1) and leaves the ROM as it was,
#   as the Linux build refuses it: standard output is open on the input itself.
#   save_identity.sh WINDOWS_VORMEL_MAP_EXE
set -euo pipefail
map=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# A folder others may enter, as users' folders are: wine gives a new file in it its usual bits.
chmod 755 "$work"
cd "$work"
fail() { echo "FAIL: $*"; exit 1; }

wine "$map" demo . >/dev/null
wine "$map" dump demo.smc -o planes.bin >/dev/null
printf '\x05' | dd of=planes.bin bs=1 seek=100 conv=notrunc status=none

for mode in 600 640; do
  cp demo.smc "rom$mode.smc"
  chmod "$mode" "rom$mode.smc"
  wine "$map" write "rom$mode.smc" planes.bin >/dev/null || fail "write into a $mode ROM"
  cmp -s demo.smc "rom$mode.smc" && fail "the $mode ROM was not written"
  [ "$(stat -c %a "rom$mode.smc")" = "$mode" ] ||
    fail "a $mode ROM is $(stat -c %a "rom$mode.smc") after a save"
  echo "kept: mode $mode"
done

cp demo.smc edited.smc
wine "$map" write edited.smc planes.bin >/dev/null
wine "$map" patch demo.smc edited.smc -o edit.bps >/dev/null
cp demo.smc before.smc
status=0
wine "$map" apply demo.smc edit.bps -o /dev/stdout >>demo.smc 2>apply.err || status=$?
[ "$status" = 1 ] || fail "apply over its input through standard output exited $status"
grep -q "is the input file demo.smc" apply.err || fail "apply said: $(cat apply.err)"
cmp -s demo.smc before.smc || fail "the input was changed"
echo "refused: an output over its input through standard output"
