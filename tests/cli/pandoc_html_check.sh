#!/usr/bin/env bash
# pandoc reads our HTML as the text it is: a document with a header, a footer
# and a page break is converted to HTML, and pandoc's reading of it must hold
# no table (the page is plain paragraphs) and give the header, every line of
# the body in order and the footer as plain text. The same text in a table
# must fail the check, so that it cannot pass whatever it reads.
#
# Usage: pandoc_html_check.sh PFSCONV
# Exit status 77 (skipped) when pandoc is missing, unless
# PFS_REQUIRE_LIBREOFFICE=1 (CI's switch for the real consumers).
set -u
pfsconv=$(realpath "$1")

source "$(dirname "${BASH_SOURCE[0]}")/consumers.sh"
require_programs pandoc

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Eight lines, a new page before the fifth.
python3 "$(dirname "$0")/print_fixtures.py" paged "$work/doc.pfs" 8 4

# check HTML: no table, and the text in order.
check() {
  local native plain want
  native=$(pandoc -f html -t native "$1") || return 1
  if grep -q 'Table' <<<"$native"; then
    echo "pandoc reads a table"
    return 1
  fi
  plain=$(pandoc -f html -t plain "$1" | grep -v '^[[:space:]]*$') || return 1
  want=$(printf '%s\n' "Running header" "Line "{0..7}" of the body." "Running footer")
  if [[ $plain != "$want" ]]; then
    echo "pandoc's text is:"
    printf '%s\n' "$plain"
    return 1
  fi
}

if ! "$pfsconv" -q -t html -o "$work/doc.html" "$work/doc.pfs"; then
  echo "FAIL pfsconv -t html"
  exit 1
fi
status=0
if ! check "$work/doc.html"; then
  echo "FAIL pandoc does not read the HTML as plain paragraphs"
  status=1
fi
sed -e 's|<main>|<table><tr><td><main>|; s|</main>|</main></td></tr></table>|' \
  "$work/doc.html" >"$work/table.html"
if check "$work/table.html" >/dev/null; then
  echo "FAIL the check passes a page in a table"
  status=1
fi
[[ $status -eq 0 ]] && echo "pandoc: plain paragraphs, header, body and footer in order"
exit $status
