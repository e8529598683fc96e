#!/bin/sh
# Usage: wine_check.sh WINE_SH
# wine.sh against stand-ins for Wine: "up" must refuse a Wine under which a
# 32-bit program exits 0 without having run (as with only Wine's 64-bit half
# installed), and "run" must hand on a program's failure and name it.
set -u
fake=$(mktemp -d)
trap 'rm -rf "$fake"' EXIT
printf '#!/bin/sh\nexit 0\n' >"$fake/wineserver"
printf '#!/bin/sh\nexit 0\n' >"$fake/wine"
chmod +x "$fake/wine" "$fake/wineserver"
if PATH="$fake:$PATH" "$1" "$fake/prefix" up >"$fake/up.log" 2>&1; then
  echo "wine.sh up accepted a Wine that runs nothing:"
  cat "$fake/up.log"
  exit 1
fi
printf '#!/bin/sh\nexit 3\n' >"$fake/wine"
PATH="$fake:$PATH" "$1" "$fake/prefix" run program.exe 2>"$fake/run.log"
status=$?
if [ "$status" -ne 3 ] || ! grep -q "program.exe exited with status 3" "$fake/run.log"; then
  echo "wine.sh run gave status $status for a program that failed with 3:"
  cat "$fake/run.log"
  exit 1
fi
echo "wine.sh: refuses a Wine that runs nothing, passes failures on"
