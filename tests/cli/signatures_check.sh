#!/usr/bin/env bash
# The identification files that ship with pfsconv, each in the program that
# reads it, as they are installed (BUILD_DIR's install into a fresh prefix):
# file(1) with the magic fragment, GLib's reader of the shared MIME database
# with the MIME package, and the DROID signature file against the signature-
# file schema's shape and a matcher of its byte sequences. Each names all
# example (seven types) with the MIME type that pfsconv --json gives, and none of
# the junk files. And every copy of the identification table (these three
# files, the Python package's and the LibreOffice extension's detection, the
# man page)
# names a probe of each of its rows and signatures as the table does.
#
# Usage: signatures_check.sh PFSCONV BUILD_DIR EXAMPLES_DIR TESTS_CLI_DIR PROBES SOURCE_DIR
set -u
export LC_ALL=C.UTF-8
pfsconv=$1
build=$2
examples=$3
here=$4
probes=$5
source=$6
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0
fail() {
  echo "FAIL $*"
  failed=1
}

if ! DESTDIR=$work/root cmake --install "$build" --prefix /usr >"$work/install.log" 2>&1; then
  fail "cmake --install"
  cat "$work/install.log"
  exit 1
fi
share=$work/root/usr/share
magic=$share/pfsfilter/pfsfilter.magic
droid=$share/pfsfilter/pfsfilter-droid.xml
[[ -f $magic && -f $droid && -f $share/mime/packages/pfsfilter.xml ]] || {
  fail "the identification files are not installed under share/"
  exit 1
}

# Junk: text, a file of zeros, near misses of every signature.
mkdir "$work/junk"
cp "$here/data/notes.txt" "$examples/make_examples.cpp" "$work/junk/"
head -c 2000 /dev/zero >"$work/junk/zeros"
near() { # NAME OFFSET TEXT: 1024 spaces with TEXT at OFFSET
  printf '%*s' 1024 '' >"$work/junk/$1"
  printf '%s' "$3" | dd of="$work/junk/$1" bs=1 seek="$2" conv=notrunc status=none
}
near wrd-version-9 641 'WRD PC  9'
near type-5 641 'TYPE 5'
near ibm-short 641 'IBM  x'
near gerbil-at-8 8 'GERBILDOC3'
near gerbil-at-641 641 'GERBILDOC'

# The MIME package, built into a database of its own.
mkdir -p "$work/xdg/mime/packages"
cp "$share/mime/packages/pfsfilter.xml" "$work/xdg/mime/packages/"
update-mime-database "$work/xdg/mime" >/dev/null 2>&1 || fail "update-mime-database refuses the package"
gio_type() {
  XDG_DATA_HOME=$work/xdg XDG_DATA_DIRS=$work/xdg:/usr/share \
    gio info -a standard::content-type "$1" 2>/dev/null | sed -n 's/.*standard::content-type: //p'
}

# DROID semantics for what the file uses: sequences from the start of the
# file, each subsequence at a fixed distance from the end of the one before,
# and a format's priority over another.
droid_match() {
  python3 - "$droid" "$1" <<'PY'
import sys, xml.etree.ElementTree as ET
ns = {"s": "http://www.nationalarchives.gov.uk/pronom/SignatureFile"}
root = ET.parse(sys.argv[1]).getroot()
data = open(sys.argv[2], "rb").read()
def matches(sig):
    for seq in sig.findall("s:ByteSequence", ns):
        assert seq.get("Reference") == "BOFoffset"
        at = 0
        for sub in sorted(seq.findall("s:SubSequence", ns), key=lambda s: int(s.get("Position"))):
            want = bytes.fromhex(sub.find("s:Sequence", ns).text)
            lo, hi = int(sub.get("SubSeqMinOffset")), int(sub.get("SubSeqMaxOffset"))
            for offset in range(at + lo, at + hi + 1):
                if data[offset:offset + len(want)] == want:
                    at = offset + len(want)
                    break
            else:
                return False
    return True
hits = {s.get("ID") for s in root.iterfind(".//s:InternalSignature", ns) if matches(s)}
formats = [f for f in root.iterfind(".//s:FileFormat", ns)
           if hits & {i.text for i in f.findall("s:InternalSignatureID", ns)}]
beaten = {p.text for f in formats for p in f.findall("s:HasPriorityOverFileFormatID", ns)}
print(" ".join(f.get("PUID") + "=" + f.get("MIMEType") for f in formats if f.get("ID") not in beaten))
PY
}

xmllint --noout --schema "$here/droid_signature_file.xsd" "$droid" 2>"$work/xsd" ||
  { fail "the DROID signature file does not fit the schema:"; cat "$work/xsd"; }

documents=0
for doc in "$examples"/*.pfs; do
  name=$(basename "$doc")
  documents=$((documents + 1))
  json=$("$pfsconv" --json "$doc")
  mime=$(sed -n 's/.*"mime":"\([^"]*\)".*/\1/p' <<<"$json")
  id=$(sed -n 's/.*"format_id":"\([^"]*\)".*/\1/p' <<<"$json")
  type=$(sed -n 's/.*"type":"\([^"]*\)".*/\1/p' <<<"$json")
  [[ $mime == application/x-pfs-* ]] || fail "$name: pfsconv gives no MIME type"
  [[ $(file -b -m "$magic" --mime-type "$doc") == "$mime" ]] || fail "$name: file says $(file -b -m "$magic" --mime-type "$doc"), not $mime"
  [[ $(file -b -m "$magic" "$doc") == "$type document" ]] || fail "$name: file says $(file -b -m "$magic" "$doc")"
  # By content alone, and by the .pfs name too.
  cp "$doc" "$work/$name.bin"
  cp "$doc" "$work/$name"
  for copy in "$work/$name.bin" "$work/$name"; do
    got=$(gio_type "$copy")
    [[ $got == "$mime" ]] || fail "$(basename "$copy"): the MIME database says '$got', not $mime"
  done
  got=$(droid_match "$doc")
  [[ $got == "$id=$mime" ]] || fail "$name: the DROID signatures give '$got', not $id=$mime"
  printf '%s\t%s\t%s\n' "$doc" "$type" "$mime" >>"$work/examples.tsv"
done

mkdir "$work/probes"
"$probes" "$work/probes" || fail "identification_probes"
while IFS=$'\t' read -r probe _ id mime _; do
  file=$work/probes/$probe
  got=$(file -b -m "$magic" --mime-type "$file")
  [[ $got == "$mime" ]] || fail "$probe: file says $got, not $mime of the table"
  got=$(gio_type "$file")
  [[ $got == "$mime" ]] || fail "$probe: the MIME database says '$got', not $mime of the table"
  got=$(droid_match "$file")
  [[ $got == "$id=$mime" ]] || fail "$probe: the DROID signatures give '$got', not $id=$mime"
done <"$work/probes/table.tsv"
python3 "$here/identification_table/copies_check.py" "$work/probes" "$work/examples.tsv" \
  "$source/python" "$source/libreoffice/pfsfilter.py.in" "$build/libreoffice/oxt/Types.xcu" \
  "$magic" "$share/mime/packages/pfsfilter.xml" "$droid" "$source/cli/pfsconv.1" || failed=1
types=$(for doc in "$examples"/*.pfs; do file -b -m "$magic" --mime-type "$doc"; done | sort -u | wc -l)
[[ $types -eq 7 ]] || fail "the examples are of $types types, not 7"
for junk in "$work"/junk/*; do
  name=$(basename "$junk")
  [[ $(file -b -m "$magic" --mime-type "$junk") != application/x-pfs-* ]] || fail "file takes $name for a document"
  [[ $(gio_type "$junk") != application/x-pfs-* ]] || fail "the MIME database takes $name for a document"
  [[ -z $(droid_match "$junk") ]] || fail "the DROID signatures take $name for $(droid_match "$junk")"
  "$pfsconv" -i "$junk" >/dev/null && fail "pfsconv takes $name for a document"
done
[[ $failed -eq 0 ]] && echo "file, the MIME database and the DROID signatures name all $documents examples, of 7 types"
exit $failed
