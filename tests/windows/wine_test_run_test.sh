#!/usr/bin/env bash
# tools/wine-test-run, with a stand-in for wine: a program that wine ended before it printed
# anything is started again (at most three more times, each restart logged); a program that
# printed something keeps its status and is run once; the streams and the status come through.
#   wine_test_run_test.sh TOOLS_WINE_TEST_RUN
set -euo pipefail
runner=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# The stand-in fails silently for its first $SILENT_STARTS runs, then behaves as $THEN says.
cat >"$work/wine" <<'STANDIN'
#!/usr/bin/env bash
runs=$(( $(cat "$COUNT" 2>/dev/null || echo 0) + 1 ))
echo "$runs" >"$COUNT"
[ "$runs" -le "$SILENT_STARTS" ] && exit 1
case "$THEN" in
  pass) echo "out $*"; echo "err" >&2; exit 0 ;;
  fail) echo "failing test"; exit 3 ;;
esac
STANDIN
chmod +x "$work/wine"

failures=0
# name, silent starts, then, expected status, expected runs, expected restarts logged, stdout
check() {
  local name=$1 silent=$2 then=$3 want_status=$4 want_runs=$5 want_logged=$6 want_out=$7
  rm -f "$work/count" "$work/restarts.log"
  local status=0
  PATH="$work:$PATH" COUNT="$work/count" SILENT_STARTS=$silent THEN=$then \
    VORMEL_WINE_RESTARTS_LOG="$work/restarts.log" \
    "$runner" prog.exe --flag >"$work/out" 2>"$work/err" || status=$?
  local runs logged=0
  runs=$(cat "$work/count")
  if [ -f "$work/restarts.log" ]; then logged=$(wc -l <"$work/restarts.log"); fi
  if [ "$status" != "$want_status" ] || [ "$runs" != "$want_runs" ] ||
     [ "$logged" != "$want_logged" ] || [ "$(cat "$work/out")" != "$want_out" ]; then
    echo "FAIL $name: status $status (want $want_status), runs $runs (want $want_runs)," \
         "restarts logged $logged (want $want_logged), stdout '$(cat "$work/out")'"
    failures=$((failures + 1))
  fi
}

check "runs once"                   0 pass 0 1 0 "out prog.exe --flag"
check "a failure that printed"      0 fail 3 1 0 "failing test"
check "two silent starts, then ok"  2 pass 0 3 2 "out prog.exe --flag"
check "silent every time"           9 pass 1 4 3 ""
stderr=$(PATH="$work:$PATH" COUNT="$work/c2" SILENT_STARTS=0 THEN=pass "$runner" x 2>&1 >/dev/null)
if [ "$stderr" != err ]; then
  echo "FAIL: standard error is not handed on"
  failures=$((failures + 1))
fi
[ "$failures" -eq 0 ] && echo "all cases passed"
exit "$failures"
