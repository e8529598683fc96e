#!/usr/bin/env bash
# Usage: code_page_check.sh GOLDEN DUMP [EMULATOR...]: the code page tables
# of this build (code_page_dump, under the emulator for Windows) against the
# Linux build's, kept in GOLDEN, for every single-byte code page both know.
# With --regen before GOLDEN the table is written instead.
set -u
regen=0
if [[ $1 == --regen ]]; then
  regen=1
  shift
fi
golden=$1
dump=("${@:3}" "$2")
pages=(CP437 CP737 CP775 CP850 CP852 CP855 CP857 CP860 CP861 CP862 CP863 CP864 CP865 CP866
  CP869 CP874 CP1250 CP1251 CP1252 CP1253 CP1254 CP1255 CP1256 CP1257 CP1258
  ISO-8859-1 ISO-8859-2 ISO-8859-3 ISO-8859-4 ISO-8859-5 ISO-8859-6 ISO-8859-7 ISO-8859-8
  ISO-8859-9 ISO-8859-10 ISO-8859-11 ISO-8859-13 ISO-8859-14 ISO-8859-15 ISO-8859-16 KOI8-R
  KOI8-U)
if ! table=$("${dump[@]}" "${pages[@]}" | tr -d '\r'); then
  echo "code_page_dump failed"
  exit 1
fi
if [[ $regen -eq 1 ]]; then
  printf '%s\n' "$table" >"$golden"
  exit 0
fi
compared=0
differing=0
unknown=()
for page in "${pages[@]}"; do
  ours=$(grep "^$page " <<<"$table")
  theirs=$(grep "^$page " "$golden")
  if [[ $ours == "$page unknown" || $theirs == "$page unknown" || -z $theirs ]]; then
    unknown+=("$page")
    continue
  fi
  compared=$((compared + 1))
  if [[ $ours != "$theirs" ]]; then
    differing=$((differing + 1))
    echo "FAIL $page: byte, Linux, this build"
    paste <(tr ' ' '\n' <<<"$theirs") <(tr ' ' '\n' <<<"$ours") | tail -n +2 |
      awk '$1 != $2 {printf "  %02X %s %s\n", NR - 1, $1, $2}' | head -20
  fi
done
[[ ${#unknown[@]} -gt 0 ]] && echo "not known to both: ${unknown[*]}"
echo "code pages: $compared compared, $differing differing"
[[ $compared -gt 0 && $differing -eq 0 ]]
