#!/bin/sh
# Usage: wine.sh PREFIX up | down | run | exec PROGRAM [ARGS...]
# Runs the Windows test programs under Wine, in a prefix of the build tree's
# own: a 64-bit one when PREFIX ends in -win64, else a 32-bit one.
#   up    starts a persistent wineserver and warms the prefix once. Wine's helper
#         processes outlive the program that started them and keep its standard
#         streams open, so they are started here with none of a test's own.
#         Fails unless a 32-bit program really runs: with only the 64-bit half of
#         Wine installed, a 32-bit program exits 0 without having run.
#   run   runs PROGRAM and says on standard error when it fails
#   exec  runs PROGRAM in this process's place, its output and status its own
#   down  stops the wineserver and its helpers
set -eu
prefix=$1
action=$2
shift 2
arch=win32
case $prefix in *-win64) arch=win64 ;; esac
export WINEPREFIX="$prefix" WINEARCH=$arch WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
case $action in
  up)
    if ! command -v wine >/dev/null || ! command -v wineserver >/dev/null; then
      echo "wine is not installed (scripts/install-deps --cross)"
      exit 1
    fi
    mkdir -p "$prefix"
    # Already running after an interrupted run: the check below decides.
    wineserver -p </dev/null >/dev/null 2>&1 || true
    log="$prefix/warm-up.log"
    wine cmd /c echo "$arch-runs" </dev/null >"$log" 2>&1 || true
    if ! grep -q "$arch-runs" "$log"; then
      echo "$arch programs do not run under this Wine (wine32:i386 or wine64 missing?):"
      cat "$log"
      exit 1
    fi
    echo "wine: $arch prefix ready in $prefix"
    ;;
  exec)
    exec wine "$@"
    ;;
  down)
    wineserver -k 2>/dev/null || true
    echo "wine: server stopped"
    ;;
  run)
    status=0
    wine "$@" || status=$?
    if [ "$status" -ne 0 ]; then
      echo "wine.sh: $1 exited with status $status" >&2
    fi
    exit "$status"
    ;;
  *)
    echo "usage: wine.sh PREFIX up | down | run | exec PROGRAM [ARGS...]" >&2
    exit 2
    ;;
esac
