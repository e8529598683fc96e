#!/usr/bin/env bash
# File names that are not UTF-8 (what old archives carry: Latin-1, CP437, a
# sequence cut short) never make a malformed output: each name is converted
# to every format and each output is read by what reads it. xmllint parses
# flat ODT and every XML member of ODT and EPUB, epubcheck validates the
# EPUB, pdfinfo reads the PDF, the HTML and the text formats must decode as UTF-8 strictly, and
# each title is the name as the converter makes text of it. The checks are
# shown to fail on an output with a stray byte first, so that a check that
# passes whatever it reads cannot pass here.
#
# Usage: file_names_check.sh PFSCONV EXAMPLE_DOCUMENT
# epubcheck's part is skipped when it is missing, unless
# PFS_REQUIRE_LIBREOFFICE=1 (CI's switch for the real consumers).
set -u
pfsconv=$(realpath "$1")
example=$(realpath "$2")

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0
fail() {
  echo "FAIL $*"
  failed=1
}

source "$(dirname "${BASH_SOURCE[0]}")/consumers.sh"
epubcheck=1
jar=$epubcheck_jar
have_epubcheck || consumer_missing epubcheck "the EPUB books' epubcheck" || epubcheck=0

# well_formed FILE: xmllint parses FILE (an XML file, or each XML member of
# a package) without an error.
well_formed() {
  local file=$1 members member
  case $file in
  *.odt | *.epub | *.docx)
    members=$work/members.$$
    rm -rf "$members" && mkdir "$members" && unzip -q "$file" -d "$members" || return 1
    while IFS= read -r -d '' member; do
      xmllint --noout "$member" 2>>"$work/xmllint.log" || return 1
    done < <(find "$members" -type f \( -name '*.xml' -o -name '*.xhtml' -o -name '*.opf' \
      -o -name '*.ncx' \) -print0)
    ;;
  *) xmllint --noout "$file" 2>>"$work/xmllint.log" ;;
  esac
}

# utf8 FILE: FILE decodes as UTF-8, strictly.
utf8() {
  python3 -c 'import sys; open(sys.argv[1], "rb").read().decode("utf-8")' "$1" 2>/dev/null
}

# The checks reject a stray byte.
printf '<?xml version="1.0" encoding="UTF-8"?>\n<t>r\xe9s</t>\n' >"$work/stray.xml"
well_formed "$work/stray.xml" && fail "xmllint takes XML with a byte that is not UTF-8"
utf8 "$work/stray.xml" && fail "the UTF-8 check takes a byte that is not UTF-8"

# Each name, the -e given (or none), and the title it makes: a name that is
# not UTF-8 is read in the code page given, else has U+FFFD where it is not.
# The names: a Latin-1 e acute; a byte no UTF-8 has; a sequence cut short; a
# CP437 box character (0xC4, a horizontal line); each with a word after it.
names=(
  $'\xe9s memo' '' $'\xef\xbf\xbds memo'
  $'\xe9s memo' ISO-8859-1 $'\xc3\xa9s memo'
  $'\xff memo' '' $'\xef\xbf\xbd memo'
  $'cut \xe2\x94 memo' '' $'cut \xef\xbf\xbd memo'
  $'\xc4\xc4 box' '' $'\xef\xbf\xbd\xef\xbf\xbd box'
  $'\xc4\xc4 box' CP437 $'\xe2\x94\x80\xe2\x94\x80 box'
  $'r\xc3\xa9sum\xc3\xa9' CP850 $'r\xc3\xa9sum\xc3\xa9'
)
mapfile -t formats < <(bash "$(dirname "$0")/../../scripts/formats")
books=()
rows=0
for ((i = 0; i < ${#names[@]}; i += 3)); do
  name=${names[i]} encoding=${names[i + 1]} title=${names[i + 2]}
  rows=$((rows + 1))
  dir=$work/row$rows
  mkdir -p "$dir"
  cp "$example" "$dir/$name.pfs"
  shown="row $rows ($(printf '%q' "$name")${encoding:+, -e $encoding})"
  for format in "${formats[@]}"; do
    args=(-q -t "$format" -o "$dir/out/")
    [[ -n $encoding ]] && args+=(-e "$encoding")
    out=$dir/out/$name.$format
    [[ $format == text ]] && out=$dir/out/$name.txt
    if ! "$pfsconv" "${args[@]}" "$dir/$name.pfs" || [[ ! -f $out ]]; then
      fail "$shown: pfsconv -t $format wrote no $(printf '%q' "$out")"
      continue
    fi
    case $format in
    odt | fodt | epub | docx)
      well_formed "$out" || fail "$shown: xmllint rejects the $format output:" \
        "$(tail -3 "$work/xmllint.log")"
      ;;
    pdf)
      pdfinfo "$out" >"$work/pdfinfo.log" 2>&1 || fail "$shown: pdfinfo rejects the PDF:" \
        "$(tail -3 "$work/pdfinfo.log")"
      ;;
    *) utf8 "$out" || fail "$shown: the $format output is not UTF-8" ;;
    esac
    case $format in
    odt) unzip -p "$out" meta.xml | grep -aq "<dc:title>$title</dc:title>" ;;
    fodt) grep -aq "<dc:title>$title</dc:title>" "$out" ;;
    epub) unzip -p "$out" OEBPS/content.opf | grep -aq "<dc:title>$title</dc:title>" ;;
    docx) unzip -p "$out" docProps/core.xml | grep -aq "<dc:title>$title</dc:title>" ;;
    html) grep -aq "<title>$title</title>" "$out" ;;
    raw) grep -aq "dc:title: $title," "$out" ;;
    pdf) grep -q "^Title: *$title\$" "$work/pdfinfo.log" ;;
    # Text and trace carry no name: each is the first row's.
    *) [[ $rows == 1 ]] && cp "$out" "$work/first.$format"
      cmp -s "$out" "$work/first.$format" ;;
    esac || fail "$shown: the $format output lacks the title $(printf '%q' "$title")" \
      "or differs from the first name's"
    # Java opens no file whose name is not UTF-8: the book goes by another.
    [[ $format == epub ]] && cp "$out" "$work/book$rows.epub" && books+=("$work/book$rows.epub")
  done
done

if [[ $epubcheck == 1 ]]; then
  for book in "${books[@]}"; do
    java -jar "$jar" "$book" >"$work/epubcheck.log" 2>&1 ||
      fail "epubcheck finds errors in $(basename "$book"):" \
        "$(grep -E '^(ERROR|FATAL)' "$work/epubcheck.log" | head -5)"
  done
fi
[[ $failed == 0 ]] && echo "file names: ${#formats[@]} formats of $rows names read well"
exit $failed
