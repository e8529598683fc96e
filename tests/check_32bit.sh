#!/bin/sh
# Usage: check_32bit.sh SOURCE_DIR CXX CC
# Builds the filter as a 32-bit library, where the record must be exactly 652
# bytes with the routine slots at 380 (the build fails otherwise), and runs the
# C host against it. Skipped (77) when the compiler cannot target 32 bits.
set -eu
src=$1
cxx=$2
cc=$3
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
if ! printf 'int main(void){return 0;}\n' > "$tmp/probe.c" ||
   ! "$cc" -m32 "$tmp/probe.c" -o "$tmp/probe" 2>/dev/null; then
  echo "no 32-bit toolchain; skipped"
  exit 77
fi
flags="-m32 -std=c++20 -O1 -fPIC -fvisibility=hidden -Wall -Wextra -Wpedantic -Werror -Wno-restrict"
for f in "$src"/interface/*.cpp "$src"/input/*.cpp "$src"/open/*.cpp "$src"/convert/*.cpp; do
  "$cxx" $flags -I"$src" -I"$src/include" -DPFS_BUILD_DATE='"Jan 30 1996"' \
    -DPFS_BUILD_TIME='"09:02:55"' -c "$f" -o "$tmp/$(basename "$f").o"
done
"$cxx" -m32 -shared -Wl,--version-script="$src/interface/exports.map" "$tmp"/*.o \
  -o "$tmp/libpfsfilter.so" -ldl
"$cc" -m32 -std=c11 -Wall -Wextra -Wpedantic -Werror -I"$src/include" \
  "$src/tests/c_host_test.c" -L"$tmp" -lpfsfilter -Wl,-rpath,"$tmp" -o "$tmp/c_host"
"$tmp/c_host"
echo "32-bit build: record layout holds, C host ran"
