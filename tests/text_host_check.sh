#!/usr/bin/env bash
# Usage: text_host_check.sh EXAMPLES_DIR COMMAND_A... -- COMMAND_B...
# Runs two text-host commands (the document's name is appended to each) over
# every example document and over damaged copies of them, cut short or with
# bytes overwritten, and fails unless both give the same exit status and byte
# for byte the same text. So that two commands which print nothing cannot
# agree, every intact example must give some text, and command B must say on
# standard error that it stopped and resumed in it.
set -euo pipefail
examples=$(cd "$1" && pwd)
shift
a=()
while [[ $# -gt 0 && $1 != -- ]]; do a+=("$1"); shift; done
[[ $# -gt 1 ]] || { echo "usage: text_host_check.sh EXAMPLES_DIR COMMAND_A... -- COMMAND_B..." >&2; exit 2; }
shift
b=("$@")

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
cd "$scratch"
intact=()
for f in "$examples"/*.pfs; do
  name=$(basename "$f")
  cp "$f" "$name"
  intact+=("$name")
  size=$(wc -c <"$f")
  for cut in 0 100 700 1100 $((size / 2)) $((size - 1)); do
    head -c "$cut" "$f" >"$name.cut-$cut"
  done
  k=0
  for byte in 000 015 016 033 200 377 014 052; do
    k=$((k + 1))
    cp "$f" "$name.byte-$k"
    printf "\\$byte" | dd of="$name.byte-$k" bs=1 seek=$((size * k / 9)) conv=notrunc 2>/dev/null
  done
  for at in 512 1024 2040; do
    cp "$f" "$name.run-$at"
    head -c 16 /dev/zero | tr '\0' '\377' | dd of="$name.run-$at" bs=1 seek="$at" conv=notrunc 2>/dev/null
  done
done

failed=0
count=0
for doc in *.pfs*; do
  count=$((count + 1))
  status_a=0
  "${a[@]}" "$doc" >"$scratch/.a" 2>/dev/null || status_a=$?
  status_b=0
  "${b[@]}" "$doc" >"$scratch/.b" 2>"$scratch/.b-notes" || status_b=$?
  if [[ $status_a -ne $status_b ]] || ! cmp -s "$scratch/.a" "$scratch/.b"; then
    echo "$doc: exit $status_a and $status_b, outputs differ:"
    diff <(od -c "$scratch/.a") <(od -c "$scratch/.b") | head -10 || true
    failed=$((failed + 1))
  fi
  for name in "${intact[@]}"; do
    [[ $doc == "$name" ]] || continue
    if [[ $status_b -ne 0 || ! -s $scratch/.b ]] || ! grep -q "stopped and resumed" "$scratch/.b-notes"; then
      echo "$doc: an intact example must convert, stopping and resuming once (exit $status_b)"
      cat "$scratch/.b-notes"
      failed=$((failed + 1))
    fi
  done
done
if [[ $failed -ne 0 ]]; then
  echo "$failed of $count documents failed"
  exit 1
fi
echo "text host: $count documents, the same text from both commands"
