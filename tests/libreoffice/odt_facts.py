"""What an ODT package says about its text, as plain values to compare: each
paragraph's text with the characters that are bold, italic and underlined,
its tab stops and page break, the default tab interval, and the header and
footer of the page style the text starts on.

Two writers name and nest their styles differently and write lengths in
different units; these facts are the same when the documents look the same.
"""

import re
import zipfile
import xml.etree.ElementTree as ET

NS = {
    "office": "urn:oasis:names:tc:opendocument:xmlns:office:1.0",
    "style": "urn:oasis:names:tc:opendocument:xmlns:style:1.0",
    "text": "urn:oasis:names:tc:opendocument:xmlns:text:1.0",
    "fo": "urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0",
}
TEXT, STYLE, FO = "{%s}" % NS["text"], "{%s}" % NS["style"], "{%s}" % NS["fo"]
INCHES = {"in": 1.0, "cm": 1 / 2.54, "mm": 1 / 25.4, "pt": 1 / 72.0, "pc": 1 / 6.0}


def inches(length):
    m = re.fullmatch(r"(-?[0-9.]+)(in|cm|mm|pt|pc)", length or "")
    return round(float(m.group(1)) * INCHES[m.group(2)], 2) if m else None


class Styles:
    """Styles by family and name; automatic ones shadow the common ones."""

    def __init__(self, common, automatic):
        self.common = self.read(common)
        self.automatic = self.read(automatic)

    @staticmethod
    def read(parent):
        found = {}
        if parent is not None:
            for s in parent.findall("style:style", NS):
                found[(s.get(STYLE + "family"), s.get(STYLE + "name"))] = s
        return found

    def chain(self, family, name):
        """The style and its ancestors, nearest first."""
        seen, table = set(), self.automatic
        while name and (family, name) not in seen:
            seen.add((family, name))
            s = table.get((family, name)) or self.common.get((family, name))
            if s is None:
                return
            yield s
            name, table = s.get(STYLE + "parent-style-name"), self.common

    def property(self, family, name, attribute, kind="text"):
        """An attribute of the style's text- or paragraph-properties, inherited."""
        for s in self.chain(family, name):
            props = s.find("style:%s-properties" % kind, NS)
            if props is not None and props.get(attribute) is not None:
                return props.get(attribute)
        return None

    def tab_stops(self, name):
        for s in self.chain("paragraph", name):
            stops = s.find("style:paragraph-properties/style:tab-stops", NS)
            if stops is not None:
                return tuple(
                    (inches(t.get(STYLE + "position")), t.get(STYLE + "type") or "left",
                     t.get(STYLE + "char") or "")
                    for t in stops.findall("style:tab-stop", NS))
        return ()

    def master_page(self, name):
        for s in self.chain("paragraph", name):
            if s.get(STYLE + "master-page-name"):
                return s.get(STYLE + "master-page-name")
        return None


ATTRIBUTES = {
    "bold": (FO + "font-weight", lambda v: v == "bold" or (v.isdigit() and int(v) >= 600)),
    "italic": (FO + "font-style", lambda v: v in ("italic", "oblique")),
    "underline": (STYLE + "text-underline-style", lambda v: v != "none"),
}


def runs(element, span_styles=()):
    """(text, span style names) pieces of a paragraph, in order."""
    if element.text:
        yield element.text, span_styles
    for child in element:
        tag = child.tag
        if tag == TEXT + "span":
            yield from runs(child, span_styles + (child.get(TEXT + "style-name"),))
        elif tag == TEXT + "s":
            yield " " * int(child.get(TEXT + "c", "1")), span_styles
        elif tag == TEXT + "tab":
            yield "\t", span_styles
        elif tag == TEXT + "line-break":
            yield "\n", span_styles
        elif tag in (TEXT + "a", TEXT + "bookmark-ref"):
            yield from runs(child, span_styles)
        if child.tail:
            yield child.tail, span_styles


def paragraph_facts(p, styles):
    style = p.get(TEXT + "style-name")
    text, marked = "", {a: "" for a in ATTRIBUTES}
    for piece, spans in runs(p):
        text += piece
        for attribute, (name, test) in ATTRIBUTES.items():
            value = None
            for span in reversed(spans):  # the innermost span decides first
                value = styles.property("text", span, name)
                if value is not None:
                    break
            if value is None:
                value = styles.property("paragraph", style, name)
            if value is not None and test(value):
                marked[attribute] += piece
    # Whether a space is bold or italic does not show, and writers differ
    # in whether a run's style takes in the space after it.
    for attribute in ("bold", "italic"):
        marked[attribute] = "".join(marked[attribute].split())
    break_before = styles.property("paragraph", style, FO + "break-before", "paragraph")
    return {"text": text, "tabs": styles.tab_stops(style), "page_break": break_before == "page",
            **marked}


def paragraphs(parent, styles):
    return [paragraph_facts(p, styles) for p in parent.iter()
            if p.tag in (TEXT + "p", TEXT + "h")]


def facts(path):
    with zipfile.ZipFile(path) as z:
        content = ET.fromstring(z.read("content.xml"))
        styles_xml = ET.fromstring(z.read("styles.xml"))
    common = styles_xml.find("office:styles", NS)
    body_styles = Styles(common, content.find("office:automatic-styles", NS))
    page_styles = Styles(common, styles_xml.find("office:automatic-styles", NS))
    body = content.find("office:body/office:text", NS)
    result = {"body": paragraphs(body, body_styles), "header": [], "footer": []}
    # Tabs past the last stop, or in a paragraph without stops, go by this.
    default = common.find("style:default-style[@style:family='paragraph']/"
                          "style:paragraph-properties", NS)
    result["tab_interval"] = inches(default.get(STYLE + "tab-stop-distance")) \
        if default is not None else None

    first = next((p for p in body.iter() if p.tag in (TEXT + "p", TEXT + "h")), None)
    name = body_styles.master_page(first.get(TEXT + "style-name")) if first is not None else None
    for page in styles_xml.iterfind("office:master-styles/style:master-page", NS):
        if page.get(STYLE + "name") == (name or "Standard"):
            for region in ("header", "footer"):
                part = page.find("style:" + region, NS)
                if part is not None:
                    result[region] = [p["text"] for p in paragraphs(part, page_styles)]
    return result
