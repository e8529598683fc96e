#!/usr/bin/env bash
# A browser prints our HTML: documents of several pages with a header, a
# footer and a page break are converted to HTML and printed to PDF by
# headless Chromium, and every printed page must be the --layout text's page,
# word for word where the printer put it. The same page without its fixed
# header and footer must fail the check, so that a check that passes whatever
# it reads cannot pass here. A document of 132 columns must print on a page
# wide enough for it, and rows of box drawing must join without a gap.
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

# The sandbox needs user namespaces, which root in a container may lack.
sandbox=()
[[ $(id -u) -eq 0 ]] && sandbox=(--no-sandbox)

print() {  # print HTML PDF
  timeout 120 chromium --headless "${sandbox[@]}" --disable-gpu --no-pdf-header-footer \
    --user-data-dir="$work/profile" --print-to-pdf="$2" "$1" >"$work/chromium.log" 2>&1
}

# The printed pages are the --layout text's, each word at its column and
# row: the header at the top of every page, the text from the row after its
# blank one, page by page as the printer broke it, and the footer at the
# foot, on a short last page too. Layout 2 with margins at columns 11 and 71,
# a header and a footer, 120 paragraphs single-spaced and with blank lines
# between them, a new-page command before line 30; and the same page
# without the print rule that fixes the header and footer must fail.
status=0
for fixture in single blank; do
  flag=()
  [[ $fixture == blank ]] && flag=(--blank)
  python3 "$here/print_fixtures.py" paged "$work/$fixture.pfs" 120 30 "${flag[@]}"
  if ! "$pfsconv" -q -t html -o "$work/$fixture.html" "$work/$fixture.pfs" ||
    ! "$pfsconv" -q -t text --layout -o "$work/$fixture.txt" "$work/$fixture.pfs"; then
    echo "FAIL pfsconv -t html or --layout of the $fixture document"
    exit 1
  fi
  if ! print "$work/$fixture.html" "$work/$fixture.pdf"; then
    echo "FAIL chromium could not print:"
    cat "$work/chromium.log"
    exit 1
  fi
  if ! python3 "$here/printed_pdf.py" rows "$work/$fixture.pdf" "$work/$fixture.txt" 72 72; then
    echo "FAIL the $fixture document prints other pages than its --layout text"
    status=1
  fi
  sed -e '/position: fixed/d' "$work/$fixture.html" >"$work/loose.html"
  print "$work/loose.html" "$work/loose.pdf"
  if python3 "$here/printed_pdf.py" rows "$work/loose.pdf" "$work/$fixture.txt" 72 72 >/dev/null; then
    echo "FAIL the check passes the $fixture document with a header and footer in the flow"
    status=1
  fi
done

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
[[ $status -eq 0 ]] && echo "chromium print: the --layout pages with header and footer, fanfold for 132 columns, six lines to the inch, box drawing joined"
exit $status
