#!/usr/bin/env bash
# Checks the bash completion of vormel-map: commands and sub-commands, file names filtered by
# kind, and that every command vormel-map --help lists is known to the completion.
#   completion_test.sh COMPLETION_SCRIPT VORMEL_MAP_BINARY
set -u
script=$(readlink -f "$1") binary=$(readlink -f "$2")
source "$script"
failures=0

# Completes the words of a command line whose last word is being typed.
complete_line() {
    COMP_WORDS=("$@")
    COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
    COMPREPLY=()
    _vormel_map
    printf '%s\n' "${COMPREPLY[@]}" | sort | tr '\n' ' '
}

expect() {
    local want=$1
    shift
    local got
    got=$(complete_line "$@")
    if [[ $got != "$want" ]]; then
        echo "FAIL: '$*' completes to '$got', expected '$want'"
        failures=$((failures + 1))
    fi
}

folder=$(mktemp -d)
trap 'rm -rf "$folder"' EXIT
cd "$folder" || exit 1
touch game.smc dump.SFC map.png map.tmx edit.bps notes.txt .game.smc.backup-Ab12Cd
mkdir saves

expect "graphics " vormel-map gra
expect "from-4bpp from-png from-state from-vram " vormel-map graphics fr
expect "dump.SFC game.smc saves " vormel-map info ""
expect "map.png " vormel-map graphics from-png m
expect "edit.bps " vormel-map apply game.smc e
expect "dump.SFC game.smc saves " vormel-map apply -o out.smc ""
expect "map.png map.tmx " vormel-map export game.smc -o map
expect "--check --fix --help " vormel-map checksum game.smc --
expect "bps ips " vormel-map patch a.smc b.smc --format ""
expect "--format --help --note --whole-file " vormel-map patch a.smc b.smc --
expect "--help --whole-file " vormel-map apply game.smc edit.bps --
expect "auto " vormel-map graphics from-vram vram.bin --base ""
expect "auto " vormel-map graphics from-state game.state --base ""
expect "dump.SFC game.smc saves " vormel-map graphics from-state game.state --rom ""
expect "map.png " vormel-map graphics from-vram vram.bin --base auto --rom game.smc --screen m
expect "--backup --discard --help " vormel-map recover game.smc --
expect ".game.smc.backup-Ab12Cd " vormel-map recover game.smc --backup ""

# Every command and sub-command in --help must be completed.
known=$(complete_line vormel-map "")
while read -r first second _; do
    if [[ " $known " != *" $first "* ]]; then
        echo "FAIL: --help lists '$first', which the completion does not offer"
        failures=$((failures + 1))
    fi
    if [[ $first == graphics ]]; then
        subs=$(complete_line vormel-map graphics "")
        if [[ " $subs " != *" $second "* ]]; then
            echo "FAIL: --help lists 'graphics $second', which the completion does not offer"
            failures=$((failures + 1))
        fi
    fi
done < <("$binary" --help | sed -n 's/^  \([a-z][a-z0-9-]*\)\( [a-z][a-z0-9-]*\)\{0,1\}.*/\1\2/p')

((failures == 0)) && echo "completion: all checks passed"
exit $((failures > 0))
