#!/usr/bin/env bash
# tools/install into a scratch prefix from this build: every kind of file lands where desktops,
# shells and man look for it under the prefix, the report names each of them, and the installed
# programs run from there (the companion writes the demo, the editor answers --version).
#   install_test.sh TOOLS_INSTALL BUILD_DIR
set -u
install=$1 build=$2
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

report=$(PATH=/usr/bin:/bin "$install" --prefix "$prefix" --from "$build") || fail "tools/install: $report"
for file in bin/vormel-editor bin/vormel-map share/man/man1/vormel-map.1.gz \
            share/man/man1/vormel-editor.1.gz share/bash-completion/completions/vormel-map \
            share/applications/vormel-editor.desktop \
            share/icons/hicolor/scalable/apps/vormel-editor.svg \
            share/doc/vormel-editor/README.md; do
  [ -f "$prefix/$file" ] || fail "$file not installed"
  grep -qF "$prefix/$file" <<<"$report" || fail "the report does not name $prefix/$file"
done
grep -qF "$prefix/bin is not on your PATH yet" <<<"$report" || fail "no word about the PATH: $report"

version=$("$prefix/bin/vormel-map" --version) || fail "installed vormel-map --version"
"$prefix/bin/vormel-map" demo "$prefix/demo" >/dev/null || fail "installed vormel-map demo"
[ -s "$prefix/demo/demo.smc" ] && [ -s "$prefix/demo/graphics.bin" ] || fail "no demo written"
"$prefix/bin/vormel-map" info "$prefix/demo/demo.smc" >/dev/null || fail "installed vormel-map info"
editor=$(QT_QPA_PLATFORM=offscreen "$prefix/bin/vormel-editor" --version) || fail "editor --version"
[ "$editor" = "$version" ] || [ -n "$editor" ] || fail "the editor printed no version"
bash -c "source '$prefix/share/bash-completion/completions/vormel-map' && complete -p vormel-map" \
  >/dev/null || fail "the installed completion does not load"
[ "$failures" -eq 0 ] && echo "tools/install: all in place and running"
exit "$failures"
