"""Identify and convert PFS-family word-processor documents.

    >>> import pfsfilter
    >>> pfsfilter.identify("letter.pfs")["type"]
    'PFS: WRITE A'
    >>> text = pfsfilter.convert("letter.pfs")                 # str
    >>> odt = pfsfilter.convert(data, to="odt", name="x.pfs")  # bytes in, bytes out

A source is a path (str or os.PathLike) or the document's bytes. A failure
raises PfsError. A damaged document converts as far as it can be read: convert
answers that output and issues a PfsWarning with the faults found (strict=True
raises PfsError instead); conversion() answers the output with its warnings
and what the document was opened as. identify answers the record of
pfsconv --identify --json, damage in its "warnings", and for a file that is
no PFS document a record with "recognised" False.
pfsfilter.raw.calls drives the filter itself.
"""

from __future__ import annotations

import ctypes
import dataclasses
import json
import os
import warnings as _warnings
from typing import Any, Dict, List, Optional, Sequence, Union

from . import _library
from ._version import __version__

__all__ = ["PfsError", "PfsWarning", "Conversion", "identify", "convert", "conversion",
           "FORMATS", "__version__"]

Source = Union[str, "os.PathLike[str]", bytes, bytearray, memoryview]
PathLike = Union[str, bytes, "os.PathLike[str]", "os.PathLike[bytes]"]

# The formats, and whether their output is bytes (a zip package) or text.
FORMATS: Dict[str, bool] = {"text": False, "odt": True, "fodt": False, "html": False,
                            "epub": True, "docx": True, "pdf": True, "raw": False, "trace": False}

# The C API's statuses (pfsconv.h) by number.
_STATUS_NAMES = {1: "argument", 2: "format", 3: "encoding", 4: "open", 5: "io",
                 6: "not_document", 7: "warnings", 8: "write", 9: "memory", 10: "too_large"}
_ARGUMENT, _NOT_DOCUMENT, _WARNINGS, _MEMORY = 1, 6, 7, 9


class PfsError(Exception):
    """A failure of identify or convert.

    code: the library's status number; status: its name ("argument", "format",
    "encoding", "open", "io", "not_document", "warnings", "write", "memory",
    "too_large"); a path, name or option holding a NUL character, or text that
    is not UTF-8, is refused with "argument"; message: what went wrong, naming
    the file; warnings: for "warnings" (convert with strict=True), each fault
    found, as pfsconv --identify --json lists them ("the file ends before the
    document-end mark"), else []; output: for "warnings", the output of what
    could be read (None when written to a path), else None; identity: for
    identify, the record of the file (else None).
    """

    def __init__(self, code: int, message: str, output: Union[str, bytes, None] = None,
                 identity: Optional[Dict[str, Any]] = None, warnings: Sequence[str] = ()):
        super().__init__(message)
        self.code = code
        self.status = _STATUS_NAMES.get(code, "unknown")
        self.message = message
        self.output = output
        self.identity = identity
        self.warnings = list(warnings)


class PfsWarning(UserWarning):
    """Issued by convert for a damaged document, whose output holds what could
    be read: str() is the converter's one-line warning naming the input,
    warnings each fault found."""

    def __init__(self, message: str, warnings: List[str]):
        super().__init__(message)
        self.warnings = list(warnings)


@dataclasses.dataclass(frozen=True)
class Conversion:
    """What conversion() answers.

    output: str for the text formats, bytes for odt, epub and docx, None when
    written to a path; warnings: each fault found in a damaged document
    (empty when there is none); message: the converter's one-line warning
    naming the input, "" when there is none; type: what the filter opened
    the document as ("PFS: WRITE A"); format_id: its format id
    ("pfsfilter/1").
    """

    output: Union[str, bytes, None]
    warnings: List[str]
    message: str
    type: str
    format_id: str


class _Conversion(ctypes.Structure):
    _fields_ = [("structSize", ctypes.c_uint32), ("path", ctypes.c_char_p),
                ("data", ctypes.c_void_p), ("size", ctypes.c_size_t),
                ("name", ctypes.c_char_p), ("outputPath", ctypes.c_char_p),
                ("useOutputFd", ctypes.c_int32), ("outputFd", ctypes.c_int32),
                ("outputName", ctypes.c_char_p), ("stop", ctypes.c_void_p),
                ("stopContext", ctypes.c_void_p), ("maxSize", ctypes.c_uint64)]


_lib = None


def _api() -> Any:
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
        lib.pfsconv_convert.argtypes = [ctypes.POINTER(_Conversion), p, ctypes.POINTER(p)]
        lib.pfsconv_result_status.argtypes = [p]
        lib.pfsconv_result_message.argtypes = [p]
        lib.pfsconv_result_message.restype = c
        lib.pfsconv_result_data.argtypes = [p, ctypes.POINTER(ctypes.c_size_t)]
        lib.pfsconv_result_data.restype = ctypes.POINTER(ctypes.c_char)
        lib.pfsconv_result_warning_count.argtypes = [p]
        lib.pfsconv_result_warning_count.restype = ctypes.c_size_t
        lib.pfsconv_result_warning.argtypes = [p, ctypes.c_size_t]
        lib.pfsconv_result_warning.restype = c
        for getter in ("pfsconv_result_type_name", "pfsconv_result_format_id"):
            getattr(lib, getter).argtypes = [p]
            getattr(lib, getter).restype = c
        lib.pfsconv_result_free.argtypes = [p]
        lib.pfsconv_version.restype = c
        _lib = lib
    return _lib


def library_version() -> str:
    """The version of the libpfsconv this package runs on ("1.0.0")."""
    version: bytes = _api().pfsconv_version()
    return version.decode("utf-8", "replace")


def _path(value: Optional[PathLike], what: str) -> Optional[bytes]:
    """A path or name as the C API takes it; a NUL would cut it short there."""
    if value is None:
        return None
    encoded = os.fsencode(value)
    if b"\0" in encoded:
        raise PfsError(_ARGUMENT, f"{what} {os.fsdecode(encoded)!r}: a NUL character in a path")
    return encoded


def _text(key: str, value: Any) -> bytes:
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


def _is_bytes(source: Any) -> bool:
    return isinstance(source, (bytes, bytearray, memoryview))


def _shown(source: Source, name: Optional[PathLike]) -> str:
    """The input's name in messages, as the library shows it."""
    if name is not None:
        return os.fsdecode(name)
    return "<memory>" if _is_bytes(source) else os.fsdecode(source)


def _check_source(source: Any) -> None:
    if not _is_bytes(source) and not isinstance(source, (str, os.PathLike)):
        raise TypeError(f"a path or bytes, not {type(source).__name__}")


class _Result:
    """A pfsconv_result, read and freed."""

    def __init__(self, status: int, result: ctypes.c_void_p):
        lib = _api()
        if not result:
            raise PfsError(status or _MEMORY, "out of memory")
        try:
            size = ctypes.c_size_t()
            pointer = lib.pfsconv_result_data(result, ctypes.byref(size))
            self.status = status
            self.data = ctypes.string_at(pointer, size.value)
            self.message = lib.pfsconv_result_message(result).decode("utf-8", "replace")
            self.warnings = [lib.pfsconv_result_warning(result, i).decode("utf-8", "replace")
                             for i in range(lib.pfsconv_result_warning_count(result))]
            self.type = lib.pfsconv_result_type_name(result).decode("utf-8", "replace")
            self.format_id = lib.pfsconv_result_format_id(result).decode("utf-8", "replace")
        finally:
            lib.pfsconv_result_free(result)


def identify(source: Source, name: Optional[PathLike] = None,
             hash: bool = False) -> Dict[str, Any]:
    """The record of --identify --json for a path or bytes, as a dict.

    The document is read through: damage found is in record["warnings"]. A
    file that is no PFS document answers its record with "recognised" False.
    name stands for the path of bytes, whose "modified" is None; hash adds
    the SHA-256 ("sha256"). Raises PfsError for a file that cannot be read
    (its record is the error's identity).
    """
    _check_source(source)
    lib = _api()
    result = ctypes.c_void_p()
    flags = 1 if hash else 0
    if _is_bytes(source):
        data = bytes(source)  # type: ignore[arg-type]
        status = lib.pfsconv_identify_memory(data, len(data), _path(name, "name"), flags,
                                             ctypes.byref(result))
    else:
        status = lib.pfsconv_identify_file(_path(source, "input"), flags,
                                           ctypes.byref(result))
    answer = _Result(status, result)
    record: Optional[Dict[str, Any]] = (json.loads(answer.data.decode("utf-8", "replace"))
                                        if answer.data else None)
    if status not in (0, _NOT_DOCUMENT) or record is None:
        raise PfsError(status, answer.message, identity=record)
    return record


def conversion(source: Source, to: str = "text", encoding: Optional[str] = None,
               commands: bool = False, title: Union[str, bytes, None] = None,
               name: Optional[PathLike] = None, output: Optional[PathLike] = None,
               paper: str = "letter", proportional: bool = False, layout: bool = False,
               pdf_standard: str = "a-2u", lang: Optional[str] = None,
               date: Optional[str] = None, max_size: int = 0, strict: bool = False) -> Conversion:
    """Converts a path or bytes to the format `to`, as convert does, and
    answers the output with its warnings and the document's type.

    A damaged document answers the output of what could be read, with the
    faults found in `warnings`; with strict=True it raises PfsError (status
    "warnings", the output and the warnings on the error) instead.
    """
    _check_source(source)
    lib = _api()
    settings = {"format": to, "encoding": encoding, "commands": bool(commands), "paper": paper,
                "proportional": bool(proportional), "layout": bool(layout), "title": title,
                "pdf_standard": pdf_standard,
                "lang": lang, "date": date}
    job = _Conversion(structSize=ctypes.sizeof(_Conversion), outputPath=_path(output, "output"),
                      name=_path(name, "name"), maxSize=max_size)
    if _is_bytes(source):
        data = bytes(source)  # type: ignore[arg-type]
        job.data, job.size = ctypes.cast(ctypes.c_char_p(data), ctypes.c_void_p), len(data)
    else:
        job.path = _path(source, "input")
    options = lib.pfsconv_options_new()
    if not options:
        raise PfsError(_MEMORY, "out of memory")
    try:
        for key, value in settings.items():
            if value is None:
                continue
            error = ctypes.c_void_p()
            status = lib.pfsconv_options_set(options, key.encode(), _text(key, value),
                                             ctypes.byref(error))
            if status != 0:
                message = ctypes.string_at(error).decode("utf-8", "replace") if error else key
                lib.pfsconv_string_free(error)
                raise PfsError(status, message)
        result = ctypes.c_void_p()
        status = lib.pfsconv_convert(ctypes.byref(job), options, ctypes.byref(result))
        answer = _Result(status, result)
    finally:
        lib.pfsconv_options_free(options)
    converted: Union[str, bytes, None] = None if output is not None else answer.data
    if converted is not None and not FORMATS.get(to.lower(), False):
        try:
            converted = answer.data.decode("utf-8")
        except UnicodeDecodeError as error:
            raise PfsError(_MEMORY, f"{_shown(source, name)}: the {to} output is not UTF-8 "
                           f"text ({error.reason} at byte {error.start})",
                           output=answer.data) from error
    if status == _WARNINGS and not strict:
        return Conversion(converted, answer.warnings, answer.message, answer.type,
                          answer.format_id)
    if status != 0:
        raise PfsError(status, answer.message,
                       output=converted if status == _WARNINGS else None,
                       warnings=answer.warnings)
    return Conversion(converted, [], "", answer.type, answer.format_id)


def convert(source: Source, to: str = "text", encoding: Optional[str] = None,
            commands: bool = False, title: Union[str, bytes, None] = None,
            name: Optional[PathLike] = None, output: Optional[PathLike] = None,
            paper: str = "letter", proportional: bool = False, layout: bool = False,
            pdf_standard: str = "a-2u", lang: Optional[str] = None,
            date: Optional[str] = None, max_size: int = 0,
            strict: bool = False) -> Union[str, bytes, None]:
    """Converts a path or bytes to the format `to`.

    Answers str for the text formats and bytes for odt, epub, docx and
    pdf; with output
    (a path) writes there instead and answers None. encoding is the code page
    of the document's characters (any name iconv knows; by default CP437),
    and of a file name that is not UTF-8 where it becomes the title (by
    default such bytes become U+FFFD, as pfsconv makes them); commands keeps
    command text and the spaces of blank lines; paper is "letter" or "a4";
    proportional sets a proportional font; layout lays text out as printed
    (to="text" only); pdf_standard is "a-2u" (PDF/A-2u) or "none" (plain PDF)
    for to="pdf"; lang is the language tag of the metadata; title is the
    title of the formats that have one; date ("2001-02-03T04:05:06Z") is the
    document date, by default a file's modification time (bytes have none);
    name stands for the path of bytes in messages; max_size refuses a larger
    file (status "too_large"; 0: no limit).
    A damaged document answers the output of what could be read and issues a
    PfsWarning with the faults found; strict=True raises PfsError (status
    "warnings", its output and warnings) instead.
    """
    done = conversion(source, to=to, encoding=encoding, commands=commands, title=title,
                      name=name, output=output, paper=paper, proportional=proportional,
                      layout=layout, pdf_standard=pdf_standard, lang=lang, date=date,
                      max_size=max_size, strict=strict)
    if done.warnings:
        _warnings.warn(PfsWarning(done.message, done.warnings), stacklevel=2)
    return done.output


from . import raw  # noqa: E402  (raw needs PfsError, defined above)
