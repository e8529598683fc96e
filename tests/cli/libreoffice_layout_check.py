#!/usr/bin/env python3
"""LibreOffice reads our layout back: small documents are converted to ODT and
flat ODT, LibreOffice opens each and saves it again as flat ODT, and what it
saved must carry each paragraph's text, line spacing, alignment and left
indent, the monospaced 12-point font of the default paragraph style and the
page size. A PDF printed by LibreOffice must use a monospaced font, rows of
box drawing must join in it without a gap, and the pages of a document with a
header and a footer, from ODT, flat ODT and DOCX, must be its --layout
text's, word for word and row for row.

Usage: libreoffice_layout_check.py PFSCONV
Exit status 77 (skipped) when soffice is missing, unless
PFS_REQUIRE_LIBREOFFICE=1, when that is a failure.
"""
import os
import re
import shutil
import struct
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ET

from print_fixtures import BOX_ROWS, boxes, paged
from printed_pdf import longest_vertical_run, page_differences

NS = {
    "office": "urn:oasis:names:tc:opendocument:xmlns:office:1.0",
    "style": "urn:oasis:names:tc:opendocument:xmlns:style:1.0",
    "text": "urn:oasis:names:tc:opendocument:xmlns:text:1.0",
    "fo": "urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0",
    "svg": "urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0",
}


def q(name):
    prefix, local = name.split(":")
    return "{%s}%s" % (NS[prefix], local)


def layout_document(signature, body, header=b"", footer=b"", right=71):
    """A document of layouts 1 to 5: margins at columns 11 and `right`, one left stop."""
    d = bytearray(1024)
    struct.pack_into("<HH", d, 10, 11, right)
    d[16] = 15
    struct.pack_into("<H", d, 172, 15)
    d[328] = len(header)
    d[329:329 + len(header)] = header
    d[484] = len(footer)
    d[485:485 + len(footer)] = footer
    d[641:641 + min(6, len(signature))] = signature[:6]
    if len(signature) > 6:
        d[649] = signature[6]
    return bytes(d) + b"\x0c" + body


def first_choice_document(body):
    """A layout-6 generation-3 document: margins at columns 11 and 71."""
    d = bytearray(512)
    struct.pack_into("<HH", d, 0, 11, 71)
    d[9:18] = b"GERBILDOC"
    d[18] = ord("3")
    d[356:358] = b"LL"
    return bytes(d) + body


LINE_61 = b"aaaaaaaaa " * 6 + b"b"

# Each fixture: its bytes and, for each body paragraph in order, the text and
# the layout LibreOffice must read: line height (percent of single spacing), alignment, left
# indent (inches). PAGES gives the page width and height where it is not
# letter upright.
FIXTURES = {
    "spacing": (
        layout_document(b"TYPE 3", b"\x01Single-spaced paragraph.\x03Double-spaced one-liner."
                        b"\x01Single again.\x00\x0e"),
        [("Single-spaced paragraph.", 100, "start", 0.0),
         ("Double-spaced one-liner.", 200, "start", 0.0),
         ("Single again.", 100, "start", 0.0)],
    ),
    "commands": (
        layout_document(b"WRD PC2", b"\r*CENTER*Title\r*R*\rDated\r*JY Y*Justified text.\r"
                        b"*JY N*Left again.\r\x0e"),
        [("Title", 100, "center", 0.0), ("Dated", 100, "end", 0.0),
         ("Justified text.", 100, "justify", 0.0), ("Left again.", 100, "start", 0.0)],
    ),
    # A ruler line moves the margins in by a column's inch on each side.
    "ruler": (
        first_choice_document(b"\x50\x01Wide.\r\x0c\x00\x00\x00" + b"-" * 20 + b"[" + b"-" * 39
                              + b"]\r\x50\x01Narrow.\r\x0e"),
        [("Wide.", 100, "start", 0.0), ("Narrow.", 100, "start", 1.0)],
    ),
    # 132 columns: the right margin at column 130 needs the wide fanfold.
    "wide": (
        layout_document(b"WRD PC2", b"\rWide document.\r\x0e", right=130),
        [("Wide document.", 100, "start", 0.0)],
    ),
    "empty-body": (
        layout_document(b"WRD PC2", b"\r\x0e", header=b"Only a header", footer=b"and a footer"),
        [("", 100, "start", 0.0)],
    ),
    # 120 single-spaced lines, the first of them 61 characters long between
    # the margins at columns 10 and 70 (a blank line after it, as the look-
    # ahead takes a full line for a wrapped one): page 2 begins at line 55.
    "pitch": (
        layout_document(b"WRD PC2", b"\r" + LINE_61 + b"\r\r"
                        + b"".join(b"Line %d\r" % i for i in range(3, 121)) + b"\x0e"),
        [(LINE_61.decode(), 100, "start", 0.0), ("", 100, "start", 0.0)]
        + [("Line %d" % i, 100, "start", 0.0) for i in range(3, 121)],
    ),
    # A one-line header and footer, each a blank row from the body, and 120
    # lines of body: the pages break where --layout breaks them. Headers of
    # an odd length centre on a whole column of the 61.
    "regions": (
        paged(120, 120, header=b"Running header.", footer=b"Running footer."),
        [("Line %d of the body." % i, 100, "start", 0.0) for i in range(120)],
    ),
    # Rows of box drawing, whose strokes join from row to row when printed.
    "boxes": (boxes(), [(row, 100, "start", 0.0) for row in BOX_ROWS]),
    "indents": (
        layout_document(b"WRD PC2", b"\r    Indented.\r\rPlain.\r\x0e"),
        [("Indented.", 100, "start", 0.4), ("", 100, "start", 0.0), ("Plain.", 100, "start", 0.0)],
    ),
}


PAGES = {"wide": (14.875, 11.0)}
# The header and footer text of the page style where a fixture has them.
REGIONS = {"empty-body": ("Only a header", "and a footer"),
           "regions": ("Running header.", "Running footer.")}


def length_in_inches(value):
    m = re.fullmatch(r"(-?[0-9.]+)(in|cm|mm|pt)", value or "")
    if not m:
        return None
    number, unit = float(m.group(1)), m.group(2)
    return number / {"in": 1, "cm": 2.54, "mm": 25.4, "pt": 72}[unit]


class Styles:
    """The paragraph styles of a flat ODT, named and automatic, with their parents."""

    def __init__(self, root):
        self.styles = {}
        self.defaults = {}
        for el in root.iter(q("style:style")):
            self.styles[(el.get(q("style:family")), el.get(q("style:name")))] = el
        for el in root.iter(q("style:default-style")):
            self.defaults[el.get(q("style:family"))] = el

    def prop(self, family, name, kind, attribute):
        """The value of a property, looked up through the parent styles."""
        seen = set()
        while name and (family, name) not in seen:
            seen.add((family, name))
            el = self.styles.get((family, name))
            if el is None:
                break
            props = el.find(q("style:" + kind))
            if props is not None and props.get(q(attribute)) is not None:
                return props.get(q(attribute))
            name = el.get(q("style:parent-style-name"))
        el = self.defaults.get(family)
        if el is not None:
            props = el.find(q("style:" + kind))
            if props is not None:
                return props.get(q(attribute))
        return None


def paragraph_text(p):
    out = p.text or ""
    for child in p:
        if child.tag == q("text:s"):
            out += " " * int(child.get(q("text:c"), "1"))
        elif child.tag == q("text:tab"):
            out += "\t"
        else:
            out += paragraph_text(child)
        out += child.tail or ""
    return out


def check(name, saved, expected, failures):
    root = ET.parse(saved).getroot()
    styles = Styles(root)
    body = root.find(".//office:body/office:text", NS)
    paragraphs = [p for p in body.iter(q("text:p"))]
    got = [paragraph_text(p) for p in paragraphs]
    want = [e[0] for e in expected]
    if got != want:
        failures.append("%s: paragraphs %r, expected %r" % (name, got, want))
        return
    for p, (text, height, align, left) in zip(paragraphs, expected):
        style = p.get(q("text:style-name"))
        got_height = styles.prop("paragraph", style, "paragraph-properties", "fo:line-height")
        got_align = styles.prop("paragraph", style, "paragraph-properties", "fo:text-align")
        got_left = length_in_inches(
            styles.prop("paragraph", style, "paragraph-properties", "fo:margin-left")) or 0.0
        font = styles.prop("paragraph", style, "text-properties", "style:font-name")
        size = styles.prop("paragraph", style, "text-properties", "fo:font-size")
        # A fixed pitch, six lines to the inch for single spacing: LibreOffice
        # keeps it in its own units, to a thousandth of an inch.
        want_height = height / 100 / 6
        got_inches = length_in_inches(got_height)
        if got_inches is None or abs(got_inches - want_height) > 0.002:
            failures.append("%s: %r has line height %s, expected %.4fin" % (name, text, got_height, want_height))
        if (got_align or "start") not in (align, "left" if align == "start" else align):
            failures.append("%s: %r is aligned %s, expected %s" % (name, text, got_align, align))
        if abs(got_left - left) > 0.01:
            failures.append("%s: %r has left indent %.3fin, expected %.3fin" % (name, text, got_left, left))
        if font != "Liberation Mono" or size != "12pt":
            failures.append("%s: %r is set in %s %s, expected Liberation Mono 12pt" % (name, text, font, size))
    first_style = styles.styles.get(("paragraph", paragraphs[0].get(q("text:style-name"))))
    master_name = first_style.get(q("style:master-page-name")) if first_style is not None else None
    masters = {el.get(q("style:name")): el for el in root.iter(q("style:master-page"))}
    master = masters.get(master_name)
    if master is None:  # an element without children is false: compare with None
        master = masters.get("Standard")
    layouts = {el.get(q("style:name")): el for el in root.iter(q("style:page-layout"))}
    layout = layouts.get(master.get(q("style:page-layout-name"))) if master is not None else None
    props = layout.find(q("style:page-layout-properties")) if layout is not None else None
    want_page = PAGES.get(name.rsplit("-", 1)[0], (8.5, 11.0))
    got_page = (length_in_inches(props.get(q("fo:page-width"))),
                length_in_inches(props.get(q("fo:page-height")))) if props is not None else None
    if got_page is None or None in got_page or any(abs(g - w) > 0.01 for g, w in zip(got_page, want_page)):
        failures.append("%s: page %s, expected %s inches" % (name, got_page, want_page))
    want_regions = REGIONS.get(name.rsplit("-", 1)[0])
    if want_regions is not None:
        got_regions = tuple(
            "".join(paragraph_text(p) for p in master.iter(q("text:p")) if p in list(region.iter(q("text:p"))))
            for region in (master.find(q("style:header")), master.find(q("style:footer")))
            if region is not None) if master is not None else ()
        if got_regions != want_regions:
            failures.append("%s: page header and footer %r, expected %r" % (name, got_regions, want_regions))
    faces = {el.get(q("style:name")): el for el in root.iter(q("style:font-face"))}
    face = faces.get("Liberation Mono")
    if face is None or face.get(q("style:font-pitch")) != "fixed":
        failures.append("%s: no fixed-pitch font face Liberation Mono" % name)


def check_printed_pitch(name, pdf, failures):
    """The printed pages: 54 lines to a Letter page, the 61 characters on one line."""
    if shutil.which("pdftotext") is None:
        failures.append("%s: pdftotext is not installed" % name)
        return
    def page(n):
        out = subprocess.run(["pdftotext", "-f", str(n), "-l", str(n), "-layout", pdf, "-"],
                             check=True, capture_output=True, text=True).stdout
        return [line.strip() for line in out.splitlines() if line.strip()]
    first, second = page(1), page(2)
    if not second or second[0] != "Line 55":
        failures.append("%s: printed page 2 begins with %r, not 'Line 55'" % (name, second[:1]))
    if not first or first[0] != LINE_61.decode():
        failures.append("%s: the 61-character line prints as %r" % (name, first[:2]))


def check_printed_pages(name, pdf, layout_text, failures):
    """Every word of the printed pages where the --layout text has it, the
    text area an inch in from the top and left."""
    for difference in page_differences(pdf, layout_text, 72, 72):
        failures.append("%s: %s" % (name, difference))


def check_boxes_join(name, pdf, work, failures):
    """Six rows of 12 points: the strokes of the box rows run unbroken from
    the middle of the first row to the middle of the last."""
    if shutil.which("pdftoppm") is None:
        failures.append("%s: pdftoppm is not installed" % name)
        return
    stroke = longest_vertical_run(pdf, work)
    if stroke < 72:
        failures.append("%s: the box rows' longest stroke is %.2f points, not 72" % (name, stroke))


def main():
    pfsconv = os.path.realpath(sys.argv[1])
    if shutil.which("soffice") is None:
        if os.environ.get("PFS_REQUIRE_LIBREOFFICE") == "1":
            print("FAIL soffice is not installed and PFS_REQUIRE_LIBREOFFICE=1")
            return 1
        print("SKIP soffice is not installed")
        return 77
    failures = []
    with tempfile.TemporaryDirectory() as work:
        sources = []
        for name, (data, _) in FIXTURES.items():
            path = os.path.join(work, name + ".pfs")
            with open(path, "wb") as f:
                f.write(data)
            for fmt in ("odt", "fodt"):
                out = os.path.join(work, "in", "%s-%s.%s" % (name, fmt, fmt))
                os.makedirs(os.path.dirname(out), exist_ok=True)
                subprocess.run([pfsconv, "-q", "-t", fmt, "-o", out, path], check=True)
                sources.append(out)
            subprocess.run([pfsconv, "-q", "-t", "text", "--layout", "-o", path + ".txt", path],
                           check=True)
        # The DOCX of the header and footer document, printed only.
        docx = os.path.join(work, "in", "regions-docx.docx")
        subprocess.run([pfsconv, "-q", "-t", "docx", "-o", docx, os.path.join(work, "regions.pfs")],
                       check=True)
        profile = "file://" + os.path.join(work, "profile")
        for target in ("fodt", "pdf"):
            subprocess.run(["soffice", "-env:UserInstallation=" + profile, "--headless",
                            "--norestore", "--convert-to", target, "--outdir",
                            os.path.join(work, "out"), *sources, *([docx] if target == "pdf" else [])],
                           check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                           timeout=600)
        for name, (_, expected) in FIXTURES.items():
            for fmt in ("odt", "fodt"):
                base = os.path.join(work, "out", "%s-%s" % (name, fmt))
                if not os.path.exists(base + ".fodt"):
                    failures.append("%s-%s: LibreOffice saved nothing" % (name, fmt))
                    continue
                check("%s-%s" % (name, fmt), base + ".fodt", expected, failures)
                with open(base + ".pdf", "rb") as f:
                    fonts = set(re.findall(rb"/BaseFont\s*/[A-Z]{6}\+([A-Za-z-]+)", f.read()))
                if not fonts or not all(b"Mono" in font for font in fonts):
                    failures.append("%s-%s: printed in %s, not a monospaced font" % (name, fmt, sorted(fonts)))
                if name == "pitch":
                    check_printed_pitch("%s-%s" % (name, fmt), base + ".pdf", failures)
                if name == "regions":
                    with open(os.path.join(work, name + ".pfs.txt"), encoding="utf-8") as f:
                        check_printed_pages("%s-%s" % (name, fmt), base + ".pdf", f.read(), failures)
                if name == "boxes":
                    check_boxes_join("%s-%s" % (name, fmt), base + ".pdf", work, failures)
        with open(os.path.join(work, "regions.pfs.txt"), encoding="utf-8") as f:
            check_printed_pages("regions-docx", os.path.join(work, "out", "regions-docx.pdf"), f.read(),
                                failures)
    for failure in failures:
        print("FAIL " + failure)
    print("libreoffice layout: %d documents, %d failures" % (2 * len(FIXTURES) + 1, len(failures)))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
