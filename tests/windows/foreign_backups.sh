#!/usr/bin/env bash
# The Windows vormel-map under wine and files named like the backup copy of an interrupted save
# that are none of ours: a symbolic link to a secret, a FIFO, the user's own copy of the ROM.
# Each is left as it is (a link is never followed, nothing is removed), and the save goes on
# with a warning that names it.
#   foreign_backups.sh WINDOWS_VORMEL_MAP_EXE
set -euo pipefail
map=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
fail() { echo "FAIL: $*"; exit 1; }

wine "$map" demo . >/dev/null
wine "$map" dump demo.smc -o planes.bin >/dev/null
printf '\x05' | dd of=planes.bin bs=1 seek=100 conv=notrunc status=none
printf 'secret' >secret.txt

for kind in link fifo copy; do
  rm -f rom.smc .rom.smc.backup-Before
  cp demo.smc rom.smc
  case $kind in
    link) ln -s secret.txt .rom.smc.backup-Before ;;
    fifo) mkfifo .rom.smc.backup-Before ;;
    copy) cp demo.smc .rom.smc.backup-Before ;;
  esac
  before=$(stat -c '%F %s %i' .rom.smc.backup-Before)
  status=0
  timeout 60 wine "$map" write rom.smc planes.bin >/dev/null 2>write.err || status=$?
  [ "$status" = 0 ] || fail "$kind: write exited $status: $(cat write.err)"
  grep -q "rom.smc.backup-Before (" write.err || fail "$kind: no warning names it: $(cat write.err)"
  cmp -s demo.smc rom.smc && fail "$kind: the ROM was not written"
  [ "$(stat -c '%F %s %i' .rom.smc.backup-Before)" = "$before" ] || fail "$kind: it was changed"
  [ "$(cat secret.txt)" = secret ] || fail "$kind: the secret was changed"
  timeout 60 wine "$map" recover rom.smc --discard >recover.out 2>&1 || fail "$kind: recover"
  grep -q "Nothing to recover" recover.out || fail "$kind: recover said $(cat recover.out)"
  [ -e .rom.smc.backup-Before ] || [ -L .rom.smc.backup-Before ] || fail "$kind: it was removed"
  echo "left alone: a $kind named like a backup"
done
