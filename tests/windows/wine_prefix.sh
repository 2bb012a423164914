#!/bin/sh
# The tests' wine prefix ($1), made at the first run and kept: wine maps
# COM1 to the first /dev/ttyS it finds, so every COM name the tests reach is
# mapped here first (HKLM\Software\Wine\Ports, read when wine starts):
# COM1 to COM4 and COM241 to COM244 to paths that do not exist, COM5, COM6
# and COM12 to links in the stand-ins' folder ($2) that a test points at
# pseudo-terminals of its own.  The ports wine finds itself take the
# numbers left over, which no test uses.
set -eu
prefix=$1
stand_ins=$2
export WINEPREFIX="$prefix" WINEDEBUG=-all
mkdir -p "$stand_ins"
ports="$prefix/serbus-ports.reg"
[ -f "$ports" ] && exit 0
wineboot -i
{
    printf 'REGEDIT4\n\n[HKEY_LOCAL_MACHINE\\Software\\Wine\\Ports]\n'
    for n in 1 2 3 4 241 242 243 244; do
        printf '"COM%s"="/nonexistent/serbus-test-com%s"\n' "$n" "$n"
    done
    for n in 5 6 12; do
        printf '"COM%s"="%s/com%s"\n' "$n" "$stand_ins" "$n"
    done
} > "$ports.new"
wine regedit /S "$ports.new"
wineserver -k || true
wineserver -w
mv "$ports.new" "$ports"
