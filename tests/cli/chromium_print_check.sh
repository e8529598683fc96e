#!/usr/bin/env bash
# A browser prints our HTML: a document of several pages with a header, a
# footer and a page break is converted to HTML and printed to PDF by headless
# Chromium, and every printed page must show the header first and the footer
# last. The same page without its print frame must fail the check, so that a
# check that passes whatever it reads cannot pass here.
#
# Usage: chromium_print_check.sh PFSCONV
# Exit status 77 (skipped) when chromium or pdftotext is missing, unless
# PFS_REQUIRE_LIBREOFFICE=1 (CI's switch for the real consumers), when their
# absence is a failure.
set -u
pfsconv=$(realpath "$1")

for tool in chromium pdftotext; do
  if ! command -v "$tool" >/dev/null 2>&1; then
    if [[ ${PFS_REQUIRE_LIBREOFFICE:-} == 1 ]]; then
      echo "FAIL $tool is not installed (scripts/install-deps --libreoffice installs it)"
      exit 1
    fi
    echo "SKIP $tool is not installed"
    exit 77
  fi
done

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
[[ $status -eq 0 ]] && echo "chromium print: header and footer on every page"
exit $status
