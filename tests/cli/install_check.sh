#!/usr/bin/env bash
# An installation into a fresh prefix (through DESTDIR, as packagers do):
# pfsconv and its aliases run from there, finding the filter installed
# beside them, and each alias has the man page under its own name. The
# program is a client of libpfsconv: it needs libpfsconv.so.1 and loads the
# installed one, and none of the writers' libraries.
#
# Usage: install_check.sh BUILD_DIR EXAMPLE_DOCUMENT ALIASES
# ALIASES: the programs beside pfsconv that the build makes ("pfs2text ...").
set -u
build=$1
example=$2
aliases=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

if ! DESTDIR=$work cmake --install "$build" --prefix /opt/pfs >"$work/install.log" 2>&1; then
  echo "FAIL cmake --install:"
  cat "$work/install.log"
  exit 1
fi
status=0
prefix=$work/opt/pfs
expected=$("$build/cli/pfsconv" -t html "$example")
for name in pfsconv $aliases; do
  if [[ ! -e $prefix/share/man/man1/$name.1 ]]; then
    echo "FAIL no man page for $name"
    status=1
  fi
  # Nothing of the build tree on the library path.
  if ! env -u LD_LIBRARY_PATH "$prefix/bin/$name" --version >"$work/out" 2>&1; then
    echo "FAIL installed $name does not run:"
    cat "$work/out"
    status=1
  fi
done
if [[ $(env -u LD_LIBRARY_PATH "$prefix/bin/pfs2html" "$example") != "$expected" ]]; then
  echo "FAIL installed pfs2html converts differently from the built pfsconv"
  status=1
fi
program=$prefix/bin/pfsconv
if ! readelf -d "$program" | grep -q 'NEEDED.*\[libpfsconv\.so\.1\]'; then
  echo "FAIL installed pfsconv does not link libpfsconv.so.1"
  status=1
fi
# The writers' libraries are libpfsconv's alone: the program needs the two
# libraries of its own, nettle for the report's digests, The Sleuth Kit and
# libarchive for disk images and archives, and the C and C++ runtime (with
# the sanitizers' in such a build).
runtime='libpfsconv|libpfsfilter|libnettle|libtsk|libarchive|libstdc\+\+|libm|libgcc_s|libc|libasan|libubsan'
extra=$(readelf -d "$program" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p' |
  grep -Ev "^($runtime)\.so(\.[0-9]+)*$")
if [[ -n $extra ]]; then
  echo "FAIL installed pfsconv needs more than libpfsconv, the filter and the runtime: ${extra//$'\n'/ }"
  status=1
fi
# Every writer is libpfsconv's own: libodfgen serves only the tests and the
# benchmark, libepubgen nothing, and librevenge only the importer, which
# takes no more of it than its interfaces (the generators and streams are
# its users' choice).
if readelf -d "$prefix"/lib*/libpfsconv.so.1 | grep -q 'NEEDED.*\[lib\(odfgen\|epubgen\|revenge\)'; then
  echo "FAIL installed libpfsconv needs libodfgen, libepubgen or librevenge"
  status=1
fi
importer=$(readelf -d "$prefix"/lib*/libpfsrvng.so.1 2>/dev/null | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p')
if ! grep -qx 'librevenge-0\.0\.so\.0' <<<"$importer" ||
  grep -Eq '^lib(revenge-(generators|stream)|odfgen|epubgen|pfsconv)' <<<"$importer"; then
  echo "FAIL installed libpfsrvng needs: ${importer//$'\n'/ }"
  status=1
fi
loaded=$(env -u LD_LIBRARY_PATH ldd "$program" | sed -n 's/^\s*libpfsconv\.so\.1 => \(\S*\).*/\1/p')
if [[ $(realpath -m "$loaded") != "$(realpath -m "$prefix"/lib*/libpfsconv.so.1)" ]]; then
  echo "FAIL installed pfsconv loads libpfsconv.so.1 from '$loaded', not from its prefix"
  status=1
fi
[[ $status -eq 0 ]] && echo "installed pfsconv and its aliases run, over the installed libpfsconv"
exit $status
