#!/usr/bin/env bash
# Installs the Python package from a copy of python/ with pip (no network,
# the build back end of the system's setuptools) into a scratch folder, then
# runs its tests with pytest against the built libraries.
#
# Usage: run_pytest.sh SOURCE_DIR LIBPFSCONV LIBPFSFILTER PFSCONV EXAMPLES_DIR
set -euo pipefail
source_dir=$1
absolute() { realpath "$1"; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# Debian's Python, whatever else is first on PATH.
python=/usr/bin/python3
cp -r "$source_dir/python" "$work/src"
if ! "$python" -m pip install --quiet --no-index --no-build-isolation --target "$work/site" \
  "$work/src" >"$work/pip.log" 2>&1; then
  cat "$work/pip.log"
  echo "FAIL pip install ."
  exit 1
fi

# A fixed date in the EPUB, so that two conversions made a second apart agree.
SOURCE_DATE_EPOCH=946684800 PYTHONPATH=$work/site PFSCONV_LIBRARY=$(absolute "$2") PFSFILTER_LIBRARY=$(absolute "$3") \
  PFSCONV=$(absolute "$4") PFS_EXAMPLES_DIR=$(absolute "$5") \
  "$python" -m pytest --rootdir "$work" -q -p no:cacheprovider "$work/src/tests"
