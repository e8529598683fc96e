"""The Python package over the built libraries: conversions equal the
converter's, failures raise PfsError, and the raw host's calls are the
converter's trace, for every example."""

import datetime
import json
import os
import pathlib
import subprocess

import pytest

import pfsfilter

EXAMPLES = sorted(pathlib.Path(os.environ["PFS_EXAMPLES_DIR"]).glob("*.pfs"))
PFSCONV = os.environ["PFSCONV"]


def pfsconv(*args):
    return subprocess.run([PFSCONV, *args], check=True, capture_output=True).stdout


def modified(path):
    return datetime.datetime.fromtimestamp(path.stat().st_mtime, datetime.timezone.utc).strftime(
        "%Y-%m-%dT%H:%M:%SZ")


@pytest.mark.parametrize("example", EXAMPLES, ids=lambda p: p.name)
def test_converts_every_example_in_every_format_as_pfsconv_does(example):
    data = example.read_bytes()
    for to, binary in pfsfilter.FORMATS.items():
        from_path = pfsfilter.convert(example, to=to)
        # Bytes have no modification time: given the file's, they convert alike.
        from_bytes = pfsfilter.convert(data, to=to, name=example.name, date=modified(example))
        assert isinstance(from_path, bytes if binary else str)
        assert from_path == from_bytes, to
        if not binary:  # the zip packages carry the time they were made
            assert from_path.encode() == pfsconv("-t", to, str(example)), to


def test_options_reach_the_conversion(tmp_path):
    example = str(EXAMPLES[0])
    assert pfsfilter.convert(example, encoding="cp850", commands=True).encode() == pfsconv(
        "-e", "CP850", "--commands", example)
    assert "<title>Notes &amp; more</title>" in pfsfilter.convert(example, to="html",
                                                                  title="Notes & more")
    assert pfsfilter.convert(example, layout=True, paper="a4").encode() == pfsconv(
        "--layout", "--paper", "a4", example)
    assert pfsfilter.convert(example, to="fodt", proportional=True, lang="de-CH").encode() == (
        pfsconv("-t", "fodt", "--proportional", "--lang", "de-CH", example))
    plain = pfsfilter.convert(example, to="pdf", pdf_standard="none")
    assert plain == pfsconv("-t", "pdf", "--pdf-standard", "none", example)
    assert b"/Metadata" not in plain and b"/Metadata" in pfsfilter.convert(example, to="pdf")
    target = tmp_path / "out.odt"
    assert pfsfilter.convert(example, to="odt", output=target) is None
    assert target.read_bytes()[:2] == b"PK"


@pytest.mark.parametrize("example", EXAMPLES, ids=lambda p: p.name)
def test_identify_gives_the_record_of_identify_json(example):
    expected = json.loads(pfsconv("--identify", "--json", "--hash", str(example)))
    assert pfsfilter.identify(str(example), hash=True) == expected
    # Bytes have no modification time.
    assert pfsfilter.identify(example.read_bytes(), name=str(example), hash=True) == {
        **expected, "modified": None}
    assert pfsfilter.identify(example)["sha256"] is None
    done = pfsfilter.conversion(example)
    assert (done.type, done.format_id, done.warnings) == (expected["type"],
                                                          expected["format_id"], [])


@pytest.mark.skipif("PFSCONV_HEADER" not in os.environ, reason="the C header is not installed")
def test_every_status_of_the_c_api_has_its_name():
    import re
    header = pathlib.Path(os.environ["PFSCONV_HEADER"]).read_text()
    statuses = dict(re.findall(r"^\s*PFSCONV_(\w+) = (\d+)", header, re.M))
    assert statuses["OK"] == "0" and len(statuses) > 10
    for name, number in statuses.items():
        if name != "OK":
            # PFSCONV_ERROR_TOO_LARGE is "too_large"; the warnings are "warnings".
            expected = name.removeprefix("ERROR_").lower() if name.startswith("ERROR_") else (
                "warnings")
            assert pfsfilter.PfsError(int(number), "").status == expected, name


def test_the_version_is_the_librarys():
    assert pfsfilter.__version__ == pfsfilter.library_version()
    assert pfsfilter.raw.build() == json.loads(subprocess.run(
        [PFSCONV, "-o", "-", "--report", "/dev/stderr", str(EXAMPLES[0])],
        capture_output=True).stderr)["filter"]


# Cut inside the header, in the text, and a byte short of the end.
@pytest.mark.parametrize("example", EXAMPLES[:3], ids=lambda p: p.name)
@pytest.mark.parametrize("cut", [700, 1100, -1])
def test_a_cut_document_gives_the_converters_warnings(example, cut, tmp_path):
    data = example.read_bytes()[:cut]
    path = tmp_path / example.name
    path.write_bytes(data)
    record = json.loads(pfsconv("--identify", "--json", str(path)))
    assert record["warnings"], record
    assert pfsfilter.identify(path) == record
    assert pfsfilter.identify(data, name=str(path)) == {**record, "modified": None}

    cli = subprocess.run([PFSCONV, "-o", "-", str(path)], capture_output=True)
    assert cli.returncode == 3
    for source in (path, data):
        # The output of what could be read, and a warning with the faults.
        with pytest.warns(pfsfilter.PfsWarning) as caught:
            output = pfsfilter.convert(source, name=str(path))
        assert output.encode() == cli.stdout
        [warning] = caught
        assert warning.message.warnings == record["warnings"]
        assert f"pfsconv: {warning.message}\n".encode() == cli.stderr
        done = pfsfilter.conversion(source, name=str(path))
        assert (done.output, done.warnings, done.type) == (output, record["warnings"],
                                                           record["type"])
        with pytest.raises(pfsfilter.PfsError) as raised:
            pfsfilter.convert(source, name=str(path), strict=True)
        error = raised.value
        assert (error.status, error.warnings) == ("warnings", record["warnings"])
        assert f"pfsconv: {error.message}\n".encode() == cli.stderr
        assert error.output.encode() == cli.stdout


def test_every_failure_raises_pfs_error_with_its_message(tmp_path):
    text = b"plain text, not a document\n"
    missing = tmp_path / "missing.pfs"
    example = str(EXAMPLES[0])
    too_large = f"{example}: {os.path.getsize(example)} bytes, larger than the limit of 100 bytes"
    cases = [
        (lambda: pfsfilter.convert(text, name="t.txt"), "not_document",
         "t.txt: not a PFS document"),
        (lambda: pfsfilter.convert(missing), "open",
         f"{missing}: cannot open: No such file or directory"),
        (lambda: pfsfilter.convert(example, to="rtf"), "format",
         "unknown format 'rtf'; the formats are text (default), odt, fodt, html, epub, docx, "
         "pdf, raw or trace"),
        (lambda: pfsfilter.convert(example, encoding="NO-SUCH"), "encoding",
         "unknown encoding 'NO-SUCH'"),
        (lambda: pfsfilter.convert(example, output=example), "write",
         f"{example}: cannot write {example}: it is the input file"),
        (lambda: pfsfilter.convert(example, max_size=100), "too_large", too_large),
        (lambda: pfsfilter.convert(example, date="2001-02-30T25:61:61Z"), "argument",
         "date wants a real time such as 2001-02-03T04:05:06Z, not '2001-02-30T25:61:61Z'"),
        (lambda: pfsfilter.identify(missing), "open",
         f"{missing}: cannot open: No such file or directory"),
        (lambda: list(pfsfilter.raw.calls(text, name="t.txt")), "not_document",
         "t.txt: not a PFS document"),
        (lambda: list(pfsfilter.raw.calls(missing)), "open",
         f"{missing}: cannot open: No such file or directory"),
    ]
    for call, status, message in cases:
        with pytest.raises(pfsfilter.PfsError) as caught:
            call()
        assert (caught.value.status, str(caught.value)) == (status, message)
    # Not a document: the record says so, as the converter's JSON does.
    path = tmp_path / "t.txt"
    path.write_bytes(text)
    cli = subprocess.run([PFSCONV, "--identify", "--json", str(path)], capture_output=True)
    assert cli.returncode == 1
    record = json.loads(cli.stdout)
    assert record["recognised"] is False
    assert pfsfilter.identify(path) == record
    assert pfsfilter.identify(text, name=str(path)) == {**record, "modified": None}
    with pytest.raises(TypeError):
        pfsfilter.convert(42)


def test_a_nul_or_text_that_is_not_utf8_is_refused_never_cut(tmp_path):
    example = tmp_path / "a.pfs"
    example.write_bytes(EXAMPLES[0].read_bytes())
    data = example.read_bytes()
    cases = [
        (lambda: pfsfilter.convert(f"{example}\0x"), f"input '{example}\\x00x'"),
        (lambda: pfsfilter.convert(example, output=tmp_path / "o.odt\0.txt"),
         f"output '{tmp_path}/o.odt\\x00.txt'"),
        (lambda: pfsfilter.convert(data, name="a\0b"), "name 'a\\x00b'"),
        (lambda: pfsfilter.convert(example, title="Notes\0 more"), "title 'Notes\\x00 more'"),
        (lambda: pfsfilter.convert(example, lang="en\0"), "lang 'en\\x00'"),
        (lambda: pfsfilter.identify(f"{example}\0x"), f"input '{example}\\x00x'"),
        (lambda: list(pfsfilter.raw.calls(f"{example}\0x")), f"input '{example}\\x00x'"),
        # A lone surrogate, as os.fsdecode makes of a Latin-1 file name.
        (lambda: pfsfilter.convert(example, title="r\udce9sum\udce9"), "title 'r\\udce9sum"),
        (lambda: pfsfilter.convert(example, title=b"r\xe9sum\xe9"), "title b'r\\xe9sum"),
        # A name stands for a path in messages and the title: text, as the
        # library takes it (a Latin-1 one in bytes, or decoded as os.fsdecode does).
        (lambda: pfsfilter.convert(data, name=b"r\xe9sum\xe9.pfs"),
         "the name is not valid UTF-8"),
        (lambda: pfsfilter.identify(data, name="r\udce9sum\udce9.pfs"),
         "the name is not valid UTF-8"),
    ]
    for call, start in cases:
        with pytest.raises(pfsfilter.PfsError) as caught:
            call()
        assert (caught.value.status, str(caught.value)[:len(start)]) == ("argument", start)
    assert sorted(p.name for p in tmp_path.iterdir()) == ["a.pfs"]
    html = pfsfilter.convert(example, title=b"Caf\xc3\xa9", to="html")
    assert html.count("<title>Caf\u00e9<") == 1


def trace_line(call):
    a = call.args
    formats = {
        "VwStreamOpen": lambda: f'# VwStreamOpen id={a[0]} result={a[1]} type="{a[2]}"',
        "VwStreamRead": lambda: "# VwStreamRead",
        "OutCharKind": lambda: f"OutCharKind {a[0]} kind={a[1]}",
        "OutMark": lambda: f"OutMark code={a[0]} zero={a[1]}",
        "OutAttr": lambda: f"OutAttr attr={a[0]} state={a[1]}",
        "OutIndents": lambda: f"OutIndents left={a[0]} second={a[1]} first={a[2]}",
        "OutTab": lambda: f"OutTab kind={a[0]} char={a[1]} third={a[2]} pos={a[3]}",
        "OutMargins": lambda: f"OutMargins left={a[0]} right={a[1]}",
        "OutRegion": lambda: f"OutRegion region={a[0]} three={a[1]}",
        "OutBreak": lambda: f"OutBreak kind={a[0]} zero={a[1]}" + (f" -> {a[2]}" if a[2] else ""),
        "OutSpacing": lambda: f"OutSpacing one={a[0]} spacing={a[1]} zero1={a[2]} zero2={a[3]}",
    }
    if call.name in formats:
        return formats[call.name]()
    return " ".join([call.name, *map(str, a)])


@pytest.mark.parametrize("example", EXAMPLES, ids=lambda p: p.name)
def test_the_raw_hosts_calls_are_the_converters_trace(example):
    expected = pfsconv("-t", "trace", str(example)).decode().splitlines()
    calls = list(pfsfilter.raw.calls(str(example)))
    assert [trace_line(c) for c in calls] == expected
    assert list(pfsfilter.raw.calls(example.read_bytes())) == calls


def example(name):
    return next(path for path in EXAMPLES if path.name == name)


# Cut inside the header, in the text and a byte short of the end, and a
# footer line whose length runs past the end of a short file.
@pytest.mark.parametrize("name,cut,patch", [
    ("write-a.pfs", 700, None), ("write-a.pfs", 1100, None), ("write-a.pfs", -1, None),
    ("firstchoice-3.pfs", 300, None), ("firstchoice-3.pfs", 600, None),
    ("prowrite-2.pfs", -1, None), ("firstchoice-3.pfs", 520, (274, 250)),
])
def test_the_raw_host_reports_damage_as_the_converter_does(name, cut, patch, tmp_path):
    data = bytearray(example(name).read_bytes()[:cut])
    if patch:
        data[patch[0]] = patch[1]
    path = tmp_path / name
    path.write_bytes(data)
    record = json.loads(pfsconv("--identify", "--json", str(path)))
    assert record["warnings"], record
    trace = subprocess.run([PFSCONV, "-t", "trace", "-o", "-", str(path)], capture_output=True)
    assert trace.returncode == 3
    for source in (path, bytes(data)):
        calls = []
        with pytest.raises(pfsfilter.PfsError) as caught:
            for call in pfsfilter.raw.calls(source, name=str(path)):
                calls.append(call)
        error = caught.value
        assert (error.status, error.warnings) == ("warnings", record["warnings"])
        assert f"pfsconv: {error.message}\n".encode() == trace.stderr
        # What could be read is the converter's trace of it.
        assert [trace_line(c) for c in calls] == trace.stdout.decode().splitlines()


def test_the_package_and_libraries_are_the_installed_ones():
    installed = pathlib.Path(os.environ["PFS_PACKAGE_DIR"])
    assert pathlib.Path(pfsfilter.__file__).parent == installed
    assert (installed / "py.typed").is_file()
    # The libraries loaded are those this installation is to use (the build's,
    # the system's, or the copies in a wheel), never others found on the way.
    pfsfilter.convert(EXAMPLES[0])
    pfsfilter.raw.build()
    with open("/proc/self/maps") as maps:
        loaded = {os.path.realpath(line.split(None, 5)[5].strip()) for line in maps
                  if len(line.split(None, 5)) == 6 and "/libpfs" in line}
    assert loaded == {os.path.realpath(p) for p in os.environ["PFS_LIBRARIES"].split(":")}
