#!/usr/bin/env bash
# The README's first command on a fresh Debian system: ./scripts/demo in a
# copy of the tree, in a minimal system made by fresh_root.sh, must install
# the converter's build packages and none of the tests', build no test,
# convert the examples and install pfsconv with --install into a prefix on
# PATH, where it then runs by its name.
#
# Usage: tests/package/demo_check.sh (from the tree; needs root or sudo and
# debootstrap, which scripts/install-deps --package installs)
set -euo pipefail
cd "$(dirname "$0")/../.."
sudo=""
[[ $(id -u) -ne 0 ]] && sudo="sudo"
work=$(mktemp -d)
trap '$sudo rm -rf "$work"' EXIT
root=$work/fresh
status=0
fail() {
  echo "FAIL $*"
  status=1
}

echo "== a fresh Debian system"
tests/package/fresh_root.sh make "$root"
git ls-files -z --cached --others --exclude-standard |
  while IFS= read -r -d '' f; do [[ -e $f ]] && printf '%s\0' "$f"; done |
  tar --null -T - -cf - | $sudo tar -xf - -C "$root/tmp/check"

echo "== ./scripts/demo --install /usr/local there"
if ! tests/package/fresh_root.sh run "$root" sh -c 'cd /tmp/check && JOBS=4 ./scripts/demo --install /usr/local' \
  >"$work/demo.log" 2>&1; then
  tail -n 30 "$work/demo.log"
  echo "FAIL ./scripts/demo on a fresh system" >&2
  exit 1
fi
grep -q '^== Installed: /usr/local/bin/pfsconv' "$work/demo.log" ||
  fail "the demo does not say where pfsconv is"

# What the tests alone need stays out; what the converter needs came in.
for package in libgtest-dev clang libodfgen-dev python3-pytest; do
  tests/package/fresh_root.sh run "$root" dpkg-query -W -f='${Status}' "$package" 2>/dev/null |
    grep -q "install ok installed" && fail "the demo installed $package, which only the tests need"
done
tests/package/fresh_root.sh run "$root" dpkg-query -W -f='${Status}' librevenge-dev |
  grep -q "install ok installed" || fail "librevenge-dev is not installed"
[[ -e $root/tmp/check/build-demo/tests ]] && fail "the demo built the tests"

text=$(tests/package/fresh_root.sh run "$root" PATH=/usr/local/bin:/usr/bin:/bin \
  sh -c 'cd /tmp/check && pfsconv examples/write-a.pfs' 2>&1) ||
  fail "pfsconv by its name after the demo: $text"
grep -q "March 14th, 1991" <<<"$text" || fail "pfsconv's text of write-a.pfs: $text"
for format in odt fodt html epub; do
  [[ -s $root/tmp/check/out/write-a.$format ]] || fail "the demo wrote no out/write-a.$format"
done

[[ $status -eq 0 ]] && echo "the demo installs, builds and converts on a fresh Debian system"
exit $status
