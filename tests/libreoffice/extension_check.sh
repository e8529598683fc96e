#!/usr/bin/env bash
# Runs extension_check.py (its arguments are this script's) when LibreOffice
# is installed. Exit status 77 (skipped) when it is not, unless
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
exec python3 "$(dirname "$0")/extension_check.py" "$@"
