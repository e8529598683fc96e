#!/usr/bin/env bash
# epubcheck validates our EPUB: every example document is converted to EPUB
# and each book must pass with no error and no warning. A copy of one book with its content
# document damaged must fail, so that a check that passes whatever it reads
# cannot pass here.
#
# Usage: epubcheck_check.sh PFSCONV EXAMPLES_DIR
# Exit status 77 (skipped) when epubcheck is missing, unless
# PFS_REQUIRE_LIBREOFFICE=1 (CI's switch for the real consumers).
set -u
pfsconv=$(realpath "$1")
examples=$(realpath "$2")

source "$(dirname "${BASH_SOURCE[0]}")/consumers.sh"
have_epubcheck || consumer_missing epubcheck
jar=$epubcheck_jar

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

books=()
for f in "$examples"/*; do
  [[ -f $f ]] && "$pfsconv" -i "$f" >/dev/null 2>&1 || continue
  book=$work/$(basename "${f%.*}").epub
  if ! "$pfsconv" -q -t epub -o "$book" "$f"; then
    echo "FAIL pfsconv -t epub $f"
    exit 1
  fi
  books+=("$book")
done
if [[ ${#books[@]} -eq 0 ]]; then
  echo "FAIL no example document in $examples"
  exit 1
fi

# The damaged copy: an element left open in its first section.
mkdir -p "$work/damaged"
(cd "$work/damaged" && unzip -q "${books[0]}" &&
  sed -i 's|</p>|</q>|' OEBPS/sections/section0001.xhtml &&
  rm -f ../damaged.epub && zip -q -X0 ../damaged.epub mimetype && zip -q -Xr ../damaged.epub . -x mimetype)

# check BOOK: epubcheck's verdict, its messages in BOOK.log.
check() { java -jar "$jar" "$1" >"$1.log" 2>&1; }
export -f check
export jar
status=0
printf '%s\n' "${books[@]}" | xargs -P 4 -I{} bash -c 'check "$1" || touch "$1.failed"' _ {}
for book in "${books[@]}"; do
  if [[ -e $book.failed ]] || grep -q '^WARNING' "$book.log"; then
    echo "FAIL epubcheck finds errors or warnings in $(basename "$book"):"
    grep -E '^(ERROR|FATAL|WARNING)' "$book.log" | head -20
    status=1
  fi
done
if check "$work/damaged.epub"; then
  echo "FAIL epubcheck passes a damaged book"
  status=1
fi
[[ $status -eq 0 ]] && echo "epubcheck: ${#books[@]} books valid, without a warning"
exit $status
