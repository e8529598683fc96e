#!/usr/bin/env bash
# Installs the Python package as the README says, in a fresh venv of
# Debian's Python with no network (`pip install python/`, from a copy of the
# tree), then runs its tests with pytest against the built libraries.
#
# Usage: run_pytest.sh SOURCE_DIR LIBPFSCONV LIBPFSFILTER PFSCONV EXAMPLES_DIR MAKE_BENCH_DOCUMENT
set -euo pipefail
source_dir=$1
absolute() { realpath "$1"; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# Debian's Python, whatever else is first on PATH.
python=/usr/bin/python3
mkdir "$work/tree"
cp -r "$source_dir/python" "$work/tree/python"
"$python" -m venv "$work/venv"
# No index: a package fetched from the network fails the test.
if ! (cd "$work/tree" && PIP_NO_INDEX=1 "$work/venv/bin/pip" install python/) >"$work/pip.log" 2>&1; then
  cat "$work/pip.log"
  echo "FAIL pip install python/ in a fresh venv"
  exit 1
fi
site=$("$work/venv/bin/python" -c 'import sysconfig; print(sysconfig.get_path("purelib"))')

# The type hints, complete and consistent, as a type checker reads them from
# the installed package (py.typed).
if ! "$python" -m mypy --strict --cache-dir "$work/mypy" "$site/pfsfilter" >"$work/mypy.log" 2>&1; then
  cat "$work/mypy.log"
  echo "FAIL mypy --strict on the installed package"
  exit 1
fi

# The venv's copy first on the path, ahead of any installed one; pytest and
# Dask are the system's, and the Dask batch must not skip. A fixed date in
# the EPUB, so that two conversions made a second apart agree. pfsconv's
# defaults are the user's, not the tests': PFSCONV_OPTIONS set and empty
# gives none, so that pfsconv converts as the package does.
SOURCE_DATE_EPOCH=946684800 PYTHONPATH=$site PFSCONV_LIBRARY=$(absolute "$2") PFSFILTER_LIBRARY=$(absolute "$3") \
  PFSCONV=$(absolute "$4") PFS_EXAMPLES_DIR=$(absolute "$5") PFS_PACKAGE_DIR=$site/pfsfilter \
  PFS_LIBRARIES=$(absolute "$2"):$(absolute "$3") \
  PFS_BENCH_DOCUMENT=$(absolute "$6") PFS_REQUIRE_DASK=1 \
  PFSCONV_HEADER=$(absolute "$source_dir/include/pfsconv.h") \
  PFSCONV_OPTIONS= \
  "$python" -m pytest --rootdir "$work" -q -p no:cacheprovider "$work/tree/python/tests"
