#!/usr/bin/env bash
# The Windows zip's README: it starts with the Windows quick start, every command of its cmd.exe
# block runs as typed in wine's cmd.exe beside vormel-map.exe (as in the unpacked zip) and
# succeeds, and its PowerShell block is the same commands with .\ in front and each $ inside
# single quotes.
#   quick_start_test.sh TOOLS_WINDOWS_README VORMEL_MAP_EXE
set -u
readme_tool=$1 map_exe=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

"$readme_tool" >"$work/README.md" || fail "tools/windows-readme"
head -n 1 "$work/README.md" | grep -qx '# Vormel Overworld Editor for Windows' ||
  fail "the README does not start with the Windows quick start"
block() { sed -n "/^\`\`\`$1\$/,/^\`\`\`\$/p" "$work/README.md" | sed '1d;$d' | tr -d '\r'; }
mapfile -t cmd_lines < <(block bat)
mapfile -t ps_lines < <(block powershell)
[ ${#cmd_lines[@]} -gt 0 ] || fail "no cmd.exe block"
[ ${#cmd_lines[@]} -eq ${#ps_lines[@]} ] || fail "the cmd.exe and PowerShell blocks differ in length"

cp "$map_exe" "$work/vormel-map.exe"
for line in "${cmd_lines[@]}"; do
  [[ $line == *"'"* ]] && fail "single quotes, which cmd.exe keeps as part of the word: $line"
  # Through a batch file, so that cmd.exe reads the line as typed (no % in the lines, where a
  # batch file would differ from the prompt).
  [[ $line == *%* ]] && fail "a % in a cmd.exe line: $line"
  printf '@%s\r\n' "$line" >"$work/line.bat"
  (cd "$work" && wine cmd /c line.bat >"$work/out" 2>&1) ||
    fail "cmd.exe: $line: $(tr -d '\r' <"$work/out")"
done
for file in demo/demo.smc demo/graphics.bin demo/tiles.bin "demo/my map.png"; do
  [ -s "$work/$file" ] || fail "the cmd.exe commands wrote no $file"
done
cmp -s "$work/demo/tiles.bin" "$work/demo/graphics.bin" ||
  fail "the tiles read at \$01:8000 are not the demo's graphics.bin"

for i in "${!ps_lines[@]}"; do
  line=${ps_lines[$i]}
  [[ $line == ".\\${cmd_lines[$i]}" || $line == ".\\$(sed "s/\(\$[^ ]*\)/'\1'/g" <<<"${cmd_lines[$i]}")" ]] ||
    fail "PowerShell line $((i + 1)) is not the cmd.exe line with .\\ and quoted \$: $line"
  unquoted=$(sed "s/'[^']*'//g" <<<"$line")
  [[ $unquoted == *'$'* ]] && fail "a \$ outside single quotes in PowerShell: $line"
done
[ "$failures" -eq 0 ] && echo "Windows quick start: runs as typed"
exit "$failures"
