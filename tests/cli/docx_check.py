#!/usr/bin/env python3
"""Our DOCX in the programs it is meant for. Every example document, and a
small one with a note, is converted to docx, odt and text, then:

- every part keeps the transitional schema's order of child elements (the
  sequences below are those of ECMA-376's wml.xsd for the elements we write)
  and the attributes it requires; a copy with two properties swapped must fail;
- python-docx loads it and sees the body paragraphs, their runs with bold,
  italic, underline and raised or lowered text, and the section's page;
- pandoc -f docx -t plain gives the text of pfsconv -t text;
- LibreOffice opens it: saved as flat ODT, each paragraph has the text,
  alignment, indents, tab stops, page breaks and character attributes of the
  ODT's, the line pitch is exact; printed, it has as many pages as the ODT.

Usage: docx_check.py PFSCONV EXAMPLES_DIR
Exit status 77 (skipped) when a consumer is missing, unless
PFS_REQUIRE_LIBREOFFICE=1, when that is a failure.
"""
import glob
import os
import re
import shutil
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ET
import zipfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from libreoffice_layout_check import (Styles, layout_document, length_in_inches,  # noqa: E402
                                      paragraph_text, q)

W = "http://schemas.openxmlformats.org/wordprocessingml/2006/main"
ANNOTATION = "{urn:oasis:names:tc:opendocument:xmlns:office:1.0}annotation"

# Child order of the complex types we write, from wml.xsd (transitional).
# Elements that a choice lets come in any order share a rank.
SEQUENCES = {
    "document": ["background", "body"],
    "pPr": ["pStyle", "keepNext", "keepLines", "pageBreakBefore", "framePr", "widowControl",
            "numPr", "suppressLineNumbers", "pBdr", "shd", "tabs", "suppressAutoHyphens",
            "kinsoku", "wordWrap", "overflowPunct", "topLinePunct", "autoSpaceDE", "autoSpaceDN",
            "bidi", "adjustRightInd", "snapToGrid", "spacing", "ind", "contextualSpacing",
            "mirrorIndents", "suppressOverlap", "jc", "textDirection", "textAlignment",
            "textboxTightWrap", "outlineLvl", "divId", "cnfStyle", "rPr", "sectPr", "pPrChange"],
    "rPr": ["rStyle", "rFonts", "b", "bCs", "i", "iCs", "caps", "smallCaps", "strike", "dstrike",
            "outline", "shadow", "emboss", "imprint", "noProof", "snapToGrid", "vanish",
            "webHidden", "color", "spacing", "w", "kern", "position", "sz", "szCs", "highlight",
            "u", "effect", "bdr", "shd", "fitText", "vertAlign", "rtl", "cs", "em", "lang",
            "eastAsianLayout", "specVanish", "oMath"],
    "sectPr": [("headerReference", "footerReference"), "footnotePr", "endnotePr", "type", "pgSz",
               "pgMar", "paperSrc", "pgBorders", "lnNumType", "pgNumType", "cols", "formProt",
               "vAlign", "noEndnote", "titlePg", "textDirection", "bidi", "rtlGutter", "docGrid",
               "printerSettings", "sectPrChange"],
    "styles": ["docDefaults", "latentStyles", "style"],
    "docDefaults": ["rPrDefault", "pPrDefault"],
    "style": ["name", "aliases", "basedOn", "next", "link", "autoRedefine", "hidden",
              "uiPriority", "semiHidden", "unhideWhenUsed", "qFormat", "locked", "personal",
              "personalCompose", "personalReply", "rsid", "pPr", "rPr", "tblPr", "trPr", "tcPr",
              "tblStylePr"],
    "font": ["altName", "panose1", "charset", "family", "notTrueType", "pitch", "sig",
             "embedRegular", "embedBold", "embedItalic", "embedBoldItalic"],
    # Block and run content, with the properties first.
    "body": [("p", "tbl"), "sectPr"],
    "p": ["pPr", ("r", "commentRangeStart", "commentRangeEnd", "bookmarkStart", "bookmarkEnd")],
    "r": ["rPr", ("t", "tab", "br", "commentReference")],
    "tabs": ["tab"],
    "hdr": [("p", "tbl")],
    "ftr": [("p", "tbl")],
    "comments": ["comment"],
    "comment": [("p", "tbl")],
    "fonts": ["font"],
}
# Attributes the schema requires.
REQUIRED = {
    "pgSz": [],
    "pgMar": ["top", "right", "bottom", "left", "header", "footer", "gutter"],
    "tab": ["val", "pos"],
    "comment": ["id", "author"],
    "headerReference": ["type"],
    "footerReference": ["type"],
}


def local(tag):
    return tag.split("}", 1)[1] if "}" in tag else tag


def rank(sequence, name):
    for i, entry in enumerate(sequence):
        if name == entry or (isinstance(entry, tuple) and name in entry):
            return i
    return None


def order_faults(part, xml):
    faults = []
    for el in ET.fromstring(xml).iter():
        if not el.tag.startswith("{%s}" % W):
            continue
        name = local(el.tag)
        if name == "tab" and el.get("{%s}pos" % W) is None:
            pass  # a tab character in a run, not a stop
        else:
            for attribute in REQUIRED.get(name, []):
                if el.get("{%s}%s" % (W, attribute)) is None:
                    faults.append("%s: %s lacks w:%s" % (part, name, attribute))
        sequence = SEQUENCES.get(name)
        if sequence is None or (name == "rPr" and el.find("{%s}pPr" % W) is not None):
            continue
        last = -1
        for child in el:
            r = rank(sequence, local(child.tag))
            if r is None:
                faults.append("%s: %s in %s, which the schema does not allow" % (part, local(child.tag), name))
            elif r < last:
                faults.append("%s: %s after what follows it in %s" % (part, local(child.tag), name))
            else:
                last = r
    return faults


def package_faults(path):
    faults = []
    with zipfile.ZipFile(path) as z:
        names = z.namelist()
        for required in ("[Content_Types].xml", "_rels/.rels", "word/document.xml",
                         "word/_rels/document.xml.rels", "docProps/core.xml", "docProps/app.xml"):
            if required not in names:
                faults.append("%s: no %s" % (path, required))
        for name in names:
            if name.startswith("word/") and name.endswith(".xml"):
                faults += order_faults("%s:%s" % (os.path.basename(path), name), z.read(name))
            if name.endswith((".bin", "vbaProject.bin")) or "TargetMode=\"External\"" in \
                    z.read(name).decode("utf-8", "replace"):
                faults.append("%s: %s needs a macro or an external part" % (path, name))
    return faults


def body_text(txt_path, docx_path):
    """pfsconv's text without the header's and footer's lines and the notes, which the
    body of the Word document leaves to its parts."""
    with zipfile.ZipFile(docx_path) as z:
        names = z.namelist()
        head = len(re.findall(rb"<w:p[ />]", z.read("word/header1.xml"))) \
            if "word/header1.xml" in names else 0
        foot = len(re.findall(rb"<w:p[ />]", z.read("word/footer1.xml"))) \
            if "word/footer1.xml" in names else 0
        notes = [re.sub(r"<[^>]*>", "", c) for c in re.findall(
            r"<w:comment\b.*?</w:comment>", z.read("word/comments.xml").decode())] \
            if "word/comments.xml" in names else []
    with open(txt_path, encoding="utf-8") as f:
        lines = f.read().splitlines()
    body = "\n".join(lines[head:len(lines) - foot])
    for note in notes:
        note = note.replace("&amp;", "&").replace("&lt;", "<").replace("&gt;", ">")
        body = body.replace("[" + note + "]", "", 1)
    return body, lines[:head], lines[len(lines) - foot:]


def python_docx_faults(python, docx_path, txt_path, odt_page):
    body, head, foot = body_text(txt_path, docx_path)
    script = r"""
import docx, json, sys
d = docx.Document(sys.argv[1])
s = d.sections[0]
print(json.dumps({
  "paragraphs": [p.text for p in d.paragraphs],
  "runs": [[r.text, r.bold, r.italic, r.underline, r.font.superscript, r.font.subscript]
           for p in d.paragraphs for r in p.runs],
  "header": [p.text for p in s.header.paragraphs],
  "footer": [p.text for p in s.footer.paragraphs],
  "page": [s.page_width.inches, s.page_height.inches, s.left_margin.inches,
           s.right_margin.inches, s.top_margin.inches, s.bottom_margin.inches],
  "title": d.core_properties.title, "language": d.core_properties.language,
  "description": d.core_properties.comments}))
"""
    done = subprocess.run([python, "-c", script, docx_path], capture_output=True, text=True)
    if done.returncode != 0:
        return ["%s: python-docx cannot load it: %s" % (docx_path, done.stderr.strip()[-300:])], []
    import json
    got = json.loads(done.stdout)
    faults = []
    name = os.path.basename(docx_path)
    if "\n".join(got["paragraphs"]) != body:
        faults.append("%s: python-docx paragraphs %r, expected %r" % (name, got["paragraphs"][:5], body.splitlines()[:5]))
    if head and got["header"] != head or foot and got["footer"] != foot:
        faults.append("%s: python-docx header %r footer %r, expected %r %r" % (name, got["header"], got["footer"], head, foot))
    if not got["runs"] or any(r[1] not in (True, None) for r in got["runs"]):
        faults.append("%s: python-docx runs %r" % (name, got["runs"][:5]))
    if any(abs(a - b) > 0.001 for a, b in zip(got["page"], odt_page)):
        faults.append("%s: python-docx section page %r, the ODT's %r" % (name, got["page"], odt_page))
    if not got["title"] or not got["language"] or not got["description"].startswith("Original format: "):
        faults.append("%s: core properties %r %r %r" % (name, got["title"], got["language"], got["description"]))
    return faults, got["runs"]


def pandoc_faults(docx_path, txt_path):
    body, _, _ = body_text(txt_path, docx_path)
    done = subprocess.run(["pandoc", "-f", "docx", "-t", "plain", "--wrap=none", docx_path],
                          capture_output=True, text=True)
    if done.returncode != 0:
        return ["%s: pandoc failed: %s" % (docx_path, done.stderr.strip())]
    # Plain text marks raised and lowered text; spaces and blank lines are its own.
    text = re.sub(r"\^\(([^)]*)\)|~\(([^)]*)\)|\^([^\s^]+)\^|~([^\s~]+)~",
                  lambda m: next(g for g in m.groups() if g is not None), done.stdout)
    got, want = " ".join(text.split()), " ".join(body.split())
    if got != want:
        at = next((i for i, (a, b) in enumerate(zip(got, want)) if a != b), min(len(got), len(want)))
        return ["%s: pandoc's text differs from ours at %d: %r, ours %r" % (
            os.path.basename(docx_path), at, got[max(0, at - 40):at + 40], want[max(0, at - 40):at + 40])]
    return []


def saved_paragraphs(path):
    """Each body paragraph of a flat ODT as LibreOffice saved it: its text, its resolved
    properties, and each character's attributes."""
    root = ET.parse(path).getroot()
    styles = Styles(root)
    out = []
    body = root.find(".//{urn:oasis:names:tc:opendocument:xmlns:office:1.0}text")
    # The notes apart: their text, and the paragraphs without them.
    notes = []
    for parent in list(body.iter()):
        for child in list(parent):
            if child.tag == ANNOTATION:
                notes.append("".join(paragraph_text(p) for p in child.iter(q("text:p"))))
                if child.tail:
                    parent.text = (parent.text or "") + child.tail  # close enough for a note's place
                parent.remove(child)
    for p in body.iter(q("text:p")):
        style = p.get(q("text:style-name"))

        def prop(attribute, kind="paragraph-properties"):
            return styles.prop("paragraph", style, kind, attribute)

        tabs = []
        seen = set()
        name = style
        while name and name not in seen:
            seen.add(name)
            el = styles.styles.get(("paragraph", name))
            props = el.find(q("style:paragraph-properties")) if el is not None else None
            stops = props.find(q("style:tab-stops")) if props is not None else None
            if stops is not None:
                tabs = [(round(length_in_inches(t.get(q("style:position"))), 3),
                         t.get(q("style:type")) or "left") for t in stops]
                break
            name = el.get(q("style:parent-style-name")) if el is not None else None
        chars = []

        def walk(el, attrs):
            span = el.get(q("text:style-name")) if el.tag == q("text:span") else None
            if span is not None:
                def tprop(a):
                    return styles.prop("text", span, "text-properties", a)
                position = tprop("style:text-position") or ""
                attrs = (tprop("fo:font-weight") == "bold", tprop("fo:font-style") == "italic",
                         (tprop("style:text-underline-style") or "none") != "none",
                         position.split()[0] if position and not position.startswith("0%") else "")
            if el.text:
                chars.extend((c, attrs) for c in el.text if c != " ")
            for child in el:
                walk(child, attrs)
                if child.tail:
                    chars.extend((c, attrs) for c in child.tail if c != " ")

        walk(p, (False, False, False, ""))
        left = length_in_inches(prop("fo:margin-left")) or 0.0
        out.append({
            "text": paragraph_text(p),
            "align": {"start": "left", "end": "right"}.get(prop("fo:text-align") or "start",
                                                          prop("fo:text-align")),
            "left": round(left, 3),
            "right": round(length_in_inches(prop("fo:margin-right")) or 0.0, 3),
            "indent": round(length_in_inches(prop("fo:text-indent")) or 0.0, 3),
            # LibreOffice keeps stops from the indent; the same place on the page either way.
            "tabs": tabs,
            "break": prop("fo:break-before") == "page",
            "line": prop("fo:line-height"),
            "chars": chars,
        })
    return out, notes


def compare_saved(name, odt, docx, faults):
    (odt, odt_notes), (docx, docx_notes) = odt, docx
    if odt_notes != docx_notes:
        faults.append("%s: LibreOffice reads the notes %r in the ODT, %r in the DOCX" % (name, odt_notes, docx_notes))
    if [p["text"] for p in odt] != [p["text"] for p in docx]:
        faults.append("%s: LibreOffice's paragraphs differ: %r / %r" % (name, [p["text"] for p in odt][:4], [p["text"] for p in docx][:4]))
        return
    for i, (a, b) in enumerate(zip(odt, docx)):
        for key in ("align", "left", "right", "indent", "break", "chars"):
            if a[key] != b[key]:
                faults.append("%s: paragraph %d %r: %s %r in the ODT, %r in the DOCX" % (name, i, a["text"][:30], key, a[key] if key != "chars" else "", b[key] if key != "chars" else [c for c in zip(a[key], b[key]) if c[0] != c[1]][:3]))
        # Tab stops: LibreOffice measures the DOCX's from the paragraph's indent as the ODT's.
        if a["tabs"] != b["tabs"] and [t for t in a["tabs"]] != [(round(p - b["left"], 3), k) for p, k in b["tabs"]]:
            faults.append("%s: paragraph %d tab stops %r in the ODT, %r in the DOCX" % (name, i, a["tabs"], b["tabs"]))
        # The exact pitch, 12 pt a line, as the ODT has it.
        got, want = length_in_inches(b["line"] or ""), length_in_inches(a["line"] or "")
        if got is None or want is None or abs(got - want) > 0.002 or \
                min(abs(got - 1 / 6), abs(got - 1 / 3)) > 0.002:
            faults.append("%s: paragraph %d line height %r, the ODT's %r" % (name, i, b["line"], a["line"]))


def pages(pdf):
    done = subprocess.run(["pdfinfo", pdf], capture_output=True, text=True)
    m = re.search(r"^Pages:\s+(\d+)", done.stdout, re.M)
    return int(m.group(1)) if m else None


def find_python_docx():
    for python in (sys.executable, "/usr/bin/python3", shutil.which("python3") or ""):
        if python and subprocess.run([python, "-c", "import docx"], capture_output=True).returncode == 0:
            return python
    return None


def main():
    pfsconv = os.path.realpath(sys.argv[1])
    examples = os.path.realpath(sys.argv[2])
    python = find_python_docx()
    missing = [tool for tool, ok in (("soffice", shutil.which("soffice")), ("pandoc", shutil.which("pandoc")),
                                     ("pdfinfo", shutil.which("pdfinfo")), ("python-docx", python)) if not ok]
    if missing:
        if os.environ.get("PFS_REQUIRE_LIBREOFFICE") == "1":
            print("FAIL missing %s (scripts/install-deps --libreoffice installs them)" % ", ".join(missing))
            return 1
        print("SKIP missing %s" % ", ".join(missing))
        return 77
    faults = []
    with tempfile.TemporaryDirectory() as work:
        docs = [f for f in sorted(glob.glob(os.path.join(examples, "*.pfs")))]
        note = os.path.join(work, "note.pfs")
        with open(note, "wb") as f:
            f.write(layout_document(b"WRD PC2", b"\rBefore the note.\r*JOIN part2*\rAfter it.\r\x0e",
                                    header=b"Head", footer=b"Foot"))
        docs.append(note)
        for d in ("docx", "odt", "txt", "pdf-docx", "pdf-odt", "fodt-docx", "fodt-odt"):
            os.makedirs(os.path.join(work, d))
        bases = []
        for doc in docs:
            base = os.path.splitext(os.path.basename(doc))[0]
            bases.append(base)
            for fmt, ext in (("docx", "docx"), ("odt", "odt"), ("text", "txt")):
                subprocess.run([pfsconv, "-q", "-t", fmt, "-o", os.path.join(work, ext, base + "." + ext), doc],
                               check=True)
        docx = {b: os.path.join(work, "docx", b + ".docx") for b in bases}
        txt = {b: os.path.join(work, "txt", b + ".txt") for b in bases}

        # The schema's order, and a copy out of it that must be found.
        for b in bases:
            faults += package_faults(docx[b])
        wrong = os.path.join(work, "wrong.docx")
        with zipfile.ZipFile(docx[bases[0]]) as src, zipfile.ZipFile(wrong, "w") as dst:
            for item in src.namelist():
                data = src.read(item)
                if item == "word/document.xml":
                    data = re.sub(rb"(<w:spacing [^>]*/>)(<w:ind [^>]*/>)", rb"\2\1", data, count=1)
                dst.writestr(item, data)
        if not any("spacing after what follows it" in f or "ind" in f for f in package_faults(wrong)):
            faults.append("the order check passed a document with w:ind before w:spacing")

        odt_pages = {}
        for b in bases:
            with zipfile.ZipFile(os.path.join(work, "odt", b + ".odt")) as z:
                styles = z.read("styles.xml").decode()
            # The body's first page style names its page layout.
            name = re.search(r'<style:master-page style:name="PM2" [^>]*style:page-layout-name="([^"]+)"',
                             styles).group(1)
            layout = re.search(r'<style:page-layout style:name="%s">.*?</style:page-layout>' % name,
                               styles, re.S).group(0)
            odt_pages[b] = [length_in_inches(re.search(r'%s="([^"]+)"' % a, layout).group(1)) for a in (
                "fo:page-width", "fo:page-height", "fo:margin-left", "fo:margin-right",
                "fo:margin-top", "fo:margin-bottom")]
        runs_seen = []
        for b in bases:
            found, runs = python_docx_faults(python, docx[b], txt[b], odt_pages[b])
            faults += found
            runs_seen += runs
            faults += pandoc_faults(docx[b], txt[b])
        for attribute, index in (("bold", 1), ("underline", 3), ("superscript", 4)):
            if not any(r[index] for r in runs_seen):
                faults.append("python-docx saw no %s run in any example" % attribute)
        # A document cut short converts as far as it reads, with the warning's status 3.
        cut = os.path.join(work, "cut.pfs")
        with open(docs[0], "rb") as src, open(cut, "wb") as dst:
            data = src.read()
            dst.write(data[:len(data) * 2 // 3])
        done = subprocess.run([pfsconv, "-t", "docx", "-o", os.path.join(work, "cut.docx"), cut],
                              capture_output=True, text=True)
        loaded = subprocess.run([python, "-c", "import docx, sys; print(len(docx.Document(sys.argv[1]).paragraphs))",
                                 os.path.join(work, "cut.docx")], capture_output=True, text=True)
        if done.returncode != 3 or "warning" not in done.stderr or loaded.returncode != 0 or \
                int(loaded.stdout or 0) == 0:
            faults.append("a document cut short: status %d, %r; python-docx %r" % (
                done.returncode, done.stderr.strip(), (loaded.stdout + loaded.stderr).strip()[-200:]))
        with zipfile.ZipFile(docx["note"]) as z:
            comments = z.read("word/comments.xml").decode() if "word/comments.xml" in z.namelist() else ""
            if "*JOIN part2*" not in comments or b"commentReference" not in z.read("word/document.xml"):
                faults.append("note.docx: the note is not a comment where it stands")

        profile = "-env:UserInstallation=file://" + os.path.join(work, "profile")
        for kind in ("docx", "odt"):
            sources = [os.path.join(work, kind, b + "." + kind) for b in bases]
            for target in ("pdf", "fodt"):
                subprocess.run(["soffice", profile, "--headless", "--norestore", "--convert-to", target,
                                "--outdir", os.path.join(work, "%s-%s" % (target, kind)), *sources],
                               check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=600)
        for b in bases:
            a, d = (pages(os.path.join(work, "pdf-" + k, b + ".pdf")) for k in ("odt", "docx"))
            if a is None or a != d:
                faults.append("%s: LibreOffice prints the DOCX on %s pages, the ODT on %s" % (b, d, a))
            saved = [os.path.join(work, "fodt-" + k, b + ".fodt") for k in ("odt", "docx")]
            if not all(os.path.exists(s) for s in saved):
                faults.append("%s: LibreOffice saved nothing" % b)
                continue
            compare_saved(b, saved_paragraphs(saved[0]), saved_paragraphs(saved[1]), faults)
    for fault in faults:
        print("FAIL " + fault)
    print("docx: %d documents, %d failures" % (len(bases), len(faults)))
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
