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
#   exec  runs PROGRAM as if in this process's place, its output and status its own
#   down  stops the wineserver and its helpers
# Under load Wine's launcher now and then fails to start a program: it prints
# "Application could not be started, ..." on standard output and exits 1
# before the program has run or read a byte. run and exec start it again then
# (three tries), and note each such start in PREFIX/launch-retries.log.
set -eu
prefix=$1
action=$2
shift 2
arch=win32
case $prefix in *-win64) arch=win64 ;; esac
export WINEPREFIX="$prefix" WINEARCH=$arch WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
# launch PROGRAM [ARGS...]: Wine runs the program, tried again when its
# launcher failed. Standard output goes to the caller's file or pipe through
# a file of our own, so that a launcher's message never reaches it; the
# program still sees a regular file there. A terminal, /dev/null or a closed
# output is handed over as it is, with no retry. A stop (TERM, INT, HUP)
# reaches the program, as it would with no script between.
launch() {
  if [ ! -f /proc/self/fd/1 ] && [ ! -p /proc/self/fd/1 ]; then
    exec wine "$@"
  fi
  out=$(mktemp "$prefix/launch-out.XXXXXX")
  child=
  trap 'rm -f "$out"' EXIT
  trap '[ -n "$child" ] && kill -TERM "$child" 2>/dev/null' TERM INT HUP
  try=1
  # A program started in the background gets /dev/null as its input unless
  # given another: the caller's input, kept on descriptor 3.
  exec 3<&0
  while :; do
    wine "$@" <&3 3<&- >"$out" &
    child=$!
    status=0
    # A trapped signal ends wait early: wait again until the program is gone.
    while :; do
      wait "$child" && status=0 || status=$?
      kill -0 "$child" 2>/dev/null || break
    done
    child=
    if [ "$status" -eq 1 ] && [ "$try" -lt 3 ] &&
      head -c 60 "$out" | grep -q '^Application could not be started'; then
      { echo "$(date -u +%FT%TZ) try $try of $1: $(tr -d '\r' <"$out" | tr '\n' ' ')"; } \
        >>"$prefix/launch-retries.log"
      try=$((try + 1))
      continue
    fi
    break
  done
  cat "$out"
  exit "$status"
}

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
    for try in 1 2 3; do
      wine cmd /c echo "$arch-runs" </dev/null >"$log" 2>&1 || true
      grep -q '^Application could not be started' "$log" || break
    done
    if ! grep -q "$arch-runs" "$log"; then
      echo "$arch programs do not run under this Wine (wine32:i386 or wine64 missing?):"
      cat "$log"
      exit 1
    fi
    echo "wine: $arch prefix ready in $prefix"
    ;;
  exec)
    launch "$@"
    ;;
  down)
    if [ -s "$prefix/launch-retries.log" ]; then
      echo "wine: the launcher failed to start a program $(wc -l <"$prefix/launch-retries.log") time(s); each was tried again:"
      cat "$prefix/launch-retries.log"
      rm -f "$prefix/launch-retries.log"
    fi
    wineserver -k 2>/dev/null || true
    echo "wine: server stopped"
    ;;
  run)
    status=0
    (launch "$@") || status=$?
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
