#!/bin/sh
# Usage: check_format.sh SOURCE_DIR: fails when a C or C++ source differs from
# what the project's .clang-format makes of it. Skipped (77) without clang-format.
set -eu
cd "$1"
if ! command -v clang-format >/dev/null; then
  echo "clang-format not installed; skipped"
  exit 77
fi
files=$(find include interface input open convert cli tests fuzz bench examples \
  -name '*.cpp' -o -name '*.h' -o -name '*.c')
# shellcheck disable=SC2086
clang-format --dry-run --Werror $files
echo "every source is formatted"
