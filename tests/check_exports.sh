#!/bin/sh
# Usage: check_exports.sh LIBRARY: fails unless exactly the twenty Vw entry points are exported.
set -eu
expected="VwAllocProc VwDoSpecial VwFreeProc VwGetData VwGetInfo VwGetRtns VwGetSectionData
VwLocalDown VwLocalUp VwSetData VwSetSectionData VwSetSoRtn VwSetUser VwStreamClose VwStreamOpen
VwStreamRead VwStreamReadRecord VwStreamSection VwStreamSeek VwStreamTell"
want=$(printf '%s\n' $expected | sort)
# Every defined dynamic symbol counts, whatever its type (unique, indirect and
# absolute symbols leave the library as surely as functions do).
got=$(nm -D --defined-only "$1" | awk 'NF >= 2 {print $NF}' | sed 's/@.*//' | sort)
if [ "$want" != "$got" ]; then
  echo "exported symbols differ from the twenty entry points:"
  printf 'expected:\n%s\n\ngot:\n%s\n' "$want" "$got"
  exit 1
fi
echo "exports: the twenty entry points and nothing else"
