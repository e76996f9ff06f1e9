#!/usr/bin/env bash
# Runs the editor test under wine on Windows' own platform (a display is needed: tools/run-tests
# windows gives it Xvfb), then saves the planes it left into the demo it started from with the
# Linux vormel-map: the Windows editor's save must be that file, byte for byte.
#   editor_save.sh LINUX_VORMEL_MAP EDITOR_TEST_EXE
set -euo pipefail
linux_map=$1
editor_test=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
VORMEL_EDITOR_OUT=$(winepath -w "$work" 2>/dev/null) wine "$editor_test" -platform windows
cp "$work/demo.smc" "$work/linux.smc"
"$linux_map" write "$work/linux.smc" "$work/planes.bin" >/dev/null
if ! cmp "$work/linux.smc" "$work/saved.smc"; then
  echo "FAIL: the Windows editor's save differs from the Linux save of the same planes"
  exit 1
fi
echo "same save: the Windows editor's and the Linux vormel-map's"
