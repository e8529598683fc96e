#!/usr/bin/env bash
# Usage: check_layers.sh SOURCE_DIR: fails when a converter folder includes a
# folder above it, when the options reach librevenge, or when any source of
# the tree takes part in an include cycle.
set -u
cd "$1" || exit 1
failed=0

# The converter's folders, each with the folders it may include, bottom up.
declare -A allowed=(
  [identify]="identify"
  [host]="host identify"
  [model]="model host"
  [formats]="formats model host"
  [driver]="driver formats model host identify options.h pfsconv.h"
  [api]="api driver formats model host identify pfsconv.h"
)
for room in "${!allowed[@]}"; do
  for file in cli/"$room"/*.h cli/"$room"/*.cpp; do
    while read -r included; do
      top=${included%%/*}
      [[ $included == pfsfilter.h ]] && continue
      if [[ " ${allowed[$room]} " != *" $top "* ]]; then
        echo "FAIL $file includes $included, above $room/"
        failed=1
      fi
    done < <(sed -n 's/^#include "\(.*\)"/\1/p' "$file")
  done
done

# The options read the format table and the look, and nothing of the format
# writers.
for file in cli/options.h cli/options.cpp; do
  for included in $(sed -n 's/^#include "\(.*\)"/\1/p' "$file"); do
    if [[ $included != options.h && $included != formats/format_table.h &&
      $included != formats/look.h ]]; then
      echo "FAIL $file includes $included"
      failed=1
    fi
  done
done
if grep -q '#include "' cli/formats/format_table.h || grep -q librevenge cli/formats/format_table.h; then
  echo "FAIL cli/formats/format_table.h includes more than the standard library"
  failed=1
fi

# Include cycles, over every source: a depth-first walk that meets a file
# still on its path has found one. Quoted includes resolve from the file's
# folder, the tree's root, include/ and cli/.
declare -A state=()  # 1 on the path, 2 done
declare -A edges=()
resolve() {
  local from=$1 name=$2 dir
  for dir in "$(dirname "$from")" . include cli; do
    if [[ -f $dir/$name ]]; then
      realpath --relative-to=. "$dir/$name"
      return
    fi
  done
}
sources=$(find include interface input open convert cli tests fuzz bench examples \
  -name '*.h' -o -name '*.cpp' -o -name '*.c')
for file in $sources; do
  list=""
  for name in $(sed -n 's/^#include "\(.*\)"/\1/p' "$file"); do
    target=$(resolve "$file" "$name")
    [[ -n $target ]] && list+="$target "
  done
  edges[$file]=$list
done
visit() {
  local file=$1 next
  state[$file]=1
  for next in ${edges[$file]:-}; do
    if [[ ${state[$next]:-0} == 1 ]]; then
      echo "FAIL include cycle through $file and $next"
      failed=1
    elif [[ ${state[$next]:-0} == 0 ]]; then
      visit "$next"
    fi
  done
  state[$file]=2
}
for file in $sources; do
  [[ ${state[$file]:-0} == 0 ]] && visit "$file"
done

[[ $failed -eq 0 ]] && echo "the converter's folders include downwards only; no include cycle"
exit $failed
