"""What a LibreOffice user gets from the pfsfilter extension, read through UNO.

A headless soffice with the extension installed in a profile of its own is
driven from here: each document is loaded with loadComponentFromURL and an
interaction handler of this test, which records every request the import
makes. Then:

- the document properties (title, date, language, description and the
  user-defined "Original format") are those of pfsconv's ODT, both through
  UNO and in the meta.xml of the document stored again as ODT;
- a damaged document opens with what could be read, and its warning reaches
  the interaction handler (as the text LibreOffice's own handler would show),
  an info bar over the view and the property "Conversion warnings";
- a converter that hangs, one that fails and a file over the MaxSize setting
  fail the load, each with its reason at the interaction handler;
- the code page comes from the filter options, else from the Encoding
  setting, else CP437;
- a PFS document named .txt opens through the extension, a text file
  as text.

Usage: import_check.py OXT PFSCONV EXAMPLES_DIR WORK_DIR
(extension_check.sh runs it when LibreOffice is installed.)
"""

import os
import shutil
import subprocess
import sys
import time
import zipfile
import xml.etree.ElementTree as ET

from extension_check import Office, fail, failures, pfsconv_output, write_script

import uno
import unohelper

# The pyuno of Python 3.11 cannot hand an exception back as a value (as
# XInteractionRequest.getRequest does): it sets "args" on the UNO struct.
_struct_setattr = uno._uno_struct__setattr__


def _exception_setattr(self, name, value):
    if name == "args" and isinstance(self, BaseException):
        return BaseException.__setattr__(self, name, value)
    return _struct_setattr(self, name, value)


uno._uno_struct__setattr__ = _exception_setattr
from com.sun.star.beans import PropertyValue
from com.sun.star.connection import NoConnectException
from com.sun.star.task import XInteractionHandler
from com.sun.star.task.InteractionClassification import ERROR, WARNING

HANG_TIMEOUT = 3  # the converter timeout the hanging converter is given
MTIME = 669463200  # 1991-03-21 10:00:00 UTC, the examples' file date here
DAMAGE = "the file ends before the document-end mark"  # pfsconv's warning

NS = {
    "office": "urn:oasis:names:tc:opendocument:xmlns:office:1.0",
    "meta": "urn:oasis:names:tc:opendocument:xmlns:meta:1.0",
    "dc": "http://purl.org/dc/elements/1.1/",
}


def pv(name, value):
    return PropertyValue(name, 0, value, 0)


class Recorder(unohelper.Base, XInteractionHandler):
    """An interaction handler that keeps each request and approves it."""

    def __init__(self):
        self.requests = []

    def handle(self, request):
        self.requests.append(request.getRequest())
        for continuation in request.getContinuations():
            if hasattr(continuation, "select"):
                continuation.select()
                break


class Session:
    """One soffice listening on a pipe, and the desktop to load with."""

    def __init__(self, office, env):
        self.pipe = "pfsfilter-test-%d" % os.getpid()
        self.process = subprocess.Popen(
            ["soffice"] + office.options +
            ["--headless", "--norestore", "--accept=pipe,name=%s;urp;" % self.pipe],
            stdin=subprocess.DEVNULL, env=dict(env, PATH=office.path), start_new_session=True)
        local = uno.getComponentContext()
        resolver = local.ServiceManager.createInstanceWithContext(
            "com.sun.star.bridge.UnoUrlResolver", local)
        deadline = time.monotonic() + 120
        while True:
            try:
                self.ctx = resolver.resolve(
                    "uno:pipe,name=%s;urp;StarOffice.ComponentContext" % self.pipe)
                break
            except NoConnectException:
                if time.monotonic() > deadline or self.process.poll() is not None:
                    raise
                time.sleep(0.3)
        self.smgr = self.ctx.ServiceManager
        self.desktop = self.smgr.createInstanceWithContext("com.sun.star.frame.Desktop", self.ctx)
        self.strings = self.smgr.createInstanceWithContext(
            "com.sun.star.task.InteractionRequestStringResolver", self.ctx)

    def configure(self, **settings):
        """The extension's settings, as the Expert Configuration sets them;
        None empties one, which the extension takes as its default."""
        provider = self.smgr.createInstanceWithContext(
            "com.sun.star.configuration.ConfigurationProvider", self.ctx)
        access = provider.createInstanceWithArguments(
            "com.sun.star.configuration.ConfigurationUpdateAccess",
            (pv("nodepath", "/org.pfsfilter.Settings/Converter"),))
        for name, value in settings.items():
            access.replaceByName(name, value)
        access.commitChanges()

    def load(self, path, hidden=True, **extra):
        """(the document or None, the recorder, the exception if it failed)."""
        recorder = Recorder()
        args = [pv("Hidden", hidden), pv("InteractionHandler", recorder)]
        args += [pv(k, v) for k, v in extra.items()]
        try:
            doc = self.desktop.loadComponentFromURL(
                uno.systemPathToFileUrl(path), "_blank", 0, tuple(args))
            return doc, recorder, None
        except Exception as e:
            return None, recorder, e

    def shown(self, request):
        """The text LibreOffice's own interaction handler shows for request."""
        class Wrapped(unohelper.Base, uno.getClass("com.sun.star.task.XInteractionRequest")):
            def getRequest(self):
                return request

            def getContinuations(self):
                return (Approve(),)

        class Approve(unohelper.Base, uno.getClass("com.sun.star.task.XInteractionApprove")):
            def select(self):
                pass

        found = self.strings.getStringFromInformationalRequest(Wrapped())
        return found.Value if found.IsPresent else None

    def close(self):
        try:
            self.desktop.terminate()
        except Exception:
            pass  # the bridge goes down with it
        try:
            self.process.wait(60)
        except subprocess.TimeoutExpired:
            os.killpg(self.process.pid, 9)
            self.process.wait()


def meta(odt):
    """meta.xml of an ODT: {"title", "date", "language", "description",
    user-defined names: values}."""
    with zipfile.ZipFile(odt) as z:
        root = ET.fromstring(z.read("meta.xml"))
    m = root.find("office:meta", NS)
    found = {}
    for key, tag in (("title", "dc:title"), ("date", "dc:date"), ("language", "dc:language"),
                     ("description", "dc:description")):
        e = m.find(tag, NS)
        found[key] = e.text if e is not None else None
    for e in m.findall("meta:user-defined", NS):
        found[e.get("{%s}name" % NS["meta"])] = e.text
    return found


def user_property(doc, name):
    """A user-defined document property, or None."""
    user = doc.getDocumentProperties().getUserDefinedProperties()
    if user.getPropertySetInfo().hasPropertyByName(name):
        return user.getPropertyValue(name)
    return None


def text_of(doc):
    return doc.getText().getString().replace("\r\n", "\n")


def main():
    oxt, pfsconv, examples, work = (os.path.abspath(a) for a in sys.argv[1:5])
    shutil.rmtree(work, ignore_errors=True)
    inputs = os.path.join(work, "in")
    os.makedirs(inputs)

    def put(name, data):
        path = os.path.join(inputs, name)
        with open(path, "wb") as f:
            f.write(data)
        os.utime(path, (MTIME, MTIME))
        return path

    def example(name):
        with open(os.path.join(examples, name), "rb") as f:
            return f.read()

    write_a = example("write-a.pfs")
    letter = put("letter.pfs", write_a)
    german = put("german.pfs", example("write-b.pfs"))
    damaged = put("damaged.pfs", write_a[:(1024 + len(write_a)) // 2])
    named_txt = put("letter.txt", write_a)
    plain_txt = put("notes.txt", b"A text file\nof two lines\n")
    cafe = put("cafe.pfs", example("cafe-cp437.pfs"))
    for name in ("hangs.pfs", "fails.pfs"):
        put(name, write_a)

    # The converter: pfsconv, with a language for german.pfs; one that
    # hangs or fails for the files so named.
    wrapper = os.path.join(work, "test-pfsconv")
    write_script(wrapper, 'case "${@: -1}" in\n'
                 '  *german*) exec "%s" --lang de-CH "$@" ;;\n'
                 '  *hangs*) sleep 300; exit 0 ;;\n'
                 '  *fails*) echo "pfsconv: ${@: -1}: cannot convert" >&2; exit 1 ;;\n'
                 '  *) exec "%s" "$@" ;;\n'
                 'esac\n' % (pfsconv, pfsconv))
    env = {k: v for k, v in os.environ.items() if not k.startswith("PFSCONV")}

    office = Office(work)
    office.install(oxt)
    session = Session(office, env)
    try:
        session.configure(Path=wrapper, Timeout=HANG_TIMEOUT)
        check_properties(session, pfsconv, work, letter, german)
        check_damage(session, damaged)
        check_failures(session, letter)
        check_code_pages(session, pfsconv, work, cafe)
        check_names(session, pfsconv, work, named_txt, plain_txt)
    finally:
        session.close()


def check_properties(session, pfsconv, work, letter, german):
    for path, language in ((letter, None), (german, "de-CH")):
        name = os.path.basename(path)
        expected = os.path.join(work, name + ".odt")
        pfsconv_output(pfsconv, path, "odt", expected)
        want = meta(expected)
        if language:
            want["language"] = language  # the wrapper's --lang
        doc, recorder, error = session.load(path)
        if doc is None:
            fail("%s: not loaded: %s" % (name, error))
            continue
        props = doc.getDocumentProperties()
        d = props.ModificationDate
        got = {
            "title": props.Title,
            "date": "%04d-%02d-%02dT%02d:%02d:%02dZ" % (d.Year, d.Month, d.Day, d.Hours,
                                                         d.Minutes, d.Seconds),
            "description": props.Description,
            "language": "-".join(p for p in (props.Language.Language, props.Language.Country)
                                 if p) or None,
            "Original format": user_property(doc, "Original format"),
        }
        expect = {
            "title": want["title"],
            "date": want["date"],
            "description": want["description"],
            "language": language,
            "Original format": want["description"].removeprefix("Original format: "),
        }
        if got != expect:
            fail("%s: properties through UNO %r, expected %r" % (name, got, expect))
        if language:
            locale = doc.createInstance("com.sun.star.text.Defaults").CharLocale
            if (locale.Language, locale.Country) != tuple(language.split("-")):
                fail("%s: the text's language is %s-%s, not %s"
                     % (name, locale.Language, locale.Country, language))
        if recorder.requests:
            fail("%s: an undamaged document asked the interaction handler %r"
                 % (name, recorder.requests))
        stored = os.path.join(work, "stored-" + name + ".odt")
        doc.storeToURL(uno.systemPathToFileUrl(stored), (pv("FilterName", "writer8"),))
        doc.close(True)
        again = meta(stored)
        wanted = {"title": expect["title"], "date": expect["date"],
                  "description": expect["description"], "language": language,
                  "Original format": expect["Original format"]}
        stored_facts = {k: again.get(k) for k in wanted}
        if stored_facts != wanted:
            fail("%s: stored as ODT, meta.xml has %r, expected %r" % (name, stored_facts, wanted))
        if "Conversion warnings" in again:
            fail("%s: an undamaged document has conversion warnings" % name)


def check_damage(session, damaged):
    # With a view, as a desktop user opens it, so that the info bar has a place.
    doc, recorder, error = session.load(damaged, hidden=False)
    if doc is None:
        fail("damaged.pfs: not loaded, though part of it can be read: %s" % error)
        return
    if "March 14th, 1991" not in text_of(doc):
        fail("damaged.pfs: the text that could be read is not there")
    warnings = [r for r in recorder.requests
                if getattr(r, "Classification", None) == WARNING and DAMAGE in r.Message]
    if len(warnings) != 1:
        fail("damaged.pfs: the interaction handler got %r, not one warning of %r"
             % (recorder.requests, DAMAGE))
    else:
        shown = session.shown(warnings[0])
        if not shown or DAMAGE not in shown or damaged not in shown:
            fail("damaged.pfs: LibreOffice's handler would show %r, without the file and %r"
                 % (shown, DAMAGE))
    if DAMAGE not in (user_property(doc, "Conversion warnings") or ""):
        fail("damaged.pfs: no property Conversion warnings with %r" % DAMAGE)
    if not doc.getCurrentController().hasInfobar("pfsfilter-damage"):
        fail("damaged.pfs: no info bar over the view")
    doc.close(True)


def check_failures(session, letter):
    inputs = os.path.dirname(letter)
    cases = [  # file, settings, what the reason must say
        ("hangs.pfs", {}, "did not finish within %d seconds" % HANG_TIMEOUT),
        ("fails.pfs", {}, "cannot convert"),
        ("letter.pfs", {"MaxSize": "1K"}, "%d bytes, larger than the limit of 1024 bytes; "
         "the setting MaxSize raises it" % os.path.getsize(letter)),
        ("letter.pfs", {"MaxSize": "lots"}, "the setting MaxSize 'lots' names no size"),
        ("letter.pfs", {"Encoding": "$(id)"}, "the setting Encoding '$(id)': no code page name"),
    ]
    for name, settings, reason in cases:
        session.configure(**settings)
        start = time.monotonic()
        doc, recorder, error = session.load(os.path.join(inputs, name))
        took = time.monotonic() - start
        session.configure(**{k: None for k in settings})
        if doc is not None:
            fail("%s: loaded, though the converter gave nothing" % name)
            doc.close(True)
        errors = [r for r in recorder.requests
                  if getattr(r, "Classification", None) == ERROR and reason in r.Message]
        if len(errors) != 1:
            fail("%s: the interaction handler got %r, not one error with %r"
                 % (name, [getattr(r, "Message", r) for r in recorder.requests], reason))
        elif reason not in (session.shown(errors[0]) or ""):
            fail("%s: LibreOffice's handler would show %r, without %r"
                 % (name, session.shown(errors[0]), reason))
        if took > HANG_TIMEOUT + 30:
            fail("%s: the load took %.0f s" % (name, took))


def check_code_pages(session, pfsconv, work, cafe):
    def expected(code_page):
        out = os.path.join(work, "cafe-%s.txt" % code_page)
        subprocess.run([pfsconv, "-q", "-e", code_page, "-o", out, cafe], check=True)
        with open(out, encoding="utf-8") as f:
            return f.read()

    cp437, cp850 = expected("CP437"), expected("CP850")
    if cp437 == cp850:
        fail("cafe-cp437.pfs reads the same in CP437 and CP850: nothing to compare")
        return
    cases = [  # filter options, Encoding setting, the text it must equal
        (None, None, cp437),
        ("CP850", None, cp850),
        ("IBM_850", None, cp850),  # LibreOffice's own name of the code page
        (None, "CP850", cp850),
        ("CP437", "CP850", cp437),  # the filter options win
    ]
    for options, setting, want in cases:
        session.configure(Encoding=setting)
        extra = {"FilterName": "PFS First Choice 3.0"}
        if options:
            extra["FilterOptions"] = options
        doc, recorder, error = session.load(cafe, **extra)
        if doc is None:
            fail("cafe-cp437.pfs with options %r, setting %r: not loaded: %s"
                 % (options, setting, error))
            continue
        got = text_of(doc)
        doc.close(True)
        # LibreOffice's body has no header or footer lines; pfsconv's text has.
        if got.strip() not in want:
            fail("cafe-cp437.pfs with options %r, setting %r: the text is not %s's"
                 % (options, setting, "CP850" if want is cp850 else "CP437"))
    session.configure(Encoding=None)
    doc, recorder, error = session.load(cafe, FilterName="PFS First Choice 3.0",
                                        FilterOptions="--help")
    if doc is not None:
        fail("filter options --help loaded a document")
        doc.close(True)
    elif not any("no code page name" in getattr(r, "Message", "") for r in recorder.requests):
        fail("filter options --help: no error says so: %r" % recorder.requests)


def check_names(session, pfsconv, work, named_txt, plain_txt):
    doc, _, error = session.load(named_txt)
    if doc is None or "March 14th, 1991" not in text_of(doc) or \
            user_property(doc, "Original format") != "PFS: WRITE A":
        fail("letter.txt, a PFS document: not opened through the extension (%s)" % error)
    if doc is not None:
        doc.close(True)
    doc, _, error = session.load(plain_txt)
    if doc is None or text_of(doc) != "A text file\nof two lines":
        fail("notes.txt, a text file: not opened as text (%s)" % error)
    if doc is not None:
        doc.close(True)


if __name__ == "__main__":
    main()
    if failures:
        sys.exit(1)
    print("LibreOffice showed each document's properties, damage and failure as expected")
