#!/usr/bin/env bash
# The bash completion of serbus: what it offers after each kind of word.
set -u
source "$1"
failed=0
offers()
{
    local expected=$1
    shift
    COMP_WORDS=("$@")
    COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
    COMPREPLY=()
    _serbus
    if [[ "${COMPREPLY[*]}" != "$expected" ]]; then
        echo "after '$*': offered '${COMPREPLY[*]}', expected '$expected'"
        failed=1
    fi
}
offers "ports check detect transfer recover" serbus ""
offers "detect" serbus de
offers "detect" serbus -y -d 501 de
offers "--delay" serbus --d
offers "COM1 COM2 COM3 COM4" serbus -d 10000 detect C
offers "sim" serbus check si
offers "w1@ r1@" serbus transfer -y sim ""
offers "" serbus ports ""
offers "" serbus detect sim ""
exit $failed
