#!/usr/bin/env bash
# The bash completion of serbus: what it offers after each kind of word.
set -u
source "$1"
failed=0
offered()
{
    COMP_WORDS=("$@")
    COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
    COMPREPLY=()
    _serbus
}
offers()
{
    local expected=$1
    shift
    offered "$@"
    # In order, as bash shows them.
    local shown
    shown=$(printf '%s\n' "${COMPREPLY[@]}" | sort | xargs)
    expected=$(printf '%s\n' $expected | sort | xargs)
    if [[ $shown != "$expected" ]]; then
        echo "after '$*': offered '$shown', expected '$expected'"
        failed=1
    fi
}
offers "ports check detect transfer get set dump recover" serbus ""
offers "dump" serbus -y du
offers "detect" serbus de
offers "detect" serbus -y -d 501 de
offers "get" serbus -m 0x01 g
offers "--delay" serbus --d
offers "--mask" serbus --m
offers "" serbus -m ""
offers "COM1 COM2 COM3 COM4" serbus -d 10000 detect C
offers "sim" serbus check si
offers "sim" serbus -m 1 set si
offers "" serbus ports ""
offers "" serbus detect sim ""
offers "" serbus -y get sim ""
offers "" serbus -y set sim 0x3d ""
offers "" serbus -y dump sim ""

# A message where a message may stand, never where a data byte must.
offers "w1@ r1@" serbus transfer -y sim ""
offers "" serbus transfer -y sim w2@0x3b ""
offers "" serbus transfer -y sim w2@0x3b 1 ""
offers "w1@ r1@" serbus transfer -y sim w2@0x3b 1 2 ""
offers "w1@ r1@" serbus transfer -y sim w4@0x3b 1+ ""
offers "" serbus transfer -y sim w1@0x3b 1 w0x2 ""
offers "w1@ r1@" serbus transfer -y sim w0@0x3b ""
offers "w1@ r1@" serbus transfer -y sim r4@0x3b ""

# A device path completes as a path.
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
mkdir -p "$dir/serial/by-id"
touch "$dir/ttyUSB0" "$dir/ttyUSB1" "$dir/serial/by-id/usb-FTDI_FT232R-if00-port0"
offers "$dir/ttyUSB0 $dir/ttyUSB1" serbus detect "$dir/tty"
offers "$dir/serial/by-id/usb-FTDI_FT232R-if00-port0" serbus -y transfer "$dir/serial/by-id/"
offered serbus check /dev/tt
if [[ " ${COMPREPLY[*]} " != *" /dev/tty "* ]]; then
    echo "after 'serbus check /dev/tt': offered '${COMPREPLY[*]}', no /dev/tty"
    failed=1
fi
exit $failed
