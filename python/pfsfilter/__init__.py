"""Identify and convert PFS-family word-processor documents.

    >>> import pfsfilter
    >>> pfsfilter.identify("letter.pfs")["type"]
    'PFS: WRITE A'
    >>> text = pfsfilter.convert("letter.pfs")                 # str
    >>> odt = pfsfilter.convert(data, to="odt", name="x.pfs")  # bytes in, bytes out

A source is a path (str or os.PathLike) or the document's bytes. Every
failure raises PfsError, and so does a damaged document that converts with
warnings (status "warnings": the output and the warnings are on the error).
identify answers a damaged document's record with its "warnings" list.
pfsfilter.raw.calls drives the filter itself.
"""

import ctypes
import json
import os

from . import _library

__all__ = ["PfsError", "identify", "convert", "FORMATS"]

# The formats, and whether their output is bytes (a zip package) or text.
FORMATS = {"text": False, "odt": True, "fodt": False, "html": False, "epub": True,
           "raw": False, "trace": False}

_STATUS_NAMES = {1: "argument", 2: "format", 3: "encoding", 4: "open", 5: "io",
                 6: "not_document", 7: "warnings", 8: "write", 9: "memory", 10: "too_large"}
_ARGUMENT, _MEMORY = 1, 9


class PfsError(Exception):
    """A failure of identify or convert.

    code: the library's status number; status: its name ("argument", "format",
    "encoding", "open", "io", "not_document", "warnings", "write", "memory",
    "too_large"); a path, name or option holding a NUL character, or text that
    is not UTF-8, is refused with "argument";
    message: what went wrong, naming the file; warnings: for "warnings", each
    fault found, as pfsconv --identify --json lists them ("the file ends
    before the document-end mark"), else []; output: for "warnings", the
    output of what could be read (None when written to a path), else None;
    identity: for identify, the record of the file (else None).
    """

    def __init__(self, code, message, output=None, identity=None, warnings=()):
        super().__init__(message)
        self.code = code
        self.status = _STATUS_NAMES.get(code, "unknown")
        self.message = message
        self.output = output
        self.identity = identity
        self.warnings = list(warnings)


_lib = None


def _api():
    global _lib
    if _lib is None:
        lib = _library.load("PFSCONV_LIBRARY", "libpfsconv.so.1")
        p, c = ctypes.c_void_p, ctypes.c_char_p
        lib.pfsconv_options_new.restype = p
        lib.pfsconv_options_free.argtypes = [p]
        lib.pfsconv_options_set.argtypes = [p, c, c, ctypes.POINTER(p)]
        lib.pfsconv_string_free.argtypes = [p]
        u = ctypes.c_uint
        lib.pfsconv_identify_file.argtypes = [c, u, ctypes.POINTER(p)]
        lib.pfsconv_identify_memory.argtypes = [c, ctypes.c_size_t, c, u, ctypes.POINTER(p)]
        lib.pfsconv_convert_file.argtypes = [c, c, p, ctypes.POINTER(p)]
        lib.pfsconv_convert_memory.argtypes = [c, ctypes.c_size_t, c, c, p, ctypes.POINTER(p)]
        lib.pfsconv_result_status.argtypes = [p]
        lib.pfsconv_result_message.argtypes = [p]
        lib.pfsconv_result_message.restype = ctypes.c_char_p
        lib.pfsconv_result_data.argtypes = [p, ctypes.POINTER(ctypes.c_size_t)]
        lib.pfsconv_result_data.restype = ctypes.POINTER(ctypes.c_char)
        lib.pfsconv_result_warning_count.argtypes = [p]
        lib.pfsconv_result_warning_count.restype = ctypes.c_size_t
        lib.pfsconv_result_warning.argtypes = [p, ctypes.c_size_t]
        lib.pfsconv_result_warning.restype = ctypes.c_char_p
        lib.pfsconv_result_free.argtypes = [p]
        _lib = lib
    return _lib


def _path(value, what):
    """A path or name as the C API takes it; a NUL would cut it short there."""
    if value is None:
        return None
    encoded = os.fsencode(value)
    if b"\0" in encoded:
        raise PfsError(_ARGUMENT, f"{what} {os.fsdecode(encoded)!r}: a NUL character in a path")
    return encoded


def _text(key, value):
    """An option's value as the UTF-8 text the C API takes."""
    if isinstance(value, bool):
        value = "1" if value else "0"
    try:
        if isinstance(value, (bytes, bytearray)):
            encoded = bytes(value)
            encoded.decode("utf-8")
        else:
            encoded = str(value).encode("utf-8")
    except UnicodeError as error:
        raise PfsError(_ARGUMENT, f"{key} {value!r}: not UTF-8 text") from error
    if b"\0" in encoded:
        raise PfsError(_ARGUMENT, f"{key} {value!r}: a NUL character in it")
    return encoded


def _shown(source, name):
    """The input's name in messages, as the library shows it."""
    if name is not None:
        return os.fsdecode(name)
    return "<memory>" if isinstance(source, (bytes, bytearray, memoryview)) else os.fsdecode(source)


def _call(function, source, name, *rest):
    """Runs a file or memory entry point; answers (status, message, data, warnings)."""
    lib = _api()
    result = ctypes.c_void_p()
    if isinstance(source, (bytes, bytearray, memoryview)):
        data = bytes(source)
        status = getattr(lib, function + "_memory")(data, len(data), _path(name, "name"),
                                                    *rest, ctypes.byref(result))
    elif isinstance(source, (str, os.PathLike)):
        status = getattr(lib, function + "_file")(_path(source, "input"), *rest,
                                                  ctypes.byref(result))
    else:
        raise TypeError(f"a path or bytes, not {type(source).__name__}")
    if not result:
        raise PfsError(status, "out of memory")
    try:
        size = ctypes.c_size_t()
        pointer = lib.pfsconv_result_data(result, ctypes.byref(size))
        data = ctypes.string_at(pointer, size.value)
        message = lib.pfsconv_result_message(result).decode("utf-8", "replace")
        warnings = [lib.pfsconv_result_warning(result, i).decode("utf-8", "replace")
                    for i in range(lib.pfsconv_result_warning_count(result))]
        return status, message, data, warnings
    finally:
        lib.pfsconv_result_free(result)


def identify(source, name=None, hash=False):
    """The record of --identify --json for a path or bytes, as a dict.

    The document is read through: damage found is in record["warnings"].
    name stands for the path of bytes, whose "modified" is None; hash adds
    the SHA-256 ("sha256"). Raises PfsError for a file that cannot be read
    or is not a PFS document (its record is the error's identity).
    """
    status, message, data, _ = _call("pfsconv_identify", source, name, 1 if hash else 0)
    record = json.loads(data.decode("utf-8", "replace")) if data else None
    if status != 0:
        raise PfsError(status, message, identity=record)
    return record


def convert(source, to="text", encoding="cp437", commands=False, title=None, name=None,
            output=None, paper="letter", proportional=False, layout=False, lang=None,
            date=None):
    """Converts a path or bytes to the format `to`.

    Answers str for the text formats and bytes for odt and epub; with output
    (a path) writes there instead and answers None. encoding is the code page
    of the document's characters (any name iconv knows); commands keeps
    command text and the spaces of blank lines; paper is "letter" or "a4";
    proportional sets a proportional font; layout lays text out as printed
    (to="text" only); lang is the language tag of the metadata; title is the
    title of the formats that have one; date ("2001-02-03T04:05:06Z") is the
    document date, by default a file's modification time (bytes have none);
    name stands for the path of bytes in messages.
    A damaged document raises PfsError with status "warnings", its output and
    its warnings.
    """
    lib = _api()
    options = lib.pfsconv_options_new()
    if not options:
        raise PfsError(9, "out of memory")
    try:
        settings = {"format": to, "encoding": encoding, "commands": bool(commands),
                    "paper": paper, "proportional": bool(proportional), "layout": bool(layout)}
        for key, value in (("title", title), ("lang", lang), ("date", date)):
            if value is not None:
                settings[key] = value
        for key, value in settings.items():
            error = ctypes.c_void_p()
            status = lib.pfsconv_options_set(options, key.encode(), _text(key, value),
                                             ctypes.byref(error))
            if status != 0:
                message = ctypes.string_at(error).decode("utf-8", "replace") if error else key
                lib.pfsconv_string_free(error)
                raise PfsError(status, message)
        status, message, data, warnings = _call("pfsconv_convert", source, name,
                                                _path(output, "output"), options)
    finally:
        lib.pfsconv_options_free(options)
    binary = FORMATS.get(to.lower(), False)
    result = None if output is not None else data
    if result is not None and not binary:
        try:
            result = data.decode("utf-8")
        except UnicodeDecodeError as error:
            raise PfsError(_MEMORY, f"{_shown(source, name)}: the {to} output is not UTF-8 "
                           f"text ({error.reason} at byte {error.start})", output=data) from error
    if status != 0:
        raise PfsError(status, message, output=result if status == 7 else None,
                       warnings=warnings)
    return result

from . import raw  # noqa: E402  (raw needs PfsError, defined above)
