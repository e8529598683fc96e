#!/usr/bin/env bash
# The OASIS ODF 1.2 RELAX NG schemas, with jing, validate every member of
# the ODT and the FODT of each example document and of generated documents
# of every layout family. A copy with an element the schema does not know,
# and a manifest without its version, must fail, so that a check that
# passes whatever it reads cannot pass here.
#
# Usage: odf_schema_check.sh PFSCONV EXAMPLES_DIR MAKE_BENCH_DOCUMENT SCHEMA_DIR
# Exit status 77 (skipped) when jing is missing, unless
# PFS_REQUIRE_LIBREOFFICE=1 (CI's switch for the real consumers).
set -u
pfsconv=$(realpath "$1")
examples=$(realpath "$2")
generator=$(realpath "$3")
schemas=$(realpath "$4")

for schema in schema.rng manifest-schema.rng; do
  if [[ ! -r $schemas/$schema ]]; then
    echo "FAIL the ODF 1.2 schema $schemas/$schema is missing"
    exit 1
  fi
done
source "$(dirname "${BASH_SOURCE[0]}")/consumers.sh"
require_programs jing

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
for family in layouts1to3 layouts4to5 layout6gen2 layout6gen3; do
  for size in 64K 1M; do
    "$generator" "$family" "$size" "$work/$family-$size.pfs" || exit 1
    documents+=("$work/$family-$size.pfs")
  done
done

parts=()
manifests=()
for doc in "${documents[@]}"; do
  base=$work/$(basename "${doc%.*}")
  if ! "$pfsconv" -q -t odt -o "$base.odt" "$doc" || ! "$pfsconv" -q -t fodt -o "$base.fodt" "$doc"; then
    echo "FAIL pfsconv $doc"
    exit 1
  fi
  mkdir "$base.d" && unzip -q "$base.odt" -d "$base.d" || exit 1
  for part in content styles meta settings; do parts+=("$base.d/$part.xml"); done
  parts+=("$base.fodt")
  manifests+=("$base.d/META-INF/manifest.xml")
done

# -i: the 1.2 schema's IDs break the DTD-compatibility rules, which it does
# not claim to keep; jing checks them unless told not to.
validate() { jing -i "$schemas/$1" "${@:2}" 2>"$work/jing.err"; }
status=0
if ! validate schema.rng "${parts[@]}" || ! validate manifest-schema.rng "${manifests[@]}"; then
  echo "FAIL the ODF 1.2 schemas find errors (above)"
  cat "$work/jing.err"
  status=1
fi

first=${parts[4]}
sed 's|<office:text>|<office:text><text:not-an-element/>|' "$first" >"$work/damaged.fodt"
sed 's| manifest:version="[^"]*"||' "${manifests[0]}" >"$work/damaged-manifest.xml"
if validate schema.rng "$work/damaged.fodt" >/dev/null; then
  echo "FAIL jing passes an FODT with an unknown element"
  status=1
fi
if validate manifest-schema.rng "$work/damaged-manifest.xml" >/dev/null; then
  echo "FAIL jing passes a manifest without its version"
  status=1
fi
[[ $status -eq 0 ]] &&
  echo "ODF 1.2 schemas: ${#documents[@]} documents valid, ${#parts[@]} parts and ${#manifests[@]} manifests"
exit $status
