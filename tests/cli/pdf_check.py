"""The PDF in its real readers, for every example and generated document.

poppler's pdftotext reads back the --layout text page for page, each word
at the column and row the layout gave it (its box from -bbox, so nothing is
normalised away); pdffonts finds every font embedded with its Unicode map;
qpdf --check finds nothing wrong; pikepdf finds the XMP of PDF/A-2u and the
sRGB output intent, saying what the document information says; poppler's
pdftoppm and MuPDF's mutool draw render every page alike. Plain PDF
(--pdf-standard none) has neither XMP nor output intent. A truncated
document gives the pages as far as it reads, with status 3.

Usage: pdf_check.py PFSCONV EXAMPLES_DIR MAKE_BENCH_DOCUMENT
Exit status 77 (skipped) when a reader is missing, unless
PFS_REQUIRE_LIBREOFFICE=1 (CI's switch for the real consumers).
"""
import os
import re
import shutil
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ET

from printed_pdf import COLUMN, ROW, layout_pages, page_differences, pgm

PFSCONV, EXAMPLES, MAKE_DOCUMENT = sys.argv[1:4]
TOOLS = ["pdftotext", "pdffonts", "pdftoppm", "qpdf", "mutool"]
missing = [t for t in TOOLS if shutil.which(t) is None]
try:
    import pikepdf
except ImportError:
    missing.append("pikepdf (python3-pikepdf)")
if missing:
    if os.environ.get("PFS_REQUIRE_LIBREOFFICE") == "1":
        print("FAIL not installed:", ", ".join(missing), "(scripts/install-deps installs them)")
        sys.exit(1)
    print("SKIP not installed:", ", ".join(missing))
    sys.exit(77)

failures = []


def fail(name, what):
    failures.append(f"{name}: {what}")
    print(f"FAIL {name}: {what}")


def run(*args, ok=(0,)):
    done = subprocess.run(args, capture_output=True)
    if done.returncode not in ok:
        raise RuntimeError(f"{' '.join(args)}: status {done.returncode}: {done.stderr.decode()}")
    return done


def check_text(name, pdf, layout_text, left, top):
    for difference in page_differences(pdf, layout_text, left, top):
        fail(name, difference)
    want = layout_pages(layout_text)
    # pdftotext's own layout, its runs of spaces and of blank rows closed up.
    def squeeze(pages):
        return [re.sub(r"\n{2,}", "\n", "\n".join(" ".join(r.split()) for r in rows)).strip() for rows in pages]
    layout = run("pdftotext", "-layout", pdf, "-").stdout.decode().split("\f")
    if squeeze([p.split("\n") for p in layout if p.strip()]) != squeeze([p for p in want if p]):
        fail(name, "pdftotext -layout reads other text than --layout")


def check_fonts(name, pdf):
    rows = run("pdffonts", pdf).stdout.decode().splitlines()[2:]
    if not rows:
        fail(name, "no font")
    for row in rows:
        fields = row.split()
        # name type [type] encoding emb sub uni object ID
        if fields[-5:-2] != ["yes", "yes", "yes"]:
            fail(name, f"a font not embedded as a subset with its Unicode map: {row}")


def check_archive(name, pdf_path, standard):
    done = run("qpdf", "--check", pdf_path, ok=(0, 2, 3))
    if done.returncode != 0 or b"WARNING" in done.stdout + done.stderr:
        fail(name, f"qpdf --check: {done.stdout.decode()}{done.stderr.decode()}")
    with pikepdf.open(pdf_path) as pdf:
        info = pdf.trailer.Info
        root = pdf.Root
        if standard == "none":
            if "/Metadata" in root or "/OutputIntents" in root:
                fail(name, "plain PDF with PDF/A's metadata or output intent")
            return
        if "/Metadata" not in root or "/OutputIntents" not in root:
            fail(name, "no XMP metadata or no output intent")
            return
        intent = root.OutputIntents[0]
        profile = intent.DestOutputProfile
        if str(intent.S) != "/GTS_PDFA1" or int(profile.N) != 3 or profile.read_bytes()[36:40] != b"acsp":
            fail(name, "the output intent is no RGB ICC profile of GTS_PDFA1")
        if b"sRGB" not in profile.read_bytes()[:4096]:
            fail(name, "the output intent's profile is not sRGB")
        xmp = ET.fromstring(root.Metadata.read_bytes().decode("utf-8").split("?>", 1)[1].rsplit("<?xpacket", 1)[0])
        ns = {
            "rdf": "http://www.w3.org/1999/02/22-rdf-syntax-ns#",
            "dc": "http://purl.org/dc/elements/1.1/",
            "xmp": "http://ns.adobe.com/xap/1.0/",
            "pdf": "http://ns.adobe.com/pdf/1.3/",
            "pdfaid": "http://www.aiim.org/pdfa/ns/id/",
        }

        def value(path):
            found = xmp.find(".//" + path, ns)
            return None if found is None else found.text

        if (value("pdfaid:part"), value("pdfaid:conformance")) != ("2", "U"):
            fail(name, "XMP does not say PDF/A-2u")
        pairs = [
            ("dc:title/rdf:Alt/rdf:li", "/Title"),
            ("dc:description/rdf:Alt/rdf:li", "/Subject"),
            ("pdf:Producer", "/Producer"),
            ("xmp:CreatorTool", "/Creator"),
        ]
        for path, key in pairs:
            if value(path) != (str(info[key]) if key in info else None):
                fail(name, f"XMP {path} {value(path)!r} but {key} {info.get(key)!r}")
        if not (value("dc:description/rdf:Alt/rdf:li") or "").startswith("Original format: "):
            fail(name, "XMP without the original format")
        created = value("xmp:CreateDate")
        if created is None or "/CreationDate" not in info:
            fail(name, "no creation date")
        elif str(info.CreationDate) != "D:" + re.sub(r"\D", "", created) + "Z":
            fail(name, f"CreationDate {info.CreationDate} but xmp:CreateDate {created}")
        if str(root.Lang) != value("dc:language/rdf:Bag/rdf:li"):
            fail(name, "the catalog's /Lang is not the XMP's dc:language")


def check_notes(name, pdf_path, layout, left, top, expected):
    """Each bracketed note of the --layout text is a text annotation at its
    column and row, as PDF/A has one: printed, with an appearance of its own;
    a note that wraps is one, its rows joined by a space (and any spaces
    in it as one)."""
    want = []
    for number, page in enumerate(layout.split("\f")):
        for m in NOTE.finditer(page):
            before = page[: m.start()]
            text = re.sub(r"\s+", " ", m[0][1:-1])
            want.append((number, before.count("\n"), m.start() - (before.rfind("\n") + 1), text))
    got = []
    with pikepdf.open(pdf_path) as pdf:
        for number, page in enumerate(pdf.pages):
            height = float(page.MediaBox[3])
            for note in page.get("/Annots", []):
                flags = int(note.get("/F", 0))
                if str(note.Subtype) != "/Text" or flags & 4 == 0 or flags & (1 | 2 | 32 | 256):
                    fail(name, f"page {number + 1}: a note of {note.Subtype} with flags {flags}")
                if list(note.AP.keys()) != ["/N"] or "/BBox" not in note.AP.N:
                    fail(name, f"page {number + 1}: a note without its one appearance")
                x, bottom = float(note.Rect[0]), float(note.Rect[1])
                row = round((height - (bottom + 2) - top - 9.5) / ROW)
                got.append((number, row, round((x - left) / COLUMN), bytes(note.Contents).decode()))
    if expected and not want:
        fail(name, "no note in the --layout text: the check tells nothing")
    if got != want:
        fail(name, f"annotations {got}, notes of the --layout text {want}")


BLOCK = 10  # pixels at 100 dpi: about a character's width


def blocks(width, height, pixels):
    """The page's mean grey in blocks of BLOCK by BLOCK pixels."""
    means = []
    for top in range(0, height - BLOCK + 1, BLOCK):
        sums = [0] * (width // BLOCK)
        for y in range(top, top + BLOCK):
            row = pixels[y * width:(y + 1) * width]
            for i in range(len(sums)):
                sums[i] += sum(row[i * BLOCK:(i + 1) * BLOCK])
        means += [v / (BLOCK * BLOCK) for v in sums]
    return means


def check_renderers(name, pdf, work, last_page):
    # The two renderers antialias and hint the glyphs each their own way,
    # so pixels differ at every stroke's edge; averaged over blocks about a
    # character wide they agree within 20 of 255 levels on every page of the
    # examples. A block differs when its means are 48 apart: a character
    # missing, moved or of another face darkens or lightens its block far
    # more, and a page is the same when no block differs. That a page
    # differs from a blank one keeps the measure honest.
    pages = ["-f", "1", "-l", str(last_page)]
    run("pdftoppm", "-r", "100", "-gray", *pages, pdf, os.path.join(work, "poppler"))
    run("mutool", "draw", "-q", "-r", "100", "-c", "gray", "-o", os.path.join(work, "mupdf-%d.pgm"),
        pdf, f"1-{last_page}")
    number = lambda f: int(re.findall(r"(\d+)\.pgm$", f)[0])
    poppler = sorted((f for f in os.listdir(work) if f.startswith("poppler")), key=number)
    mupdf = sorted((f for f in os.listdir(work) if f.startswith("mupdf")), key=number)
    try:
        if len(poppler) != len(mupdf) or not poppler:
            fail(name, f"{len(poppler)} pages from pdftoppm, {len(mupdf)} from mutool draw")
            return
        for page, (a, b) in enumerate(zip(poppler, mupdf), 1):
            wa, ha, pa = pgm(os.path.join(work, a))
            wb, hb, pb = pgm(os.path.join(work, b))
            if (wa, ha) != (wb, hb):
                fail(name, f"page {page}: {wa}x{ha} from pdftoppm, {wb}x{hb} from mutool")
                continue
            ma, mb = blocks(wa, ha, pa), blocks(wb, hb, pb)
            differ = sum(1 for x, y in zip(ma, mb) if abs(x - y) > 48)
            if differ:
                fail(name, f"page {page}: {differ} blocks differ between the renderers")
            if page == 1 and not any(x < 255 - 48 for x in ma):
                fail(name, "page 1 is blank: the comparison tells nothing")
    finally:
        for f in poppler + mupdf:
            os.remove(os.path.join(work, f))


def convert(name, source, work, standard="a-2u", options=()):
    pdf = os.path.join(work, name + ".pdf")
    text = os.path.join(work, name + ".txt")
    done = subprocess.run([PFSCONV, "-q", "-t", "pdf", "--pdf-standard", standard, *options, "-o", pdf, source])
    subprocess.run([PFSCONV, "-q", "-t", "text", "--layout", *options, "-o", text, source])
    return done.returncode, pdf, text


NOTE = re.compile(r"\[[^\]\f]*\]")  # a note of the --layout text, in its brackets


def check_document(name, source, work, margins_of, rendered_pages, notes=False):
    status, pdf, text = convert(name, source, work)
    if status != 0:
        fail(name, f"pfsconv -t pdf: status {status}")
        return
    left, top = margins_of(source)
    with open(text, encoding="utf-8") as f:
        layout = f.read()
    # A note is no text of the page but an annotation at its place.
    check_notes(name, pdf, layout, left, top, notes)
    check_text(name, pdf, NOTE.sub(lambda m: re.sub(r"[^\n]", " ", m[0]), layout), left, top)
    check_fonts(name, pdf)
    check_archive(name, pdf, "a-2u")
    check_renderers(name, pdf, work, rendered_pages)


def raw_margins(source):
    """The page's left and top margin in points, as the raw log gives the page."""
    raw = subprocess.run([PFSCONV, "-q", "-t", "raw", "-o", "-", source], capture_output=True).stdout.decode()
    span = re.search(r"openPageSpan\((.*)\)", raw)[1]
    found = dict(re.findall(r"fo:margin-(left|top): ([\d.]+)in", span))
    return float(found["left"]) * 72, float(found["top"]) * 72


with tempfile.TemporaryDirectory() as work:
    examples = [os.path.join(EXAMPLES, f) for f in sorted(os.listdir(EXAMPLES)) if f.endswith(".pfs")]
    sources = list(examples)
    for family in ["layouts1to3", "layouts4to5", "layout6gen2", "layout6gen3"]:
        path = os.path.join(work, family + ".pfs")
        run(MAKE_DOCUMENT, family, "30000", path)
        sources.append(path)
    for source in sources:
        # Every page of the examples, the first three of the longer ones.
        check_document(os.path.basename(source), source, work, raw_margins,
                       100 if source in examples else 3)

    # Notes: annotations in the PDF, their text with --commands.
    notes = os.path.join(work, "notes.pfs")
    with open(os.path.join(EXAMPLES, "write-a.pfs"), "rb") as f:
        head = f.read(1025)
    with open(notes, "wb") as f:
        f.write(head + b"Dear Sir,\rHere is the list *JOIN prices* as promised, and more words to wrap"
                b" the line further along the page.\r*GRAPH sales*\rYours truly\r\x0e")
    check_document("notes", notes, work, raw_margins, 1, notes=True)
    status, pdf, text = convert("commands", notes, work, options=("--commands",))
    with pikepdf.open(pdf) as opened:
        if any("/Annots" in page for page in opened.pages):
            fail("commands", "annotations with --commands")
    with open(text, encoding="utf-8") as f:
        layout = f.read()
    if "*JOIN prices*" not in layout:
        fail("commands", "no command text in the --layout text: the check tells nothing")
    check_text("commands", pdf, layout, *raw_margins(notes))

    # Plain PDF: the same pages without what PDF/A adds.
    status, pdf, _ = convert("plain", sources[0], work, "none")
    if status != 0:
        fail("plain", f"status {status}")
    else:
        check_fonts("plain", pdf)
        check_archive("plain", pdf, "none")

    # A document cut short: its pages as far as it reads, status 3.
    cut = os.path.join(work, "cut.pfs")
    with open(sources[-1], "rb") as f:
        whole = f.read()
    with open(cut, "wb") as f:
        f.write(whole[: len(whole) // 2])
    status, pdf, text = convert("cut", cut, work)
    if status != 3:
        fail("cut", f"status {status}, not 3")
    elif not os.path.exists(pdf):
        fail("cut", "no PDF")
    else:
        with open(text, encoding="utf-8") as f:
            layout = NOTE.sub(lambda m: re.sub(r"[^\n]", " ", m[0]), f.read())
        check_text("cut", pdf, layout, *raw_margins(cut))
        check_archive("cut", pdf, "a-2u")

print("pdf: every check passed" if not failures else f"pdf: {len(failures)} failures")
sys.exit(1 if failures else 0)
