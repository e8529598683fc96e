#!/usr/bin/env bash
# The LibreOffice extension of the packages, as LibreOffice finds it: a
# bundled extension under ROOT/usr/lib/libreoffice/share/extensions, which
# soffice is pointed at instead of its own folder, opens a PFS document in a
# fresh profile without unopkg. Its converter is ROOT's pfsconv; the
# extension itself names /usr/bin/pfsconv, where the package puts it.
# And the double-click: the shared MIME database with ROOT's types gives the
# document its type by content, and the desktop entry of ROOT is what the
# desktop opens that type with.
#
# Usage: bundled_extension_check.sh ROOT EXAMPLE
# Exit status 77 (skipped) without soffice, once the rest is checked, unless
# PFS_REQUIRE_LIBREOFFICE=1.
set -u
root=$(realpath "$1")
example=$2
extensions=$root/usr/lib/libreoffice/share/extensions
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
status=0
fail() {
  echo "FAIL $*"
  status=1
}

for f in META-INF/manifest.xml description.xml pfsfilter.py Types.xcu Filter.xcu Settings.xcs; do
  [[ -f $extensions/pfsfilter/$f ]] || fail "the bundled extension has no $f"
done
grep -q '^INSTALLED_CONVERTER = "/usr/bin/pfsconv"$' "$extensions/pfsfilter/pfsfilter.py" ||
  fail "the bundled extension does not name /usr/bin/pfsconv"

# The double-click, as a file manager resolves it: the content type from the
# shared MIME database, the application from the desktop entries' cache.
data=$work/data
mkdir -p "$data/mime/packages" "$data/applications"
cp "$root"/usr/share/mime/packages/*.xml "$data/mime/packages/"
cp "$root"/usr/share/applications/*.desktop "$data/applications/"
desktop-file-validate "$data"/applications/*.desktop || fail "desktop-file-validate"
# They warn that the folder is not the system's: it is meant not to be.
if ! { update-mime-database "$data/mime" && update-desktop-database "$data/applications"; } \
  >"$work/databases.log" 2>&1; then
  cat "$work/databases.log"
  fail "update-mime-database or update-desktop-database"
fi
cp "$example" "$work/letter"
xdg=(env XDG_DATA_HOME="$work/none" XDG_CONFIG_HOME="$work/none" XDG_CONFIG_DIRS="$work/none"
  XDG_CURRENT_DESKTOP= XDG_DATA_DIRS="$data:/usr/share")
type=$("${xdg[@]}" gio info -a standard::content-type "$work/letter" |
  awk '$1 == "standard::content-type:" {print $2}')
[[ $type == application/x-pfs-* ]] || fail "$example without its name has the type '$type'"
application=$("${xdg[@]}" xdg-mime query default "$type")
grep -q '^Exec=libreoffice --writer %U$' "$data/applications/$application" 2>/dev/null ||
  fail "the type $type opens with '$application', not LibreOffice Writer"

if ! command -v soffice >/dev/null 2>&1; then
  if [[ ${PFS_REQUIRE_LIBREOFFICE:-} == 1 ]]; then
    fail "soffice is not installed and PFS_REQUIRE_LIBREOFFICE=1"
    exit 1
  fi
  [[ $status -eq 0 ]] || exit $status
  echo "SKIP soffice is not installed: the bundled extension is not opened"
  exit 77
fi

libdir=$(dirname "$(find "$root/usr/lib" -name 'libpfsconv.so.1' -print -quit)")
cat >"$work/pfsconv" <<EOF
#!/bin/sh
LD_LIBRARY_PATH="$libdir" exec "$root/usr/bin/pfsconv" "\$@"
EOF
chmod +x "$work/pfsconv"
cp "$example" "$work/letter.pfs"
"$work/pfsconv" -q -o "$work/expected.txt" "$work/letter.pfs" || fail "the packaged pfsconv"

# Debian's Python, whose uno module LibreOffice's Python components need.
PATH=/usr/bin:$PATH PFSCONV=$work/pfsconv timeout 300 soffice \
  "-env:UserInstallation=file://$work/profile" "-env:BUNDLED_EXTENSIONS=file://$extensions" \
  --headless --norestore --convert-to "txt:Text (encoded):UTF8" --outdir "$work/out" \
  "$work/letter.pfs" >"$work/soffice.log" 2>&1
if [[ ! -f $work/out/letter.txt ]]; then
  cat "$work/soffice.log"
  fail "soffice with the bundled extension did not open $example"
else
  # LibreOffice's first line (after its byte-order mark) is one of pfsconv's:
  # the document's, not its bytes read as text.
  line=$(sed '1s/^\xef\xbb\xbf//' "$work/out/letter.txt" | grep -m1 '[A-Za-z]')
  [[ -n $line ]] && grep -qxF "$line" "$work/expected.txt" ||
    fail "LibreOffice's text of $example starts with '$line', not a line of pfsconv's"
fi
[[ $status -eq 0 ]] && echo "LibreOffice opened $example through the bundled extension"
exit $status
