#!/usr/bin/env bash
# A browser prints our HTML: a document of several pages with a header, a
# footer and a page break is converted to HTML and printed to PDF by headless
# Chromium, and every printed page must show the header first and the footer
# last. The same page without its print frame must fail the check, so that a
# check that passes whatever it reads cannot pass here. A document of 132
# columns must print on a page wide enough for it, and rows of box drawing
# must join without a gap.
#
# Usage: chromium_print_check.sh PFSCONV
# Exit status 77 (skipped) when chromium or pdftotext is missing, unless
# PFS_REQUIRE_LIBREOFFICE=1 (CI's switch for the real consumers), when their
# absence is a failure.
set -u
pfsconv=$(realpath "$1")
here=$(dirname "$(realpath "$0")")

source "$here/consumers.sh"
require_programs chromium pdftotext pdfinfo pdftoppm

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Layout 2, margins at columns 11 and 71: 120 short paragraphs with blank
# lines between them and a new-page command among them.
python3 - "$work/long.pfs" <<'PY'
import struct, sys
d = bytearray(1024)
struct.pack_into("<HH", d, 10, 11, 71)
for at, text in ((328, b"Running header"), (484, b"Running footer")):
    d[at] = len(text)
    d[at + 1:at + 1 + len(text)] = text
d[641:647] = b"WRD PC"
d[649] = ord("2")
body = b"\r" + b"".join(b"Line %d of the body.\r\r" % i for i in range(120))
body = body.replace(b"Line 30 ", b"*NEW PAGE*\rLine 30 ") + b"\x0e"
open(sys.argv[1], "wb").write(bytes(d) + b"\x0c" + body)
PY

# The sandbox needs user namespaces, which root in a container may lack.
sandbox=()
[[ $(id -u) -eq 0 ]] && sandbox=(--no-sandbox)

print() {  # print HTML PDF
  timeout 120 chromium --headless "${sandbox[@]}" --disable-gpu --no-pdf-header-footer \
    --user-data-dir="$work/profile" --print-to-pdf="$2" "$1" >"$work/chromium.log" 2>&1
}

# check PDF: every page starts with the header and ends with the footer.
check() {
  local pdf=$1 pages page text first last bad=0
  pages=$(pdftotext "$pdf" - | grep -c $'\f')
  if [[ $pages -lt 3 ]]; then
    echo "only $pages pages"
    return 1
  fi
  for ((page = 1; page <= pages; page++)); do
    text=$(pdftotext -f "$page" -l "$page" -layout "$pdf" - | grep -v '^[[:space:]]*$')
    first=$(head -1 <<<"$text")
    last=$(tail -1 <<<"$text")
    if [[ $first != *"Running header"* || $last != *"Running footer"* ]]; then
      echo "page $page of $pages begins '${first## }' and ends '${last## }'"
      bad=1
    fi
  done
  return $bad
}

status=0
if ! "$pfsconv" -q -t html -o "$work/long.html" "$work/long.pfs"; then
  echo "FAIL pfsconv -t html"
  exit 1
fi
if ! print "$work/long.html" "$work/long.pdf"; then
  echo "FAIL chromium could not print:"
  cat "$work/chromium.log"
  exit 1
fi
if ! check "$work/long.pdf"; then
  echo "FAIL the header and footer are not on every printed page"
  status=1
fi

# Without the frame's head and foot groups the check must fail.
sed -e 's|<thead>|<tbody>|; s|</thead>|</tbody>|; s|<tfoot>|<tbody>|; s|</tfoot>|</tbody>|' \
  "$work/long.html" >"$work/plain.html"
print "$work/plain.html" "$work/plain.pdf"
if check "$work/plain.pdf" >/dev/null; then
  echo "FAIL the check passes a page whose header and footer print once"
  status=1
fi
# A document of 132 columns prints on the wide carriage's fanfold, 14 7/8
# by 11 inches, 1071 by 792 points.
python3 - "$work/wide.pfs" <<'PY'
import struct, sys
d = bytearray(1024)
struct.pack_into("<HH", d, 10, 11, 130)
d[641:647] = b"WRD PC"
d[649] = ord("2")
open(sys.argv[1], "wb").write(bytes(d) + b"\x0c\r" + b"wide " * 24 + b"\r\x0e")
PY
"$pfsconv" -q -t html -o "$work/wide.html" "$work/wide.pfs" && print "$work/wide.html" "$work/wide.pdf"
size=$(pdfinfo "$work/wide.pdf" 2>/dev/null | sed -n 's/^Page size: *\([0-9.]*\) x \([0-9.]*\) pts.*/\1 \2/p')
if ! awk -v s="$size" 'BEGIN { split(s, a, " "); exit !(a[1] > 1070 && a[1] < 1072 && a[2] > 791 && a[2] < 793) }'; then
  echo "FAIL a 132-column document prints on a page of '$size' points, not 1071 by 792"
  status=1
fi

# Six lines to the inch: 120 single-spaced lines without a header or footer
# put 54 lines on a Letter page (9 inches of text), so the second printed
# page begins with line 55; and a line of 61 characters between the margins
# at columns 10 and 70 (a blank line after it) stays whole.
python3 - "$work/pitch.pfs" <<'PY'
import struct, sys
d = bytearray(1024)
struct.pack_into("<HH", d, 10, 11, 71)
d[641:647] = b"WRD PC"
d[649] = ord("2")
body = b"\r" + b"aaaaaaaaa " * 6 + b"b\r\r" + b"".join(b"Line %d\r" % i for i in range(3, 121)) + b"\x0e"
open(sys.argv[1], "wb").write(bytes(d) + b"\x0c" + body)
PY
"$pfsconv" -q -t html -o "$work/pitch.html" "$work/pitch.pfs" && print "$work/pitch.html" "$work/pitch.pdf"
second=$(pdftotext -f 2 -l 2 "$work/pitch.pdf" - 2>/dev/null | grep -v '^[[:space:]]*$' | head -1)
if [[ $second != "Line 55" ]]; then
  echo "FAIL printed page 2 of 120 single-spaced lines begins with '$second', not 'Line 55'"
  status=1
fi
if ! pdftotext -f 1 -l 1 -layout "$work/pitch.pdf" - 2>/dev/null | grep -q 'aaaaaaaaa b$'; then
  echo "FAIL a line of 61 characters between the margins at columns 10 and 70 is broken"
  status=1
fi
# Rows of box drawing join: their vertical strokes run unbroken from the
# middle of the first row to the middle of the last, six rows of 12 points.
# Set at the old pitch of 14.4 points they break at every row, which the
# measure must see.
python3 "$here/print_fixtures.py" boxes "$work/boxes.pfs"
"$pfsconv" -q -t html -o "$work/boxes.html" "$work/boxes.pfs" && print "$work/boxes.html" "$work/boxes.pdf"
sed -e 's/line-height:12pt/line-height:14.4pt/g' "$work/boxes.html" >"$work/gaps.html"
print "$work/gaps.html" "$work/gaps.pdf"
joined=$(python3 "$here/printed_pdf.py" run "$work/boxes.pdf")
gaps=$(python3 "$here/printed_pdf.py" run "$work/gaps.pdf")
if ! awk -v j="$joined" -v g="$gaps" 'BEGIN { exit !(j >= 72 && g < 24) }'; then
  echo "FAIL box drawing: the longest stroke is '$joined' points (72 wanted), '$gaps' at 14.4 points a row"
  status=1
fi
[[ $status -eq 0 ]] && echo "chromium print: header and footer on every page, fanfold for 132 columns, six lines to the inch, box drawing joined"
exit $status
