#!/usr/bin/env bash
# Runs pfsconv as a user would: every example document in every format against
# the golden outputs, the identify and batch modes, and each error path with
# its message and exit status.
#
# Usage: run_commands.sh PFSCONV EXAMPLES_DIR TESTS_CLI_DIR [--regen]
# With --regen the golden files are written instead of compared.
set -u
# Messages and sort order as the golden files have them.
export LC_ALL=C.UTF-8

pfsconv=$(realpath "$1")
examples=$(realpath "$2")
here=$(realpath "$3")
regen=${4:-}
golden=$here/golden
bindir=$(dirname "$pfsconv")

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1
# The user's own defaults stay out of it (the case "defaults" sets some).
unset PFSCONV_OPTIONS
export XDG_CONFIG_HOME=$work/config

passed=0
failed=0
skipped=0

# What Wine cannot show of the Windows build (PFSCONV_UNDER_WINE set), by
# the name or the start of the name of the check, and why; each is skipped
# with its reason.
declare -A wine_cannot=()
if [[ -n ${PFSCONV_UNDER_WINE:-} ]]; then
  wine_cannot=(
    [unreadable-folder]="the Wine prefix is root's: nobody cannot run Wine in it"
    [files-from-null]="the case's folder is named nul, a device on Windows"
    [names-with-control-characters]="Windows file names cannot hold control characters"
    [names-not-utf8]="a Windows file name is UTF-16: bytes that are not UTF-8 cannot name one"
    [containers]="no library reads disk images or archives in the Windows build"
    [identify-styles-containers]="no library reads disk images or archives in the Windows build"
    [identify-styles-droid]="DROID's paths are absolute, and Wine's are another drive's"
    [scratch-folder]="Wine keeps its own files in TMPDIR, and ulimit -f is no Windows limit"
    [report-cut-short]="ulimit -f is no Windows limit: Wine reports the cut as an I/O error"
    [stopped batch]="Wine ends a Windows program on SIGTERM at once; its stop is a console event (console-stop)"
    [killed batch]="as the stopped batch: Wine takes SIGKILL as any program does, with no event"
    [a long conversion]="Wine ends a Windows program on SIGTERM at once (console-stop shows the stop)"
    [a stopped conversion]="Wine ends a Windows program on SIGTERM at once (console-stop shows the stop)"
    [a batch was stopped]="Wine ends a Windows program on SIGTERM at once (console-stop shows the stop)"
    [memory-limited-batch]="ulimit -v limits Wine itself, which reserves more address space"
    [2 MB of line ends]="ulimit -v limits Wine itself, which reserves more address space"
    [180 KB of a new look]="ulimit -v limits Wine itself, which reserves more address space"
    [100 000 page breaks]="the Windows build has no PDF, and ulimit -v limits Wine itself"
    [odt refused on a terminal]="Wine gives a program on a pseudo-terminal no Windows console"
    [progress bar on a terminal]="Wine gives a program on a pseudo-terminal no Windows console"
  )
fi

# wine_skips NAME: true (and says so) when NAME is a check Wine cannot show.
wine_skips() {
  local key
  for key in "${!wine_cannot[@]}"; do
    if [[ $1 == "$key"* ]]; then
      echo "SKIP $1: ${wine_cannot[$key]}"
      skipped=$((skipped + 1))
      return 0
    fi
  done
  return 1
}

# compare NAME FILE: FILE's content against golden/NAME.
compare() {
  local name=$1 actual=$2
  if [[ $regen == --regen ]]; then
    mkdir -p "$(dirname "$golden/$name")"
    cp "$actual" "$golden/$name"
    passed=$((passed + 1))
  elif [[ ! -f $golden/$name ]]; then
    echo "FAIL $name: no golden file (run scripts/regen-golden)"
    failed=$((failed + 1))
  elif diff -u "$golden/$name" "$actual" >"$work/diff"; then
    passed=$((passed + 1))
  else
    echo "FAIL $name:"
    head -40 "$work/diff"
    failed=$((failed + 1))
  fi
}

# expect NAME COMMAND...: the command must succeed.
expect() {
  local name=$1
  shift
  wine_skips "$name" && return
  if "$@"; then
    passed=$((passed + 1))
  else
    echo "FAIL $name"
    failed=$((failed + 1))
  fi
}

# run_case NAME COMMAND...: standard output, standard error and the exit
# status of the command, compared with golden/cases/NAME.
run_case() {
  local name=$1
  shift
  wine_skips "$name" && return
  local status=0
  "$@" >"$work/stdout" 2>"$work/stderr" </dev/null || status=$?
  {
    echo "\$ $*" | sed "s#$bindir/##g; s#^\$ runuser -u nobody -- #\$ #"
    echo "--- stdout"
    cat "$work/stdout"
    echo "--- stderr"
    cat "$work/stderr"
    echo "--- status $status"
  } >"$work/case"
  compare "cases/$name" "$work/case"
}

# The documents, a fixed list: the bundled examples and the test's own, by
# relative path so that messages and outputs do not depend on where the tree
# lies. notes.txt is the file that is no document.
examples_used=(cafe-cp437.pfs firstchoice-2.pfs firstchoice-3.pfs prowrite-1.pfs prowrite-2.pfs
  write-a.pfs write-b.pfs writing-assistant.pfs)
mkdir docs
for f in "${examples_used[@]}"; do cp "$examples/$f" docs/ || exit 1; done
cp "$here/data/letter.pfs" "$here/data/notes.txt" docs/ || exit 1
# A fixed modification time, which identification records and the outputs'
# document dates show.
touch -d '2001-02-03 04:05:06 UTC' docs/*
documents=(docs/cafe-cp437.pfs docs/firstchoice-2.pfs docs/firstchoice-3.pfs docs/letter.pfs docs/prowrite-1.pfs
  docs/prowrite-2.pfs docs/write-a.pfs docs/write-b.pfs docs/writing-assistant.pfs)

# Every document in every format. The zip formats are compared by their
# content, since their packaging is not byte-stable.
for doc in "${documents[@]}"; do
  base=$(basename "$doc")
  for format in text html fodt raw trace; do
    "$pfsconv" -t $format "$doc" >"$work/result" 2>"$work/err"
    compare "$base.$format" "$work/result"
  done
  "$pfsconv" -o "$work/doc.odt" "$doc"
  unzip -p "$work/doc.odt" content.xml styles.xml >"$work/result"
  compare "$base.odt-content" "$work/result"
  expect "$base.odt mimetype first" [ "$(unzip -Z1 "$work/doc.odt" | head -1)" = mimetype ]
  expect "$base.odt mimetype stored" \
    bash -c "unzip -Zv '$work/doc.odt' mimetype | grep -q 'compression method: *none'"
  "$pfsconv" -o "$work/doc.epub" "$doc"
  unzip -p "$work/doc.epub" 'OEBPS/sections/*' >"$work/result"
  compare "$base.epub-sections" "$work/result"
  "$pfsconv" -o "$work/doc.docx" "$doc"
  unzip -p "$work/doc.docx" 'word/*.xml' >"$work/result"
  compare "$base.docx-word" "$work/result"
  # The aliases pick their format from their name.
  for package in odt:application/vnd.oasis.opendocument.text epub:application/epub+zip; do
    alias=${package%%:*}
    "$bindir/pfs2$alias" -o "$work/alias-$alias/" "$doc"
    expect "pfs2$alias $base" [ "$(unzip -p "$work/alias-$alias/${base%.*}.$alias" mimetype)" = \
      "${package#*:}" ]
  done
  "$bindir/pfs2docx" -o "$work/alias-docx/" "$doc"
  expect "pfs2docx $base" \
    bash -c "unzip -p '$work/alias-docx/${base%.*}.docx' '[[]Content_Types].xml' |
      grep -q wordprocessingml.document.main"
  for alias in text fodt html raw; do
    "$bindir/pfs2$alias" "$doc" >"$work/alias"
    "$pfsconv" -t $alias "$doc" >"$work/direct"
    expect "pfs2$alias $base" cmp -s "$work/alias" "$work/direct"
  done
done

# Options that change the text.
run_case encoding-cp850 "$pfsconv" -e CP850 docs/letter.pfs
# Code page 437's upper half, and what another code page makes of it.
cp "$golden/cafe-cp437.pfs.text" cafe-cp437.txt
run_case encoding-cp850-of-cp437 bash -c "'$pfsconv' -e CP850 docs/cafe-cp437.pfs |
  diff cafe-cp437.txt -"
run_case commands "$pfsconv" --commands docs/letter.pfs
run_case text-layout "$pfsconv" --layout docs/letter.pfs
run_case look-options bash -c "'$pfsconv' -t html --paper a4 --proportional docs/letter.pfs | grep -e '@page' -e 'font:'"

# Identification of every file of a directory, as lines and as JSON.
run_case identify "$pfsconv" --identify docs
run_case identify-json "$pfsconv" --json docs docs/missing.pfs
run_case identify-csv "$pfsconv" -i --csv --hash docs docs/missing.pfs
run_case identify-hash-md5 "$pfsconv" -i --json --hash=md5 docs/write-b.pfs docs/notes.txt
run_case identify-hash-sha512-csv "$pfsconv" -i --csv --hash=sha512 docs/letter.pfs
run_case identify-hash-unknown "$pfsconv" -i --hash=crc32 docs/letter.pfs
# The shapes of other tools' records. The scan's and the build's times
# change from run to run, and DROID's paths are absolute.
styled='s/"(scandate|created)":"[^"]*"/"\1":"TIME"/g; s/built [-0-9T:]+Z/built DATE/'
touch -d '2001-02-03 04:05:06 UTC' docs
run_case identify-styles bash -c "'$pfsconv' --json-style sf docs docs/missing.pfs | sed -E '$styled';
  '$pfsconv' --csv-style=sf --hash=md5 docs docs/missing.pfs; echo status \$?;
  '$pfsconv' --json-style droid docs; echo status \$?"
run_case identify-styles-droid bash -c "'$pfsconv' --csv-style=droid docs docs/missing.pfs |
  sed \"s#\$PWD#/WORK#g\""

# A batch into a directory: one output per input, a summary, and the file
# that is no document named without stopping the others.
run_case batch "$pfsconv" -j 2 -t text -o out docs
find out -type f | sort >"$work/listing"
compare "cases/batch-listing" "$work/listing"
for doc in "${documents[@]}"; do
  base=$(basename "$doc")
  expect "batch output of $base" cmp -s "out/docs/${base%.*}.txt" "$golden/$base.text"
done
expect "batch leaves no temporary file" bash -c "! find out -name '.pfsconv-*' | grep -q ."

# A tree converted into a folder inside it, twice: the second run does not
# take the first one's outputs for inputs, and the document that fails leaves
# no folder behind.
mkdir -p tree/memos tree/junk
cp docs/letter.pfs tree/memos/
cp docs/notes.txt tree/junk/
run_case tree-into-itself bash -c "'$pfsconv' -o tree/out tree; '$pfsconv' --skip-e -o tree/out tree;
  s=\$?; find tree/out | sort; exit \$s"

# An archive as it comes off two disks: documents, junk, a file cut short
# and one name on both disks. The summary, the status, the outputs and the
# report; then a second run that resumes, with the report as CSV on
# standard output.
mkdir -p archive/disk1 archive/disk2/sub
cp docs/write-a.pfs archive/disk1/LETTER.PFS
cp docs/write-b.pfs archive/disk2/LETTER.PFS
cp docs/notes.txt archive/disk1/CONFIG.SYS
head -c 1500 docs/prowrite-1.pfs >archive/disk2/sub/CUT.PFS
touch -d '2001-02-03 04:05:06 UTC' archive/disk1/* archive/disk2/LETTER.PFS archive/disk2/sub/*
unstable='s/"time":"[^"]*"/"time":"TIME"/; s/,[-0-9T:]+Z$/,TIME/; s/built [0-9]{4}-[0-9]{2}-[0-9]{2}T[0-9:]{8}Z/built DATE/'
run_case archive-batch bash -c "'$pfsconv' -o arch-out --report arch.jsonl archive/disk1 archive/disk2/
  s=\$?; find arch-out -type f | sort; sed -E '$unstable' arch.jsonl; exit \$s"
expect "archive output of disk1" cmp -s arch-out/disk1/LETTER.txt "$golden/write-a.pfs.text"
expect "archive output of disk2" cmp -s arch-out/disk2/LETTER.txt "$golden/write-b.pfs.text"
run_case archive-batch-resumed bash -c "'$pfsconv' -q --skip-existing -o arch-out --report - \
  --report-format=csv archive/disk1 archive/disk2 | sed -E '$unstable'"

# A document inside the output folder is an input like any other.
mkdir -p nested/sub
cp docs/letter.pfs nested/a.pfs
cp docs/letter.pfs nested/sub/b.pfs
run_case inputs-inside-the-output-folder bash -c "'$pfsconv' -o nested/sub/ nested; s=\$?;
  find nested | sort; exit \$s"

# Names in other scripts than Latin open and are written, in a folder of
# such a name too (on Windows through the system's UTF-16 names).
mkdir -p "intl/Ελληνικά"
cp docs/letter.pfs "intl/Ελληνικά/café-日本.pfs"
run_case names-in-any-language bash -c "'$pfsconv' -q -o 'intl-out/выход' intl; echo status \$?;
  find intl-out -type f | sort; '$pfsconv' -t text 'intl/Ελληνικά/café-日本.pfs' | head -1"
expect "output of a name in any language" \
  cmp -s "intl-out/выход/intl/Ελληνικά/café-日本.txt" "$golden/letter.pfs.text"

# A folder that cannot be read is named, and the rest of the walk goes on.
# Root reads any folder, so as root this runs as nobody when that user can.
as_user=()
if [[ $(id -u) -eq 0 ]]; then
  as_user=(none)
  if command -v runuser >/dev/null && runuser -u nobody -- test -x "$pfsconv" 2>/dev/null; then
    as_user=(runuser -u nobody --)
  fi
fi
if [[ ${as_user[0]:-} != none ]]; then
  mkdir -p walled/open walled/shut
  cp docs/letter.pfs walled/open/
  cp docs/letter.pfs walled/shut/
  chmod 000 walled/shut
  chmod 755 "$work"
  run_case unreadable-folder "${as_user[@]}" "$pfsconv" --identify walled
  chmod 755 walled/shut
  chmod 700 "$work"
else
  echo "SKIP unreadable-folder: running as root, and nobody cannot run $pfsconv"
fi

# Paths from a list on standard input.
printf '%s\n' docs/* >list
run_case files-from bash -c "'$pfsconv' -q -t html -o listed/ --files-from - <list; s=\$?; ls listed; exit \$s"

# Streams: a document on standard input, an output on standard output, and
# a NUL-separated list such as find -print0 writes.
expect "- reads standard input" \
  bash -c "'$pfsconv' - <docs/letter.pfs | cmp -s - '$golden/letter.pfs.text'"
expect "-o - writes standard output" \
  bash -c "'$pfsconv' -o - -t html docs/letter.pfs | cmp -s - '$golden/letter.pfs.html'"
expect "- reads a pipe too" \
  bash -c "cat docs/write-a.pfs | '$pfsconv' -i - | grep -qx -- '-: PFS: WRITE A (layout 1)'"
run_case files-from-null bash -c "printf '%s\0' docs/letter.pfs 'docs/write-a.pfs' |
  '$pfsconv' -0 --files-from - -o nul/; s=\$?; ls nul; exit \$s"
run_case files-from-null-without-0 bash -c "printf '%s\0' docs/letter.pfs docs/write-a.pfs |
  '$pfsconv' --files-from - -o nul2/; s=\$?; ls nul2 2>&1; exit \$s"

# Error paths: each names the file, with its status.
touch "$work/plainfile"
run_case usage-no-files "$pfsconv"
run_case usage-unknown-option "$pfsconv" --bogus docs/letter.pfs
run_case usage-unknown-format "$pfsconv" -t rtf docs/letter.pfs
run_case usage-unknown-extension "$pfsconv" -o letter.rtf docs/letter.pfs
expect "no file made for an unknown extension" [ ! -e letter.rtf ]
run_case usage-folder-without-output "$pfsconv" docs
run_case usage-option-of-another-mode "$pfsconv" --json -t odt -o rep/ docs/letter.pfs
run_case verbose "$pfsconv" --verb -o verbose-out docs/letter.pfs docs/write-a.pfs
run_case usage-unknown-encoding "$pfsconv" -e NO-SUCH-CODEPAGE docs/letter.pfs
run_case usage-refused-encodings bash -c "for e in ' ' UTF-8 SHIFT_JIS; do '$pfsconv' -e \"\$e\" docs/letter.pfs; echo \$?; done; '$pfsconv' -i -e bogus docs; echo \$?"
run_case usage-several-into-a-file "$pfsconv" -o plainfile docs/letter.pfs docs/notes.txt
run_case usage-several-into-a-new-file "$pfsconv" -o all.html docs/letter.pfs docs/notes.txt
expect "no folder made for a file name" [ ! -e all.html ]
run_case missing-file "$pfsconv" docs/missing.pfs
run_case not-a-document "$pfsconv" docs/notes.txt
run_case io-error "$pfsconv" /proc/self/mem
run_case unwritable-output-dir "$pfsconv" -o plainfile/out docs/letter.pfs docs/notes.txt
run_case unwritable-output-file "$pfsconv" -o plainfile/letter.txt docs/letter.pfs
cp docs/letter.pfs letter.txt
run_case never-over-the-input "$pfsconv" -t text -o letter.txt letter.txt
expect "input left unchanged" cmp -s letter.txt docs/letter.pfs
# Beside the inputs, letter.pfs's text would land on letter.txt, found in the
# walk and no document: an earlier run's output, as far as anyone can tell,
# so it is there already, as under -o DIR, and left alone.
mkdir pair
cp docs/letter.pfs pair/
echo "notes kept by hand" >pair/letter.txt
run_case never-over-another-input bash -c "'$pfsconv' --beside pair; s=\$?; ls pair; exit \$s"
expect "other input left unchanged" grep -qx "notes kept by hand" pair/letter.txt
# A second run beside the inputs finds the first one's output there already,
# skips it with --skip-existing and replaces it with --overwrite; it never
# writes a second output beside the first.
mkdir again
cp docs/letter.pfs again/
run_case beside-second-run bash -c "'$pfsconv' --beside again; echo status \$?;
  '$pfsconv' --beside again; echo status \$?; '$pfsconv' -v --beside --skip-existing again;
  echo status \$?; '$pfsconv' -v --beside --overwrite again; echo status \$?; ls again"
# A failed write names the file, the operation and the system's reason, once.
# The full device is reached through a link, so that a converter that
# replaced its target would replace only the link.
ln -s /dev/full full
run_case write-error-every-format bash -c "for t in text odt fodt html epub docx raw trace; do
  '$pfsconv' -t \$t -o full docs/letter.pfs; done"
run_case files-from-a-folder "$pfsconv" --files-from docs -o listed/
# Control characters in a name are written out, so a line stays one line.
cp docs/letter.pfs "$(printf 'odd\nname\033[7m.pfs')"
run_case names-with-control-characters bash -c "'$pfsconv' -i odd*; '$pfsconv' -o full odd*"
# An input above the size limit is refused, naming both sizes; the option
# raises the limit or lifts it.
run_case too-large bash -c "'$pfsconv' --max-size 2K docs/letter.pfs docs/write-a.pfs -o sized;
  '$pfsconv' --max-size=1M docs/write-a.pfs | head -1; '$pfsconv' --max-size 0 docs/write-a.pfs |
  head -1; '$pfsconv' --max-size 2x docs/write-a.pfs"
# A walked folder of everything: what the identification bytes refuse is
# skipped whatever its size, the limit is for documents, and identifying
# the folder follows the same rule as converting it (--strict as well).
mkdir mixed
cp docs/letter.pfs docs/write-a.pfs mixed/
head -c 5000 /dev/zero >mixed/video.mp4
echo "a readme" >mixed/README
run_case mixed-folder bash -c "'$pfsconv' --max-size 4K -o mixed-out mixed; echo status \$?;
  '$pfsconv' -i mixed; echo status \$?; '$pfsconv' -i --strict mixed; echo status \$?;
  '$pfsconv' -i mixed/README; echo status \$?"
# The current folder's contents go straight below -o DIR, as cp -r . DIR
# puts them; a folder named otherwise keeps its name.
mkdir -p here/sub
cp docs/write-a.pfs here/
cp docs/write-b.pfs here/sub/
run_case current-folder bash -c "cd here && '$pfsconv' -q -o ../here-out/ . && '$pfsconv' -q \
  -o ../here-out/ ../here; find ../here-out -type f | sort"
# Two names that differ only in bytes that are not UTF-8 (CP1252's and
# CP437's e acute) read alike as shown and apart as path_bytes, in the
# identification's JSON and CSV and in the report.
mkdir bytes-names
cp docs/letter.pfs "bytes-names/caf$(printf '\xe9').pfs"
cp docs/letter.pfs "bytes-names/caf$(printf '\x82').pfs"
run_case names-not-utf8 bash -c "'$pfsconv' -i --json bytes-names | cut -d, -f1-2;
  '$pfsconv' -i --csv bytes-names | awk -F, '{ print \$1 \",\" \$2 }';
  '$pfsconv' -q -o bytes-out --report - bytes-names | cut -d, -f1-2"
# A floppy image and a zip among the files: each walked like a folder,
# outputs below the container's name, the report naming container and
# member; the deleted document listed, and converted with --deleted only.
# FAT and zip keep local times: UTC here, as the golden times are.
export MTOOLS_SKIP_CHECK=1 TZ=UTC
mkdir -p media/in
mkfs.fat -C media/floppy.img 1440 >/dev/null
mmd -i media/floppy.img ::LETTERS
mcopy -m -i media/floppy.img docs/write-a.pfs ::LETTERS/BRIEF.PFS
mcopy -m -i media/floppy.img docs/prowrite-1.pfs ::ONE.PFS
mcopy -m -i media/floppy.img docs/notes.txt ::NOTES.TXT
mdel -i media/floppy.img ::ONE.PFS
cp -p docs/letter.pfs media/in/
(cd media/in && zip -q ../docs.zip letter.pfs)
rm -r media/in
touch -d '2001-02-03 04:05:06 UTC' media/*
run_case containers bash -c "'$pfsconv' -i media; echo status \$?;
  '$pfsconv' -o media-out --report - media | sed -E '$unstable'; echo status \$?;
  '$pfsconv' -q --deleted --skip-existing -o media-out media; echo status \$?;
  find media-out -type f | sort;
  '$pfsconv' -q --deleted -t html -o media-html media/floppy.img;
  grep -h -e '<title>' -e description media-html/floppy.img/*.html media-html/floppy.img/*/*.html;
  '$pfsconv' -o - media/floppy.img"
# The same as sf -json, sf -csv and DROID's export show a container's
# members: a row for the container first, and in DROID's its folders.
touch -d '2001-02-03 04:05:06 UTC' media
run_case identify-styles-containers bash -c "'$pfsconv' --json-style=sf media | sed -E '$styled';
  '$pfsconv' --csv-style=sf media; '$pfsconv' --csv-style=droid media |
  sed \"s#\$PWD#/WORK#g\""
# The filter's positions are 32 bits: a file of 4 GiB (sparse, no disk) is
# refused whatever the limit, at once, where it read its start again for ever.
mkdir huge && cp docs/write-a.pfs huge/huge.pfs && truncate -s 4G huge/huge.pfs
run_case too-large-for-the-filter bash -c "'$pfsconv' --max-size 0 huge/huge.pfs; echo status \$?;
  '$pfsconv' --max-size 5G -t odt -o huge/huge.odt huge/huge.pfs; echo status \$?; ls huge"
# Standard input too, copied no further than a byte past the limit: an
# endless one ends.
run_case too-large-standard-input bash -c "'$pfsconv' --max-size 2K - <docs/write-a.pfs;
  echo status \$?; yes | timeout 20 '$pfsconv' --max-size 1K -; echo status \$?;
  '$pfsconv' --max-size 4K - <docs/write-a.pfs | head -1"
# Standard input that ends within a megabyte stays in memory, so no scratch
# folder is needed; a longer one is copied into the scratch folder, and when
# that is missing or full the message says so.
{
  head -c 1025 docs/write-a.pfs
  head -c 2000000 /dev/zero | tr '\0' '\r'
  printf '\x0e'
} >long-input.pfs
run_case scratch-folder bash -c "TMPDIR=./missing '$pfsconv' - <docs/letter.pfs | head -1;
  TMPDIR=./missing '$pfsconv' - <long-input.pfs | wc -c;
  env -u TMPDIR '$pfsconv' - <long-input.pfs | wc -c;
  (trap '' XFSZ; ulimit -f 1024; env -u TMPDIR '$pfsconv' - <long-input.pfs | wc -c)"
# A report that cannot be written in full says why and how much it holds,
# and holds only whole records: a file size limit cuts the fourth line, which
# is taken back.
mkdir many
for i in 1 2 3 4 5 6; do cp docs/letter.pfs "many/letter$i.pfs"; done
run_case report-cut-short bash -c "(trap '' XFSZ; ulimit -f 2; '$pfsconv' -q -j 2 -o many-out \
  --report cut.jsonl many); echo status \$?; wc -l <cut.jsonl; python3 -c '
import json, sys; [json.loads(line) for line in open(\"cut.jsonl\")]' && echo every line whole;
  '$pfsconv' -q -o many-full --report /dev/full many"
run_case help "$pfsconv" --help
# Defaults set once: the configuration file, or the variable, which comes
# first; the command line overrides them; an option that could change what
# a command writes cannot be one; --help shows those in force.
mkdir -p config/pfsconv
printf '# the office prints on A4\n--paper a4\n' >config/pfsconv/options
run_case defaults bash -c "'$pfsconv' -t html docs/letter.pfs | grep -o '@page[^;]*';
  '$pfsconv' -t html --paper letter docs/letter.pfs | grep -o '@page[^;]*';
  PFSCONV_OPTIONS='--lang de' '$pfsconv' -t html docs/letter.pfs | grep -o -e '@page[^;]*' -e '<html[^>]*>';
  PFSCONV_OPTIONS='-o elsewhere' '$pfsconv' docs/letter.pfs; echo status \$?;
  PFSCONV_OPTIONS='--paper a4 -j 2' '$pfsconv' --help | tail -1"
rm -r config
# The filter's build time, UTC, changes with every build.
run_case version bash -c "'$pfsconv' --version | sed -E 's/built [0-9]{4}-[0-9]{2}-[0-9]{2}T[0-9:]{8}Z\$/built DATE/'"
# Output that cannot be written is an error in every mode, said once.
run_case full-standard-output bash -c "for a in --help --version '-i docs/letter.pfs' \
  '--json docs/letter.pfs' '-t trace docs/letter.pfs' '-t html docs/letter.pfs'; do
  '$pfsconv' \$a >/dev/full; echo \"\$a: \$?\"; done"

# A batch ended by SIGTERM (a job runner's stop, or Ctrl-C's SIGINT) leaves
# finished outputs only, no temporary file, and says how many it finished.
# Each run is stopped once a few outputs are there, while the others are
# being written.
mkdir stopped
for i in $(seq 1 2000); do cp docs/letter.pfs "stopped/letter$i.pfs"; done
interrupted=0
for attempt in 1 2 3; do
  rm -rf stopped-out
  "$pfsconv" -q -t epub -j 2 -o stopped-out --report stopped.jsonl stopped 2>"$work/stopped.err" &
  pid=$!
  for _ in $(seq 1 200); do
    [[ $(find stopped-out -name '*.epub' 2>/dev/null | head -$((attempt * 40)) | wc -l) -ge $((attempt * 40)) ]] && break
    sleep 0.02
  done
  kill -TERM $pid 2>/dev/null
  wait $pid
  status=$?
  written=$(find stopped-out -name '*.epub' 2>/dev/null | wc -l)
  if [[ $status -eq 143 && $written -lt 2000 ]]; then
    interrupted=$((interrupted + 1))
    expect "stopped batch $attempt leaves no temporary file" \
      bash -c "! find stopped-out -name '.pfsconv-*' | grep -q ."
    expect "stopped batch $attempt says how far it got" \
      grep -qx "pfsconv: stopped by Terminated; converted $written of 2000 files" "$work/stopped.err"
    [[ $(wc -l <"$work/stopped.err") -eq 1 ]] || cat "$work/stopped.err"
    # The report holds a whole record for each output that was finished.
    expect "stopped batch $attempt leaves a report of what it finished" python3 -c "
import json, sys
records = [json.loads(line) for line in open('stopped.jsonl')]
sys.exit(sum(r['status'] == 'converted' for r in records) != $written)"
    expect "stopped batch $attempt leaves whole outputs" \
      bash -c "for f in stopped-out/stopped/*.epub; do unzip -tq \"\$f\" >/dev/null || exit 1; done"
  else
    echo "stopped batch $attempt: status $status with $written of 2000 written:"
    cat "$work/stopped.err"
  fi
done
expect "a batch was stopped part of the way ($interrupted of 3)" [ $interrupted -gt 0 ]

# On Windows the stop is Ctrl-C's console event: console_stop runs the batch
# in a console of its own and sends it once the report holds some records.
if [[ -n ${PFSCONV_CONSOLE_STOP:-} ]]; then
  rm -rf stopped-out stopped.jsonl
  "$PFSCONV_CONSOLE_STOP" stopped.jsonl 20000 "$pfsconv.exe" -q -t epub -j 2 -o stopped-out --report stopped.jsonl \
    stopped >"$work/stopped.out" 2>"$work/stopped.err"
  written=$(find stopped-out -name '*.epub' 2>/dev/null | wc -l)
  # 0xC000013A, STATUS_CONTROL_C_EXIT: as Windows ends a program by Ctrl-C.
  expect "console-stop ends as Ctrl-C does ($(cat "$work/stopped.out"))" \
    grep -qx "status 3221225786" "$work/stopped.out"
  expect "console-stop stops part of the way ($written of 2000)" [ "$written" -lt 2000 ]
  expect "console-stop leaves no temporary file" bash -c "! find stopped-out -name '.pfsconv-*' | grep -q ."
  expect "console-stop says how far it got" \
    grep -qx "pfsconv: stopped by Interrupt; converted $written of 2000 files" "$work/stopped.err"
  expect "console-stop leaves a report of what it finished" python3 -c "
import json, sys
records = [json.loads(line) for line in open('stopped.jsonl')]
sys.exit(sum(r['status'] == 'converted' for r in records) != $written)"
  expect "console-stop leaves whole outputs" \
    bash -c "for f in stopped-out/stopped/*.epub; do unzip -tq \"\$f\" >/dev/null || exit 1; done"
fi

# A batch killed outright leaves whole outputs only: each is unnamed until
# it is complete.
"$pfsconv" -q -t epub -j 2 -o killed-out stopped 2>/dev/null &
pid=$!
for _ in $(seq 1 200); do
  [[ $(find killed-out -name '*.epub' 2>/dev/null | head -40 | wc -l) -ge 40 ]] && break
  sleep 0.02
done
kill -KILL $pid 2>/dev/null
wait $pid 2>/dev/null
expect "killed batch leaves no temporary file" bash -c "! find killed-out -name '.pfsconv-*' | grep -q ."
expect "killed batch leaves whole outputs" \
  bash -c "for f in killed-out/stopped/*.epub; do unzip -tq \"\$f\" >/dev/null || exit 1; done"

# A stop reaches a long conversion at its next paragraph, not at its end:
# this document takes seconds; the stop comes half a second in.
{
  head -c 1025 docs/write-a.pfs
  yes $'The quick brown fox jumps over the lazy dog again and again.\r' | head -n 1500000 |
    tr '\n' '\r'
  printf '\x0e'
} >long.pfs
"$pfsconv" --max-size 0 -o long.odt long.pfs 2>"$work/long.err" &
pid=$!
sleep 0.5
kill -TERM $pid
start=$(date +%s%N)
wait $pid
status=$?
elapsed_ms=$((($(date +%s%N) - start) / 1000000))
expect "a long conversion ends by the stop (status $status)" [ $status -eq 143 ]
expect "a long conversion stops within seconds of its ten (${elapsed_ms} ms)" [ $elapsed_ms -lt 3000 ]
expect "a stopped conversion leaves nothing" bash -c "! ls -a | grep -q -e long.odt -e '^.pfsconv-'"
expect "a document of 89 MiB is refused without --max-size" \
  bash -c "'$pfsconv' -t text long.pfs 2>&1 >/dev/null | grep -q 'larger than the limit of 8.0 MiB'"

# With memory limited, a batch converts the 4 MB of line ends beside the
# others (no format holds a document whole any more), and a document too big
# for the memory given fails alone, with a message: 40 MB of text that does
# not compress, whose package outgrows 100 MB of address space. The
# sanitizers reserve more address space than any such limit allows, so their
# build leaves this out.
if ldd "$pfsconv" | grep -q -e libasan -e libtsan; then
  echo "SKIP memory-limited-batch: a sanitizer build"
else
  mkdir memory
  for i in 1 2 3; do cp docs/letter.pfs "memory/letter$i.pfs"; done
  {
    head -c 1025 docs/write-a.pfs
    head -c 4000000 /dev/zero | tr '\0' '\r'
    printf '\x0e'
  } >memory/lines.pfs
  {
    head -c 1025 docs/write-a.pfs
    base64 -w 70 /dev/urandom | head -c 40000000 | tr '\n' '\r'
    printf '\x0e'
  } >memory/noise.pfs
  run_case memory-limited-batch bash -c "ulimit -v 100000; export MALLOC_ARENA_MAX=1
    '$pfsconv' --max-size 0 -j 2 -t odt -o memory-out memory;
    s=\$?; find memory-out -type f | sort; exit \$s"
  rm memory/noise.pfs
  # Memory grows with a document by a small multiple of its size: 2 MB of
  # line ends (2 million paragraphs) within 200 MB of address space, some 75
  # MB of it the program's own (with one malloc arena, so that the limit
  # counts the heap); the formats that stream keep nothing of the body, and
  # ODT, FODT and EPUB keep it deflated, with their styles.
  {
    head -c 1025 docs/write-a.pfs
    head -c 2000000 /dev/zero | tr '\0' '\r'
    printf '\x0e'
  } >lines2.pfs
  # Each output must be whole, too: its last line is the end of the document
  # (the footer, in text).
  for case in "text:14 Harbour Street - Port Ellen - telephone 2291" "raw:endDocument()" "trace:OutBreak kind=2 zero=0" \
    "html:</html>"; do
    format=${case%%:*}
    expect "2 MB of line ends to $format within 200 MB" \
      bash -c "set -o pipefail; export MALLOC_ARENA_MAX=1; ulimit -v 200000
        '$pfsconv' -j 1 -t $format lines2.pfs |
        tail -n 1 | grep -qx '${case#*:}'"
  done
  # The packages whole: every member's checksum right and content.xml (or
  # the flat file) ending with the body's last paragraph.
  ending='<text:p text:style-name="S2"/></office:text></office:body></office:document'
  expect "2 MB of line ends to odt within 200 MB" \
    bash -c "(export MALLOC_ARENA_MAX=1; ulimit -v 200000; '$pfsconv' -j 1 -o lines2.odt lines2.pfs) &&
      unzip -tq lines2.odt >/dev/null && unzip -p lines2.odt content.xml | tail -c 100 |
      grep -q '$ending-content>\$'"
  expect "2 MB of line ends to fodt within 200 MB" \
    bash -c "(export MALLOC_ARENA_MAX=1; ulimit -v 200000; '$pfsconv' -j 1 -o lines2.fodt lines2.pfs) &&
      tail -c 100 lines2.fodt | grep -q '$ending>\$'"
  expect "2 MB of line ends to docx within 200 MB" \
    bash -c "(export MALLOC_ARENA_MAX=1; ulimit -v 200000; '$pfsconv' -j 1 -o lines2.docx lines2.pfs) &&
      unzip -tq lines2.docx >/dev/null && unzip -p lines2.docx word/document.xml | tail -c 40 |
      grep -q '</w:sectPr></w:body></w:document>\$'"
  # The book whole, its last section ending in the footer.
  expect "2 MB of line ends to epub within 200 MB" \
    bash -c "(export MALLOC_ARENA_MAX=1; ulimit -v 200000; '$pfsconv' -j 1 -t epub lines2.pfs) >lines2.epub &&
      unzip -tq lines2.epub >/dev/null && unzip -p lines2.epub \$(unzip -Z1 lines2.epub | tail -n 1) |
      tail -c 80 | grep -q 'telephone 2291</span></p></body></html>\$'"
  # The PDF whole: qpdf reads every page of it (cairo keeps some bytes for
  # each page and each object, the update after its file none).
  expect "2 MB of line ends to pdf within 200 MB" \
    bash -c "(export MALLOC_ARENA_MAX=1; ulimit -v 200000; '$pfsconv' -j 1 -o lines2.pdf lines2.pfs) &&
      [ \$(qpdf --show-npages lines2.pdf) -eq 40000 ]"
  # A page break on every other line: 100 000 pages.
  {
    head -c 1025 docs/write-a.pfs
    awk 'BEGIN { for (i = 0; i < 100000; i++) printf "a\r*NEW PAGE*\r"; printf "\016" }'
  } >breaks.pfs
  expect "100 000 page breaks to pdf within 200 MB" \
    bash -c "(export MALLOC_ARENA_MAX=1; ulimit -v 200000; '$pfsconv' -j 1 -o breaks.pdf breaks.pfs) &&
      [ \$(qpdf --show-npages breaks.pdf) -eq 100000 ]"
  # The automatic styles grow with the document's distinct looks, by a small
  # multiple of its size whatever it holds: 180 KB that make a new style on
  # every line of 12 bytes (a ruler of 30 tab stops chosen at random, then
  # nine empty paragraphs indented one column more each), 15 000 styles of
  # 2 KB, within the same 200 MB.
  {
    head -c 512 docs/firstchoice-3.pfs
    awk 'BEGIN { srand(7); m = ""; for (p = 0; p < 60; p++) m = m "-"
      printf "\014\001\001\001[%s]\r", m; n = 0
      while (n < 180000) {
        r = "\014\001\001\001"; k = 30
        for (p = 1; p < 37; p++) if (rand() * (37 - p) < k) { r = r "T"; k-- } else r = r "-"
        printf "%s\r", r; n += 42
        for (i = 0; i < 9; i++) { printf "P\001%" i "s\r", ""; n += 3 + i }
      }
      printf "\016" }'
  } >looks.pfs
  expect "180 KB of a new look on every line to odt within 200 MB" \
    bash -c "(export MALLOC_ARENA_MAX=1; ulimit -v 200000; '$pfsconv' -j 1 -o looks.odt looks.pfs) &&
      unzip -tq looks.odt >/dev/null && [ \$(unzip -p looks.odt content.xml |
      grep -o 'style:family=\"paragraph\"' | wc -l) -gt 15000 ]"
  expect "180 KB of a new look on every line to fodt within 200 MB" \
    bash -c "(export MALLOC_ARENA_MAX=1; ulimit -v 200000; '$pfsconv' -j 1 -o looks.fodt looks.pfs) &&
      tail -c 20 looks.fodt | grep -q '</office:document>\$'"
  expect "180 KB of a new look on every line to pdf within 200 MB" \
    bash -c "(export MALLOC_ARENA_MAX=1; ulimit -v 200000; '$pfsconv' -j 1 -o looks.pdf looks.pfs) &&
      qpdf --check looks.pdf >/dev/null"
  # DOCX gives each paragraph its own properties: nothing kept per look.
  expect "180 KB of a new look on every line to docx within 200 MB" \
    bash -c "(export MALLOC_ARENA_MAX=1; ulimit -v 200000; '$pfsconv' -j 1 -o looks.docx looks.pfs) &&
      unzip -tq looks.docx >/dev/null && [ \$(unzip -p looks.docx word/document.xml |
      grep -o '<w:tabs>' | wc -l) -gt 15000 ]"
fi

# The man page renders without a warning and names every option of --help
# and every call the trace writes.
manpage=$here/../../cli/pfsconv.1
if command -v man >/dev/null; then
  warnings=$(MANWIDTH=80 man --warnings -l "$manpage" 2>&1 >/dev/null)
  expect "man page renders cleanly" [ -z "$warnings" ]
  [[ -z $warnings ]] || echo "$warnings"
fi
mansource=$(sed 's/\\-/-/g; s/\\f[BIRP]//g' "$manpage")
for option in $("$pfsconv" --help | grep -oE -- '(^|[ ,])--?[a-zA-Z][a-z-]*' | tr -d ' ,' | sort -u); do
  expect "man page names $option" grep -qE -- "(^|[^a-z-])$option([^a-z-]|\$)" <<<"$mansource"
done
for doc in "${documents[@]}"; do "$pfsconv" -t trace "$doc"; done | awk '{ print $1 }' | sort -u \
  >"$work/calls"
while read -r call; do
  [[ $call == "#" ]] && continue
  expect "man page shows the trace line $call" grep -q "^$call\b" <<<"$mansource"
done <"$work/calls"

# A zip format is not written to a terminal, and many files on a terminal get
# a progress bar; both need a terminal, which script(1) provides.
if command -v script >/dev/null; then
  script -qec "'$pfsconv' -t odt docs/letter.pfs" /dev/null >"$work/tty" 2>&1
  expect "odt refused on a terminal" grep -q "not writing odt to a terminal" "$work/tty"
  mkdir many
  for i in 1 2 3 4 5 6; do cp docs/letter.pfs "many/letter$i.pfs"; done
  script -qec "'$pfsconv' -o many-out many" /dev/null >"$work/tty" 2>&1
  expect "progress bar on a terminal" grep -q '\[#*\] 6/6' "$work/tty"
fi

echo "pfsconv commands: $passed passed, $failed failed, $skipped skipped"
[[ $failed -eq 0 ]]
