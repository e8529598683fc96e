#!/usr/bin/env bash
# Usage: check_layers.sh SOURCE_DIR: fails when a converter folder includes a
# folder above it, when the command line reaches the writers, or when any
# source of the tree takes part in an include cycle.
set -u
cd "$1" || exit 1
failed=0

# The converter's folders, each with the folders it may include, bottom up.
declare -A allowed=(
  [platform]="platform"
  [identify]="identify platform"
  [host]="host identify platform"
  [base]="base host identify platform"
  [model]="model base host identify platform"
  [formats]="formats model base host identify platform"
  [containers]="containers host identify platform"
  [rvng]="rvng model host identify platform libpfsrvng"
  [driver]="driver containers base host identify platform options.h pfsconv.h"
  [api]="api formats model base host identify platform pfsconv.h"
)
for room in "${!allowed[@]}"; do
  for file in cli/"$room"/*.h cli/"$room"/*.cpp cli/"$room"/*/*.cpp; do
    [[ -e $file ]] || continue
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

# The operating system's own headers are included in platform/ alone.
while read -r hit; do
  echo "FAIL $hit: the system's calls belong in cli/platform/"
  failed=1
done < <(grep -rnE '^#include <(unistd|fcntl|poll|signal|iconv|windows|io|dirent)\.h>|^#include <(sys|nettle)/' \
  --include='*.cpp' --include='*.h' cli | grep -v '^cli/platform/')

# The command line (the options, main and the driver) reads the format
# names and the look from base/, and nothing of the document model or the
# format writers, which it reaches through libpfsconv alone.
for file in cli/options.h cli/options.cpp cli/defaults.h cli/defaults.cpp cli/main.cpp cli/driver/*.h cli/driver/*.cpp; do
  for included in $(sed -n 's/^#include "\(.*\)"/\1/p' "$file"); do
    if [[ $included == model/* || $included == formats/* ]]; then
      echo "FAIL $file includes $included"
      failed=1
    fi
  done
done
for file in cli/base/format_names.h cli/base/format_names.cpp; do
  for included in $(sed -n 's/^#include "\(.*\)"/\1/p' "$file"); do
    if [[ $included != base/format_names.h ]]; then
      echo "FAIL $file includes $included: the format names stand on the standard library"
      failed=1
    fi
  done
done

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
