# Sourced by the checks that run an output's real consumer. A consumer that is
# missing skips the check (status 77) or, when PFS_REQUIRE_LIBREOFFICE=1 (CI's
# switch for the real consumers), fails it.

# The epubcheck that Debian's epubcheck package ships, run with java.
epubcheck_jar=/usr/share/java/epubcheck.jar

# consumer_missing WHAT [PART]: WHAT is not installed. Under the switch this
# fails the check at once; otherwise it skips the whole check, or with PART
# only that part, when the caller goes on (status 1).
consumer_missing() {
  if [[ ${PFS_REQUIRE_LIBREOFFICE:-} == 1 ]]; then
    echo "FAIL $1 is not installed (scripts/install-deps --libreoffice installs it)"
    exit 1
  fi
  if [[ $# -gt 1 ]]; then
    echo "SKIP $2: $1 is not installed"
    return 1
  fi
  echo "SKIP $1 is not installed (set PFS_REQUIRE_LIBREOFFICE=1 to make this a failure)"
  exit 77
}

# require_programs PROGRAM...: each is on PATH, or the check is skipped.
require_programs() {
  local program
  for program; do
    command -v "$program" >/dev/null 2>&1 || consumer_missing "$program"
  done
}

# have_epubcheck: epubcheck and java are there.
have_epubcheck() {
  [[ -r $epubcheck_jar ]] && command -v java >/dev/null 2>&1
}
