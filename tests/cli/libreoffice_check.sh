#!/usr/bin/env bash
# A real client reads our ODT and DOCX: every example document is converted to
# odt, fodt, docx and text, and scripts/check-odt-libreoffice has LibreOffice
# export the text of each package, which must equal ours. A copy whose expected text was
# changed by one word must make the check fail, so that a check that passes
# whatever it reads cannot pass here.
#
# Usage: libreoffice_check.sh PFSCONV EXAMPLES_DIR CHECK_SCRIPT
# Exit status 77 (skipped) when soffice is not installed, unless
# PFS_REQUIRE_LIBREOFFICE=1, when its absence is a failure.
set -u

pfsconv=$(realpath "$1")
examples=$(realpath "$2")
check=$(realpath "$3")

source "$(dirname "${BASH_SOURCE[0]}")/consumers.sh"
require_programs soffice

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

documents=()
for f in "$examples"/*; do
  [[ -f $f ]] && "$pfsconv" -i "$f" >/dev/null 2>&1 && documents+=("$f")
done
if [[ ${#documents[@]} -eq 0 ]]; then
  echo "FAIL no example document in $examples"
  exit 1
fi

status=0
packages=()
for doc in "${documents[@]}"; do
  base=$(basename "${doc%.*}")
  for format in odt fodt docx text; do
    extension=$format
    [[ $format == text ]] && extension=txt
    if ! "$pfsconv" -q -t "$format" -o "$work/$base.$extension" "$doc"; then
      echo "FAIL pfsconv -t $format $doc"
      status=1
    fi
  done
  packages+=("$work/$base.odt" "$work/$base.fodt" "$work/$base.docx")
done

# The wrong text: one word changed in the middle of the first document,
# away from its header and footer lines.
first=$(basename "${documents[0]%.*}")
lines=$(wc -l <"$work/$first.txt")
awk -v from=$((lines / 2)) 'NR >= from && !done && /[A-Za-z]/ { sub(/[A-Za-z]+/, "Changed"); done = 1 }
  { print }' "$work/$first.txt" >"$work/wrong.txt"
if cmp -s "$work/$first.txt" "$work/wrong.txt"; then
  echo "FAIL could not make a wrong text from $first.txt"
  status=1
fi

if ! "$check" "${packages[@]}"; then
  echo "FAIL LibreOffice's text differs from ours"
  status=1
fi

"$check" "$work/$first.odt=$work/wrong.txt" >"$work/negative.log" 2>&1
negative=$?
if [[ $negative -ne 1 ]] || ! grep -q "^-.*Changed" "$work/negative.log"; then
  echo "FAIL the check did not report the changed word (status $negative):"
  cat "$work/negative.log"
  status=1
fi

[[ $status -eq 0 ]] && echo "LibreOffice reads the text of ${#packages[@]} packages as ours"
exit $status
