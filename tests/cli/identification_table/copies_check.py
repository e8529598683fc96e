"""The copies of the identification table against the table itself.

PROBES holds table.tsv and one probe a row and signature (see probes.cpp);
EXAMPLES a line a document: path, the filter's type name, MIME type, as
pfsconv --json gives them. Checked: the Python package's detection and
header shapes, the LibreOffice extension's detection and its type names,
and that the magic, MIME and DROID files and the man page speak of exactly
the table's types, under the filter's names. Prints a FAIL line a fault; exits 1 on any.

Usage: copies_check.py PROBES EXAMPLES PYTHON_DIR LO_PY_IN TYPES_XCU MAGIC MIME_XML DROID_XML MAN
"""
import ast
import re
import sys
import xml.etree.ElementTree as ET

probes, examples_tsv, python_dir, lo_py, types_xcu, magic, mime_xml, droid, man = sys.argv[1:]
faults = []
sys.path.insert(0, python_dir)
import pfsfilter.raw as raw  # noqa: E402


def lo_detection(path):
    """The extension's type_of, taken out of the module that needs UNO."""
    tree = ast.parse(open(path, encoding="utf-8").read())
    keep = [n for n in tree.body
            if (isinstance(n, ast.FunctionDef) and n.name == "type_of")
            or (isinstance(n, ast.Assign) and any(getattr(t, "id", "") == "SIGNATURE_SPAN"
                                                  for t in n.targets))]
    scope = {}
    exec(compile(ast.Module(body=keep, type_ignores=[]), path, "exec"), scope)
    return scope["type_of"]


type_of = lo_detection(lo_py)
oor = "{http://openoffice.org/2001/registry}"
ui_names = {}
for node in ET.parse(types_xcu).getroot().iter("node"):
    for prop in node.findall("prop"):
        if prop.get(oor + "name") == "UIName":
            ui_names[node.get(oor + "name")] = prop.find("value").text

rows = [line.rstrip("\n").split("\t") for line in open(f"{probes}/table.tsv")]
table = {(row[2], row[3]) for row in rows}
lo_by_mime = {}
for name, type_id, format_id, mime, sig_at, sig_size, version_at, text_start, *length_at in rows:
    data = open(f"{probes}/{name}", "rb").read()
    if raw.type_id(data) != int(type_id):
        faults.append(f"{name}: the Python package gives type {raw.type_id(data)}, not {type_id}")
    cut, _ = raw.header_damage(data[:-1], int(type_id))
    if not cut or f"of {text_start} bytes" not in cut[0]:
        faults.append(f"{name}: the Python package does not put the text at {text_start}: {cut}")
    # Every byte a length of 255 but the identification bytes: the lines
    # whose length can reach past the end of the header are named, by offset.
    longest = bytearray(b"\xff" * len(data))
    keep = list(range(int(sig_at), int(sig_at) + int(sig_size))) + [int(version_at)]
    for at in keep[:-1] if version_at == "-1" else keep:
        longest[at] = data[at]
    said, _ = raw.header_damage(bytes(longest), int(type_id))
    named = {int(m) - 1 for m in re.findall(r"from offset (\d+)\)", " ".join(said))}
    reach = {at for at in map(int, length_at) if at + 1 + 255 > len(data)}
    if named != reach:
        faults.append(f"{name}: the Python package reads length bytes at {sorted(named)}, "
                      f"the table puts those that reach past the header at {sorted(reach)}")
    lo_by_mime.setdefault(mime, set()).add(type_of(data))

names = {}
for line in open(examples_tsv):
    path, type_name, mime = line.rstrip("\n").split("\t")
    names[mime] = type_name
    lo_type = type_of(open(path, "rb").read())
    if ui_names.get(lo_type) != type_name:
        faults.append(f"{path}: LibreOffice's type {lo_type!r} is shown as "
                      f"{ui_names.get(lo_type)!r}, not {type_name!r}")
    if lo_by_mime.get(mime) != {lo_type}:
        faults.append(f"{path}: LibreOffice takes the probes of {mime} for "
                      f"{lo_by_mime.get(mime)}, the example for {lo_type!r}")
if set(names) != {mime for _, mime in table}:
    faults.append(f"the examples are of {sorted(names)}, the table's types are {sorted(table)}")

# The files list the table's types and no other, under the filter's names.
mimes = set(re.findall(r"^!:mime\s+(\S+)", open(magic).read(), re.M))
if mimes != set(names):
    faults.append(f"the magic gives {sorted(mimes)}")
for line in open(magic):
    fields = line.rstrip("\n").split("\t")
    if len(fields) == 4 and fields[3].removesuffix(" document") not in names.values():
        faults.append(f"the magic names a type {fields[3]!r}")
mime_ns = "{http://www.freedesktop.org/standards/shared-mime-info}"
shared = {t.get("type"): t.find(mime_ns + "comment").text
          for t in ET.parse(mime_xml).getroot().iter(mime_ns + "mime-type")}
if shared != {mime: f"{name} document" for mime, name in names.items()}:
    faults.append(f"the MIME package's types and comments are {shared}")
droid_ns = "{http://www.nationalarchives.gov.uk/pronom/SignatureFile}"
formats = {(f.get("PUID"), f.get("MIMEType")): f.get("Name")
           for f in ET.parse(droid).getroot().iter(droid_ns + "FileFormat")}
if formats != {(fid, mime): names.get(mime) for fid, mime in table}:
    faults.append(f"the DROID formats are {formats}")
man_types = {(fid, mime.replace("\\-", "-")): name for fid, mime, name in
             re.findall(r"^\.B (pfsfilter/\d+)\n(\S+) \((.*)\)$", open(man).read(), re.M)}
if man_types != {(fid, mime): names.get(mime) for fid, mime in table}:
    faults.append(f"the man page's document types are {man_types}")

for fault in faults:
    print("FAIL", fault)
sys.exit(1 if faults else 0)
