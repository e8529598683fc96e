#!/usr/bin/env bash
# Runs a check in LibreOffice, the script named by the first argument with
# the others (extension_check.py, import_check.py), when LibreOffice is
# installed. Exit status 77 (skipped) when it is not, unless
# PFS_REQUIRE_LIBREOFFICE=1, when its absence is a failure.
set -u
for program in soffice unopkg python3; do
  command -v "$program" >/dev/null 2>&1 && continue
  if [[ ${PFS_REQUIRE_LIBREOFFICE:-} == 1 ]]; then
    echo "FAIL $program is not installed and PFS_REQUIRE_LIBREOFFICE=1" \
      "(scripts/install-deps --libreoffice installs it)"
    exit 1
  fi
  echo "SKIP $program is not installed (set PFS_REQUIRE_LIBREOFFICE=1 to make this a failure)"
  exit 77
done
check=$1
shift
# Debian's Python, which has the uno module, whatever python3 comes first.
exec /usr/bin/python3 "$(dirname "$0")/$check" "$@"
