#!/bin/sh
# Usage: check_exports.sh LIBRARY [OBJDUMP]
# Fails unless exactly the twenty Vw entry points are exported. With OBJDUMP,
# LIBRARY is the Windows DLL: its export table is read with objdump -p, and it
# must import nothing but the system's KERNEL32 and C runtime.
set -eu
expected="VwAllocProc VwDoSpecial VwFreeProc VwGetData VwGetInfo VwGetRtns VwGetSectionData
VwLocalDown VwLocalUp VwSetData VwSetSectionData VwSetSoRtn VwSetUser VwStreamClose VwStreamOpen
VwStreamRead VwStreamReadRecord VwStreamSection VwStreamSeek VwStreamTell"
want=$(printf '%s\n' $expected | sort)
if [ $# -ge 2 ]; then
  table=$("$2" -p "$1")
  # The name table lists one "[ n] Name" line per export, undecorated for cdecl.
  got=$(printf '%s\n' "$table" |
    awk '/^\[Ordinal\/Name Pointer\] Table/ {on = 1; next} on && NF == 0 {on = 0} on {print $NF}' |
    sort)
  imports=$(printf '%s\n' "$table" | awk '/DLL Name:/ {print toupper($NF)}' | sort -u)
  if [ "$imports" != "$(printf 'KERNEL32.DLL\nMSVCRT.DLL')" ]; then
    printf 'the DLL imports more or other than KERNEL32 and the C runtime:\n%s\n' "$imports"
    exit 1
  fi
else
  # Every defined dynamic symbol counts, whatever its type (unique, indirect and
  # absolute symbols leave the library as surely as functions do).
  got=$(nm -D --defined-only "$1" | awk 'NF >= 2 {print $NF}' | sed 's/@.*//' | sort)
fi
if [ "$want" != "$got" ]; then
  echo "exported symbols differ from the twenty entry points:"
  printf 'expected:\n%s\n\ngot:\n%s\n' "$want" "$got"
  exit 1
fi
echo "exports: the twenty entry points and nothing else"
