"""LibreOffice opens PFS documents through the pfsfilter extension.

The extension is installed with unopkg into a profile of its own, then
soffice converts every example document (under its own name, and as copies
named like a document of another kind and like a text file, so that only the
content can tell), a damaged one and a few files that are not PFS documents,
headless:

- to text, which must equal pfsconv's text output, once LibreOffice's text
  export has had its changes undone: the byte-order mark it writes first,
  CR LF line ends, and no page header or footer lines (those are checked in
  the ODT instead);
- to PDF, which must be a PDF with a page for each of the document's pages;
- to ODT, whose paragraphs, bold, italic and underlined characters, tab
  stops, header and footer must be those of pfsconv's own ODT.

The converter the extension runs is a wrapper that logs each call: the
files that are not PFS documents must never reach it. A converter that
fails, one that writes nothing and one that hangs (with a timeout of a few
seconds), set in the extension's settings, must each give LibreOffice's load
error and no output. A code page given with --infilter="FILTER:CP850" must
be the one the text is read in.

Usage: extension_check.py OXT PFSCONV EXAMPLES_DIR WORK_DIR
(extension_check.sh runs it when LibreOffice is installed.)
"""

import difflib
import os
import re
import shutil
import signal
import subprocess
import sys
import time
from xml.sax.saxutils import escape

import odt_facts

SOFFICE_LIMIT = 300  # seconds for one soffice run; one that takes longer hangs
HANG_TIMEOUT = 3  # the converter timeout the hanging converter is given

failures = []


def fail(message):
    failures.append(message)
    print("FAIL " + message, flush=True)


class Office:
    """soffice and unopkg on a profile in WORK_DIR.

    As root unopkg installs only for all users: there the all-users
    extension folder is moved into WORK_DIR as well, so that nothing
    outside it changes.
    """

    def __init__(self, work):
        self.work = work
        # LibreOffice's Python finds its library through the first python3
        # on PATH: another Python's there (a virtual environment, a Python
        # of its own build) breaks every Python component. Debian's is in
        # /usr/bin.
        self.path = "/usr/bin:" + os.environ.get("PATH", "")
        self.options = ["-env:UserInstallation=file://" + os.path.join(work, "profile")]
        self.shared = os.geteuid() == 0
        if self.shared:
            self.options.append("-env:UNO_SHARED_PACKAGES_CACHE=file://" +
                                os.path.join(work, "shared-extensions"))

    def install(self, oxt):
        command = ["unopkg", "add"] + (["--shared"] if self.shared else []) + self.options
        result = subprocess.run(command + [oxt], stdin=subprocess.DEVNULL,
                                capture_output=True, text=True, timeout=SOFFICE_LIMIT,
                                env=dict(os.environ, PATH=self.path))
        if result.returncode != 0:
            print(result.stdout + result.stderr)
            fail("unopkg add %s: status %d" % (oxt, result.returncode))
            sys.exit(1)

    def configure(self, **settings):
        """Sets the extension's converter settings in the profile, as the
        Expert Configuration dialog would."""
        path = os.path.join(self.work, "profile", "user", "registrymodifications.xcu")
        with open(path, encoding="utf-8") as f:
            items = f.read()
        added = "".join(
            '<item oor:path="/org.pfsfilter.Settings/Converter"><prop oor:name="%s" '
            'oor:op="fuse"><value>%s</value></prop></item>\n' % (name, escape(str(value)))
            for name, value in settings.items())
        with open(path, "w", encoding="utf-8") as f:
            f.write(items.replace("</oor:items>", added + "</oor:items>"))

    def convert(self, to, files, outdir, env, infilter=None):
        """Runs one soffice on files; its output and how long it took."""
        os.makedirs(outdir, exist_ok=True)
        start = time.monotonic()
        # A session of its own, so that a soffice that hangs goes whole.
        office = subprocess.Popen(
            ["soffice"] + self.options + ["--headless", "--norestore", "--convert-to", to,
                                          "--outdir", outdir] +
            (["--infilter=" + infilter] if infilter else []) + files,
            stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
            text=True, env=dict(env, PATH=self.path), start_new_session=True)
        try:
            log, _ = office.communicate(timeout=SOFFICE_LIMIT)
        except subprocess.TimeoutExpired:
            fail("soffice --convert-to %s did not finish within %d s" % (to, SOFFICE_LIMIT))
            os.killpg(office.pid, signal.SIGKILL)
            log, _ = office.communicate()
        return log, time.monotonic() - start


def write_script(path, body):
    with open(path, "w") as f:
        f.write("#!/bin/bash\n" + body)
    os.chmod(path, 0o755)


def pfsconv_output(pfsconv, source, to, target):
    # 3: converted, with a warning of damage (the damaged document's)
    status = subprocess.run([pfsconv, "-q", "-t", to, "-o", target, "--", source]).returncode
    if status not in (0, 3):
        raise subprocess.CalledProcessError(status, pfsconv)


def not_pfs_files():
    """Files that come near a signature but are no PFS document."""
    def at(size, *parts):
        data = bytearray(b"x" * size)
        for offset, text in parts:
            data[offset:offset + len(text)] = text
        return bytes(data)

    return {
        "junk-noise.dat": bytes((i * 73 + 11) % 256 for i in range(3000)),
        "junk-version-3.dat": at(2000, (641, b"WRD PC"), (649, b"3")),
        "junk-ibm-letters.dat": at(2000, (641, b"IBMabc")),
        "junk-cut-signature.dat": at(644, (641, b"TYP")),
        "junk-near-gerbil.dat": at(1000, (9, b"GERBILDOX")),
    }


def compare_text(name, expected_path, exported_path, facts):
    try:
        with open(exported_path, encoding="utf-8") as f:
            exported = f.read()
    except OSError:
        fail("%s: LibreOffice wrote no text" % name)
        return
    exported = exported.removeprefix("\ufeff").replace("\r\n", "\n")
    with open(expected_path, encoding="utf-8") as f:
        lines = f.read().splitlines(keepends=True)
    header = "\n".join(facts["header"]).splitlines()
    footer = "\n".join(facts["footer"]).splitlines()
    if [l.rstrip("\n") for l in lines[:len(header)]] != header or \
            [l.rstrip("\n") for l in lines[len(lines) - len(footer):]] != footer:
        fail("%s: pfsconv's text does not start with the header %r and end with the footer %r"
             % (name, header, footer))
        return
    body = "".join(lines[len(header):len(lines) - len(footer)])
    if exported != body:
        fail("%s: LibreOffice's text differs from pfsconv's:\n%s" % (name, "".join(
            difflib.unified_diff(body.splitlines(True), exported.splitlines(True),
                                 "pfsconv", "LibreOffice"))))


def page_count(pdf):
    with open(pdf, "rb") as f:
        data = f.read()
    if not data.startswith(b"%PDF-"):
        return None
    return len(re.findall(rb"/Type\s*/Page(?![a-zA-Z])", data))


def main():
    oxt, pfsconv, examples, work = (os.path.abspath(a) for a in sys.argv[1:5])
    started = time.monotonic()
    shutil.rmtree(work, ignore_errors=True)
    inputs, expected = os.path.join(work, "in"), os.path.join(work, "expected")
    os.makedirs(inputs)
    os.makedirs(expected)

    documents = []  # the names of the PFS documents in inputs
    for entry in sorted(os.listdir(examples)):
        if not entry.endswith(".pfs"):
            continue
        base = entry[:-4]
        for name in (entry, "copy of %s.doc" % base, "%s as text.txt" % base):
            shutil.copy(os.path.join(examples, entry), os.path.join(inputs, name))
            documents.append(name)
    if not documents:
        fail("no example document in " + examples)
        return
    with open(os.path.join(examples, "write-b.pfs"), "rb") as f:
        write_b = bytearray(f.read())
    # The other signature of layouts 1 and 2; and the first example cut off
    # in the middle of its text.
    write_b[641:647] = b"TYPE 2"
    with open(os.path.join(inputs, "type-2-signature"), "wb") as f:
        f.write(write_b)
    with open(os.path.join(examples, "write-a.pfs"), "rb") as f:
        whole = f.read()
    # A name that a shell would take apart.
    damaged = 'damaged "write-a" $(exit 1); \u00fc'
    with open(os.path.join(inputs, damaged), "wb") as f:
        f.write(whole[:(1024 + len(whole)) // 2])
    documents += ["type-2-signature", damaged]
    junk = not_pfs_files()
    for name, data in junk.items():
        with open(os.path.join(inputs, name), "wb") as f:
            f.write(data)

    facts = {}
    for name in documents:
        stem = os.path.splitext(name)[0]
        source = os.path.join(inputs, name)
        pfsconv_output(pfsconv, source, "text", os.path.join(expected, stem + ".txt"))
        pfsconv_output(pfsconv, source, "odt", os.path.join(expected, stem + ".odt"))
        facts[name] = odt_facts.facts(os.path.join(expected, stem + ".odt"))

    calls = os.path.join(work, "converter-calls")
    wrapper = os.path.join(work, "logging-pfsconv")
    write_script(wrapper, 'printf "%%s\\n" "${@: -1}" >> "%s"\nexec "%s" "$@"\n' % (calls, pfsconv))
    env = {k: v for k, v in os.environ.items() if not k.startswith("PFSCONV")}
    env["PFSCONV"] = wrapper

    office = Office(work)
    office.install(oxt)
    times = {}
    names = sorted(documents)
    files = [os.path.join(inputs, n) for n in names]
    for to, outdir, extra in (("txt:Text (encoded):UTF8", "txt", list(junk)),
                              ("pdf", "pdf", []), ("odt", "odt", [])):
        log, times[outdir] = office.convert(
            to, files + [os.path.join(inputs, n) for n in extra], os.path.join(work, outdir), env)
        with open(os.path.join(work, outdir + ".log"), "w") as f:
            f.write(log)

    with open(calls) as f:
        converted = [os.path.basename(line.rstrip("\n")) for line in f]
    for name in names:
        if converted.count(name) != 3:
            fail("%s: the converter ran %d times for 3 conversions" % (name, converted.count(name)))
    for name in junk:
        if name in converted:
            fail("%s: not a PFS document, but the detection took it" % name)

    for name in names:
        stem = os.path.splitext(name)[0]
        compare_text(name, os.path.join(expected, stem + ".txt"),
                     os.path.join(work, "txt", stem + ".txt"), facts[name])
        breaks = sum(1 for p in facts[name]["body"] if p["page_break"])
        pages = page_count(os.path.join(work, "pdf", stem + ".pdf")) \
            if os.path.exists(os.path.join(work, "pdf", stem + ".pdf")) else None
        if pages != breaks + 1:
            fail("%s: the PDF has %s pages, the document %d" % (name, pages, breaks + 1))
        odt = os.path.join(work, "odt", stem + ".odt")
        if not os.path.exists(odt):
            fail("%s: LibreOffice wrote no ODT" % name)
            continue
        got = odt_facts.facts(odt)
        if got != facts[name]:
            for part in ("header", "footer", "tab_interval"):
                if got[part] != facts[name][part]:
                    fail("%s: %s %r, pfsconv's ODT has %r"
                         % (name, part, got[part], facts[name][part]))
            ours, theirs = facts[name]["body"], got["body"]
            for i, (a, b) in enumerate(zip(ours, theirs)):
                if a != b:
                    fail("%s: paragraph %d is\n  %r\nin LibreOffice, in pfsconv's ODT\n  %r"
                         % (name, i + 1, b, a))
            if len(ours) != len(theirs):
                fail("%s: %d paragraphs, pfsconv's ODT has %d" % (name, len(theirs), len(ours)))

    # What the comparisons rest on is there: bold, headers and tab stops.
    for what in ("bold", "tabs"):
        if not any(p[what] for f in facts.values() for p in f["body"]):
            fail("no example document has %s to compare" % what)
    if not all(f["header"] for f in facts.values()):
        fail("an example document has no header to compare")

    # The code page from the filter options of --infilter.
    cafe = os.path.join(inputs, "cafe-cp850.pfs")
    shutil.copy(os.path.join(examples, "cafe-cp437.pfs"), cafe)
    subprocess.run([pfsconv, "-q", "-e", "CP850", "-o", os.path.join(expected, "cafe-cp850.txt"),
                    cafe], check=True)
    subprocess.run([pfsconv, "-q", "-e", "CP850", "-o", os.path.join(expected, "cafe-cp850.odt"),
                    cafe], check=True)
    log, times["infilter"] = office.convert("txt:Text (encoded):UTF8", [cafe],
                                            os.path.join(work, "infilter"), env,
                                            infilter="PFS First Choice 3.0:CP850")
    compare_text("cafe-cp850.pfs (--infilter with CP850)", os.path.join(expected, "cafe-cp850.txt"),
                 os.path.join(work, "infilter", "cafe-cp850.txt"),
                 odt_facts.facts(os.path.join(expected, "cafe-cp850.odt")))

    # A converter that fails, writes nothing or hangs, set in the
    # extension's settings (path and timeout) rather than the environment;
    # for works.pfs it is pfsconv, so that a setting that is not read shows.
    broken = os.path.join(work, "broken-pfsconv")
    write_script(broken, 'case "${@: -1}" in\n'
                 '  *works*) exec "%s" "$@" ;;\n'
                 '  *hangs*) sleep 300; exit 0 ;;\n'
                 '  *empty*) exit 0 ;;\n'
                 '  *) echo "cannot convert" >&2; exit 1 ;;\n'
                 'esac\n' % pfsconv)
    faults = ["fails.pfs", "empty.pfs", "hangs.pfs"]
    for name in faults + ["works.pfs"]:
        shutil.copy(os.path.join(examples, "write-a.pfs"), os.path.join(inputs, name))
    del env["PFSCONV"]
    office.configure(Path=broken, Timeout=HANG_TIMEOUT)
    log, times["faults"] = office.convert(
        "txt:Text (encoded):UTF8", [os.path.join(inputs, n) for n in faults + ["works.pfs"]],
        os.path.join(work, "faults"), env)
    refused = log.count("source file could not be loaded")
    left = os.listdir(os.path.join(work, "faults"))
    if refused != len(faults) or left != ["works.txt"]:
        fail("failing converters: %d load errors for %d files, output %s:\n%s"
             % (refused, len(faults), left, log))
    if times["faults"] > HANG_TIMEOUT + 30:
        fail("a hanging converter held LibreOffice for %.0f s" % times["faults"])

    print("soffice runs: " + ", ".join("%s %.1f s" % item for item in times.items()) +
          "; all told %.1f s" % (time.monotonic() - started))


if __name__ == "__main__":
    main()
    if failures:
        sys.exit(1)
    print("LibreOffice opened every document through the extension as pfsconv converts it")
