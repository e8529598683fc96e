#!/usr/bin/env bash
# The converter where the system holds back: a scratch folder too small for
# the spool (a real tmpfs of 64 KiB, mounted in a mount namespace of its
# own) and a limit on tasks that lets few threads or none start each give
# the output of an ordinary run; a reader of standard output that has gone
# ends the converter as it ends any filter, by SIGPIPE without a word, or
# where SIGPIPE is ignored, with the system's reason.
#
# Usage: fault_injection.sh PFSCONV EXAMPLES_DIR
set -u
export LC_ALL=C.UTF-8
pfsconv=$(realpath "$1")
examples=$(realpath "$2")
formats=$(bash "$(dirname "$0")/../../scripts/formats")

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1
passed=0
failed=0
skipped=0

# expect NAME COMMAND...: the command must succeed.
expect() {
  local name=$1
  shift
  if "$@"; then
    passed=$((passed + 1))
  else
    echo "FAIL $name"
    failed=$((failed + 1))
  fi
}

skip() {
  echo "SKIP $1"
  skipped=$((skipped + 1))
}

# A document of 300,000 empty lines, whose spool outgrows the folder.
{
  head -c 1025 "$examples/write-a.pfs"
  head -c 300000 /dev/zero | tr '\0' '\r'
  printf '\x0e'
} >lines.pfs
cp "$examples/write-a.pfs" "$examples/firstchoice-3.pfs" .

# in_tiny_scratch COMMAND...: runs the command with TMPDIR on a tmpfs of 64
# KiB (or $scratch_size), as root in a mount namespace, else as the user
# mapped to root in a user namespace of their own.
in_tiny_scratch() {
  local mount="mkdir -p tiny && mount -t tmpfs -o size=${scratch_size:-64k} tmpfs tiny &&"
  mount+=' TMPDIR=$PWD/tiny "$@"'
  if [[ $(id -u) == 0 ]]; then
    unshare --mount --propagation private bash -c "$mount" tiny "$@"
  else
    unshare --user --map-root-user --mount bash -c "$mount" tiny "$@"
  fi
}

if ! in_tiny_scratch bash -c '[[ $(df --output=size -k "$TMPDIR" | tail -n 1) -le 64 ]]' \
  2>"$work/unshare.err"; then
  skip "tiny scratch folder: no mount namespace here ($(head -n 1 "$work/unshare.err"))"
else
  for format in $formats; do
    for doc in lines.pfs write-a.pfs firstchoice-3.pfs; do
      name="$format of $doc with a full scratch folder"
      "$pfsconv" --max-size 0 -t "$format" -o "ordinary.$format" "$doc"
      in_tiny_scratch "$pfsconv" --max-size 0 -t "$format" -o "tiny.$format" "$doc" \
        2>"$work/tiny.err"
      status=$?
      expect "$name: status $status" [ $status -eq 0 ]
      expect "$name: no message" [ ! -s "$work/tiny.err" ]
      expect "$name: the ordinary run's output" cmp -s "ordinary.$format" "tiny.$format"
      rm -f "ordinary.$format" "tiny.$format"
    done
  done
  # Standard input is copied to the scratch folder, which then holds the
  # copy (240 KiB) but not the spool (its accented letters take two bytes
  # each): the second read is of the copy. The date is the copy's.
  {
    head -c 1025 "$examples/write-a.pfs"
    for i in $(seq 1 4000); do printf '%s\r' "$(head -c 60 /dev/zero | tr '\0' '\202')"; done
    printf '\x0e'
  } >accents.pfs
  undated() { sed 's/<dc:date>[^<]*<\/dc:date>//' "$1"; }
  "$pfsconv" -t fodt - <accents.pfs >ordinary.fodt
  scratch_size=300k in_tiny_scratch "$pfsconv" -t fodt - <accents.pfs >tiny.fodt 2>"$work/tiny.err"
  status=$?
  expect "fodt of standard input with a full scratch folder: status $status" [ $status -eq 0 ]
  expect "fodt of standard input with a full scratch folder: the ordinary run's output" \
    cmp -s <(undated ordinary.fodt) <(undated tiny.fodt)
  scratch_size=300k in_tiny_scratch bash -c 'head -c 250000 /dev/zero >"$TMPDIR/fill"'
  expect "the 300 KiB folder holds standard input's copy" [ $? -eq 0 ]

  # The spool did meet the full folder on the way.
  if command -v strace >/dev/null; then
    # The leak checker of a sanitizer build does not work under ptrace.
    ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0 in_tiny_scratch strace -f -qq -e trace=write -e status=failed -o "$work/strace" \
      "$pfsconv" -t odt -o tiny.odt lines.pfs
    expect "a write of the spool found the folder full" grep -q ENOSPC "$work/strace"
  else
    skip "the spool's failed write: no strace"
  fi
fi

# in_thread_limit N COMMAND...: runs the command under `ulimit -u N` as an
# unprivileged user (root's tasks are not limited: as root, as nobody), so
# that the process and its threads may be N tasks of the user's at most.
in_thread_limit() {
  local limit=$1
  shift
  # The leak checker of a sanitizer build needs a thread of its own at the end.
  local -x ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0
  if [[ $(id -u) == 0 ]]; then
    setpriv --reuid=65534 --regid=65534 --clear-groups \
      bash -c 'ulimit -u "$0" && exec "$@"' "$limit" "$@"
  else
    bash -c 'ulimit -u "$0" && exec "$@"' "$limit" "$@"
  fi
}

chmod 755 "$work"  # for nobody
mkdir -m 777 batch
cp lines.pfs write-a.pfs firstchoice-3.pfs batch/
cp lines.pfs batch/lines2.pfs
chmod 644 batch/*
if [[ $(id -u) == 0 ]] && ! command -v setpriv >/dev/null; then
  skip "thread limit: root, and no setpriv to become another user"
else
  "$pfsconv" --max-size 0 -j 8 -t odt -o "$work/batch/ordinary" batch/*.pfs 2>"$work/ordinary.err"
  # One task: no thread starts. Four: a few do, for the batch and the
  # packages' deflating.
  for limit in 1 4; do
    name="-j 8 under ulimit -u $limit"
    in_thread_limit $limit "$pfsconv" --max-size 0 -j 8 -t odt -o "$work/batch/limited$limit" \
      batch/*.pfs 2>"$work/limit.err"
    status=$?
    expect "$name: status $status" [ $status -eq 0 ]
    expect "$name: the ordinary run's messages" cmp -s "$work/ordinary.err" "$work/limit.err"
    expect "$name: the ordinary run's outputs" diff -r batch/ordinary "batch/limited$limit"
  done
  # The limit holds: under it Python cannot start a thread.
  in_thread_limit 1 python3 -c 'import threading; threading.Thread().start()' 2>/dev/null
  expect "ulimit -u 1 stops a thread" [ $? -ne 0 ]
fi

# Both outputs are larger than a pipe holds.
for format in text html; do
  "$pfsconv" --max-size 0 -t $format lines.pfs 2>"$work/pipe.err" | head -c 10 >/dev/null
  status=${PIPESTATUS[0]}
  expect "$format to a closed pipe: ended by SIGPIPE (status $status)" [ $status -eq 141 ]
  expect "$format to a closed pipe: no message" [ ! -s "$work/pipe.err" ]
  (
    trap '' PIPE
    "$pfsconv" --max-size 0 -t $format lines.pfs 2>"$work/pipe.err" | head -c 10 >/dev/null
    exit "${PIPESTATUS[0]}"
  )
  status=$?
  expect "$format to a closed pipe, SIGPIPE ignored: status $status" [ $status -eq 1 ]
  expect "$format to a closed pipe, SIGPIPE ignored: the reason" \
    grep -qx "pfsconv: lines.pfs: cannot write standard output: Broken pipe" "$work/pipe.err"
done

echo "$passed passed, $failed failed, $skipped skipped"
[[ $failed -eq 0 ]]
