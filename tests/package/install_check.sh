#!/usr/bin/env bash
# Installs the build into a fresh prefix and builds a program outside the
# tree against it twice, through pkg-config and through find_package; each
# build runs on an example document. With --installed PREFIX it checks files
# already there (the packages' contents) instead.
#
# Usage: install_check.sh {BUILD_DIR | --installed PREFIX} CONSUMER_DIR EXAMPLE C_COMPILER [C_FLAGS]
set -u
installed=""
if [[ $1 == --installed ]]; then
  installed=$2
  shift
fi
build=$1
consumer=$2
example=$3
cc=$4
flags=${5:-}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
prefix=${installed:-$work/prefix}
status=0
fail() {
  echo "FAIL $*"
  status=1
}

if [[ -z $installed ]] && ! cmake --install "$build" --prefix "$prefix" >"$work/install.log" 2>&1; then
  cat "$work/install.log"
  fail "cmake --install"
  exit 1
fi
libdir=$(dirname "$(find "$prefix" -name pfsfilter.pc -print -quit)")/..
soname=$(objdump -p "$libdir/libpfsfilter.so" | awk '$1 == "SONAME" {print $2}')
[[ $soname == libpfsfilter.so.1 ]] || fail "the library's soname is '$soname'"

# The type name, then the letter's salutation, from the filter's calls.
check_run() {
  local how=$1 program=$2 out
  out=$(env -u LD_LIBRARY_PATH LD_LIBRARY_PATH="$libdir" "$program" "$example" 2>&1)
  [[ $(head -n1 <<<"$out") == "PFS: WRITE A" ]] || fail "$how: the program printed: $(head -n3 <<<"$out")"
  grep -qx "Dear Mrs. Millar," <<<"$out" || fail "$how: the text is not in the output"
}

export PKG_CONFIG_PATH=$libdir/pkgconfig
# shellcheck disable=SC2046,SC2086
if $cc $flags -Wall -Wextra -Werror -o "$work/by-pkg-config" "$consumer/filter_text.c" \
  $(pkg-config --cflags --libs pfsfilter) 2>"$work/cc.log"; then
  check_run pkg-config "$work/by-pkg-config"
else
  cat "$work/cc.log"
  fail "cc with pkg-config --cflags --libs pfsfilter"
fi

if cmake -S "$consumer" -B "$work/consumer" -G Ninja -DCMAKE_C_COMPILER="$cc" \
  -DCMAKE_C_FLAGS="$flags" -DCMAKE_EXE_LINKER_FLAGS="$flags" -DCMAKE_PREFIX_PATH="$prefix" \
  >"$work/cmake.log" 2>&1 && cmake --build "$work/consumer" >>"$work/cmake.log" 2>&1; then
  check_run find_package "$work/consumer/filter_text"
else
  cat "$work/cmake.log"
  fail "find_package(pfsfilter) in an outside project"
fi
[[ $status -eq 0 ]] && echo "installed: programs build against the library with pkg-config and find_package"
exit $status
