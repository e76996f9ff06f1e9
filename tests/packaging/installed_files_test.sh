#!/usr/bin/env bash
# Checks what the package holds: installs the build with the package's prefix into a scratch
# folder and compares every file with the list the package must hold (the same list
# tools/check-package holds the built package to), then checks that every picture the installed
# README shows is found from where it lies.
#   installed_files_test.sh CMAKE BUILD_DIR EXPECTED_LIST [LEFT_OUT]
# LEFT_OUT is a file of the list that this build does not carry (the web page, when it was not
# given one).
set -u
cmake=$1 build=$2 expected=$3 left_out=${4:-}
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
DESTDIR="$root" "$cmake" --install "$build" --prefix /usr >/dev/null || { echo "FAIL: install"; exit 1; }
failures=0
if ! diff -u <(grep -vxF -- "${left_out:-//}" "$expected") \
    <(cd "$root" && find . -type f -printf '/%P\n' | sort); then
  echo "FAIL: the installed files differ from $expected (- expected, + installed)"
  failures=$((failures + 1))
fi
doc=$root/usr/share/doc/vormel-editor
# Pictures as the README writes them: ![text](relative/path).
while read -r picture; do
  [ -f "$doc/$picture" ] || { echo "FAIL: README.md shows $picture, not installed beside it"; failures=$((failures + 1)); }
done < <(grep -o '!\[[^]]*\]([^)]*)' "$doc/README.md" | sed 's/.*(\(.*\))/\1/')
[ "$failures" -eq 0 ] && echo "installed files: all as listed"
exit "$failures"
