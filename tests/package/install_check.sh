#!/usr/bin/env bash
# Installs the build into a fresh prefix and builds a program outside the
# tree against it twice, through pkg-config and through find_package: a host
# of the filter, a client of libpfsconv and a program built on librevenge
# that reads through libpfsrvng. Each runs on an example document. With
# --installed PREFIX it checks files already there (the packages' contents)
# instead.
#
# Usage: install_check.sh {BUILD_DIR | --installed PREFIX} CONSUMER_DIR EXAMPLE C_COMPILER
#          [C_FLAGS [LIBRARIES]]
# LIBRARIES: those installed, "pfsfilter pfsconv" unless told. $CXX (c++
# unless set) builds the librevenge program.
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
libraries=${6:-pfsfilter pfsconv}
cxx=${CXX:-c++}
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
for library in $libraries; do
  soname=$(objdump -p "$libdir/lib$library.so" | awk '$1 == "SONAME" {print $2}')
  [[ $soname == lib$library.so.1 ]] || fail "lib$library.so has the soname '$soname'"
done

# The type name, then the letter's salutation, from the filter's calls.
check_run() {
  local how=$1 program=$2 out
  out=$(env -u LD_LIBRARY_PATH LD_LIBRARY_PATH="$libdir" "$program" "$example" 2>&1)
  [[ $(head -n1 <<<"$out") == "PFS: WRITE A" ]] || fail "$how: the program printed: $(head -n3 <<<"$out")"
  grep -qx "Dear Mrs. Millar," <<<"$out" || fail "$how: the text is not in the output"
}

# The packages' files are unpacked, not installed: the linker is told where
# libpfsconv's own dependency lies, as the system's paths would on a machine.
flags="$flags -Wl,-rpath-link,$libdir"
export PKG_CONFIG_PATH=$libdir/pkgconfig
# The librevenge program takes librevenge's generators and streams besides.
for row in filter_text:pfsfilter:c convert_text:pfsconv:c \
  "import_text:pfsrvng:cpp:librevenge-generators-0.0 librevenge-stream-0.0"; do
  IFS=: read -r program module language others <<<"$row"
  [[ " $libraries " == *" $module "* ]] || continue
  compiler=$cc
  [[ $language == cpp ]] && compiler=$cxx
  # shellcheck disable=SC2046,SC2086
  if $compiler $flags -Wall -Wextra -Werror -o "$work/$program" "$consumer/$program.$language" \
    $(pkg-config --cflags --libs "$module" $others) 2>"$work/cc.log"; then
    check_run "pkg-config $module" "$work/$program"
  else
    cat "$work/cc.log"
    fail "$compiler with pkg-config --cflags --libs $module"
  fi
done

if cmake -S "$consumer" -B "$work/consumer" -G Ninja -DCMAKE_C_COMPILER="$cc" \
  -DCMAKE_CXX_COMPILER="$cxx" -DCMAKE_C_FLAGS="$flags" -DCMAKE_CXX_FLAGS="$flags" \
  -DCMAKE_EXE_LINKER_FLAGS="$flags" -DCMAKE_PREFIX_PATH="$prefix" \
  >"$work/cmake.log" 2>&1 && cmake --build "$work/consumer" >>"$work/cmake.log" 2>&1; then
  check_run "find_package pfsfilter::pfsfilter" "$work/consumer/filter_text"
  if [[ " $libraries " == *" pfsconv "* ]]; then
    check_run "find_package pfsfilter::pfsconv" "$work/consumer/convert_text"
  fi
  if [[ " $libraries " == *" pfsrvng "* ]]; then
    check_run "find_package pfsfilter::pfsrvng" "$work/consumer/import_text"
  fi
else
  cat "$work/cmake.log"
  fail "find_package(pfsfilter) in an outside project"
fi
[[ $status -eq 0 ]] && echo "installed: programs build against the library with pkg-config and find_package"
exit $status
