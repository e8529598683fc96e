"""A host of the filter in Python: drives the twenty entry points of
libpfsfilter.so.1 itself and yields every call the filter makes.

    for call in pfsfilter.raw.calls("letter.pfs"):
        print(call.name, *call.args)

Each Call is an output routine's (name "OutChar", "OutBreak", ... and its
arguments before the two host words) or a step of the host: "VwStreamOpen"
(type id, result, type name) and "VwStreamRead" (before each read). A
paragraph break is answered with 1, so each read stops after a paragraph.

Damage is reported as the converter reports it: after the last call of a
damaged document, PfsError with status "warnings" and each fault in
`warnings`, the same words as pfsconv's: a file that stops inside its
header, a header or footer line whose length points past the end of the
file, "the file ends before the document-end mark", a filter that stops
before the end.
"""

from __future__ import annotations

import collections
import ctypes
import os
from typing import Any, Callable, Dict, Iterator, List, Optional, Tuple, Union

from . import PfsError, _library, _path, library_version

Call = collections.namedtuple("Call", "name args")
Source = Union[str, "os.PathLike[str]", bytes, bytearray, memoryview]

_i32, _u32, _u16, _word = ctypes.c_int32, ctypes.c_uint32, ctypes.c_uint16, ctypes.c_size_t
assert ctypes.sizeof(_word) == ctypes.sizeof(ctypes.c_void_p)


class HostFile(ctypes.Structure):
    pass


_Read = ctypes.CFUNCTYPE(_i32, ctypes.POINTER(HostFile), ctypes.c_void_p, _u32, ctypes.POINTER(_u32))
_Seek = ctypes.CFUNCTYPE(_i32, ctypes.POINTER(HostFile), _i32, _u32)
_Tell = ctypes.CFUNCTYPE(_i32, ctypes.POINTER(HostFile), ctypes.POINTER(_u32))
HostFile._fields_ = [("hostWord0", _word), ("read", _Read), ("hostWord1", _word),
                     ("seek", _Seek), ("tell", _Tell)]


class FileIdInfo(ctypes.Structure):
    _fields_ = [("recordKind", _u16), ("version", _u16), ("typeName", ctypes.c_char * 22)]


class TabStopRecord(ctypes.Structure):
    _fields_ = [("kind", _u16), ("alignChar", _u16), ("third", _u16),
                ("gap", ctypes.c_uint8 * 2), ("position", _i32)]


class FilterRoutineTable(ctypes.Structure):
    _fields_ = [("slot", ctypes.c_void_p * 19)]


# The layouts the header fixes for a 64-bit host.
assert ctypes.sizeof(HostFile) == 40 and HostFile.tell.offset == 32
assert ctypes.sizeof(FileIdInfo) == 26 and FileIdInfo.typeName.offset == 4
assert ctypes.sizeof(TabStopRecord) == 12 and TabStopRecord.position.offset == 8

# Entry-point slots of the routine table and their prototypes.
_p = ctypes.c_void_p
_ENTRIES: Dict[str, Tuple[int, Any, List[Any]]] = {
    "VwStreamOpen": (1, ctypes.c_int16, [_p, ctypes.c_int16, _p, ctypes.POINTER(FileIdInfo), _p]),
    "VwStreamSection": (2, ctypes.c_int16, [_p, _p]),
    "VwStreamRead": (3, ctypes.c_int16, [_p, _p]),
    "VwGetInfo": (6, _i32, [_p, _u16]),
    "VwLocalUp": (9, None, [ctypes.POINTER(HostFile), ctypes.POINTER(_p), _p]),
    "VwLocalDown": (10, _p, [_p, ctypes.POINTER(_p)]),
    "VwAllocProc": (11, _p, []),
    "VwFreeProc": (12, None, [_p]),
    "VwSetUser": (13, None, [_word, _word, _p]),
    "VwSetSoRtn": (14, None, [ctypes.c_int16, _p, _p]),
}

# Output slots: name, slot number, argument types before the host words.
_OUTPUTS: List[Tuple[str, int, List[Any]]] = [
    ("OutChar", 1, [_i32]), ("OutCharKind", 2, [_i32, _i32]), ("OutMark", 3, [_i32, _i32]),
    ("OutAttr", 4, [_i32, _i32]), ("OutHeight", 5, [_i32]), ("OutAlign", 6, [_i32]),
    ("OutIndents", 7, [_i32, _i32, _i32]), ("OutTabsBegin", 8, []), ("OutTabsEnd", 9, []),
    ("OutTab", 10, [ctypes.POINTER(TabStopRecord)]), ("OutMargins", 11, [_i32, _i32]),
    ("OutRegion", 12, [_i32, _i32]), ("OutBreak", 13, [_i32, _i32]),
    ("OutSectionKind", 26, [_i32]), ("OutSpacing", 46, [_i32, _i32, _i32, _i32]),
]
# Calls that carry content: a read that sends none of them makes no progress.
_CONTENT = {"OutChar", "OutCharKind", "OutMark", "OutRegion", "OutBreak"}

_TYPE_FIRST_CHOICE_2, _TYPE_FIRST_CHOICE_3 = 1017, 1058

# Where the text begins, and where the length bytes of header line 1 and 2
# and footer line 1 and 2 lie; each line's text follows its length byte.
_HEADER_FIRST_CHOICE = (512, (28, 110, 192, 274))
_HEADER_OTHERS = (1024, (328, 402, 484, 558))
_LINE_NAMES = ("header line 1", "header line 2", "footer line 1", "footer line 2")


def type_id(data: bytes) -> Optional[int]:
    """The file-type id that a document's identification bytes name, or None."""
    def at(offset: int, text: bytes) -> bool:
        return data[offset:offset + len(text)] == text
    if at(9, b"GERBILDOC"):
        return _TYPE_FIRST_CHOICE_3 if data[18:19] == b"3" else _TYPE_FIRST_CHOICE_2
    if at(641, b"WRD PC") or at(641, b"TYPE 2"):
        return {b"1": 1012, b"2": 1013}.get(data[649:650])
    for text, number in ((b"IBM   ", 1016), (b"TYPE 3", 1014), (b"TYPE 4", 1015)):
        if at(641, text):
            return number
    return None


def header_damage(data: bytes, kind: int) -> Tuple[List[str], bool]:
    """The faults of a recognised document's fixed header against its size,
    as the converter words them, and whether the file stops inside it."""
    first_choice = kind in (_TYPE_FIRST_CHOICE_2, _TYPE_FIRST_CHOICE_3)
    text_start, length_at = _HEADER_FIRST_CHOICE if first_choice else _HEADER_OTHERS
    if len(data) < text_start:
        return [f"the file stops inside its header ({len(data)} of {text_start} bytes)"], True
    faults = []
    for line, at in zip(_LINE_NAMES, length_at):
        if at + 1 + data[at] > len(data):
            faults.append(f"{line}'s length ({data[at]} bytes from offset {at + 1}) "
                          "points past the end of the file")
    return faults, False


def _entries() -> Dict[str, Callable[..., Any]]:
    lib = _library.load("PFSFILTER_LIBRARY", "libpfsfilter.so.1")
    lib.VwGetRtns.argtypes = [ctypes.POINTER(FilterRoutineTable), _u16]
    lib.VwGetRtns.restype = _i32
    table = FilterRoutineTable()
    if lib.VwGetRtns(ctypes.byref(table), 19) != 0:
        raise PfsError(9, "VwGetRtns refused the table")
    entries: Dict[str, Callable[..., Any]] = {}
    for name, (slot, restype, argtypes) in _ENTRIES.items():
        entries[name] = ctypes.CFUNCTYPE(restype, *argtypes)(table.slot[slot - 1])
    return entries


def build() -> str:
    """The filter's build, as pfsconv --report names it: "libpfsfilter 1.0.0
    built 2027-01-02T10:00:00Z" (when the filter was built, UTC)."""
    info = _entries()["VwGetInfo"]
    date, time = ctypes.create_string_buffer(12), ctypes.create_string_buffer(9)
    info(date, 8)
    info(time, 9)
    day, clock = date.value.decode(), time.value.decode()
    months = "JanFebMarAprMayJunJulAugSepOctNovDec"
    month = months.find(day[:3]) if len(day) == 11 else -1
    if month < 0 or month % 3 or not day[4:6].strip().isdigit() or not day[7:].isdigit() \
            or len(clock) != 8:
        return f"libpfsfilter {library_version()} built {day} {clock}"
    stamp = f"{day[7:]}-{month // 3 + 1:02}-{int(day[4:6]):02}T{clock}Z"
    return f"libpfsfilter {library_version()} built {stamp}"


def calls(source: Source, name: Optional[str] = None) -> Iterator[Call]:
    """Yields the filter's calls for a path or bytes, from the open to the end.

    Raises PfsError for a file that cannot be read or is not a PFS document,
    and, after the last call, for a damaged document (status "warnings",
    the faults in its `warnings`).
    """
    if isinstance(source, (bytes, bytearray, memoryview)):
        data = bytes(source)
        name = name or "<memory>"
    else:
        name = name or os.fsdecode(source)
        _path(source, "input")  # open() would refuse a NUL with ValueError
        try:
            with open(source, "rb") as f:
                data = f.read()
        except OSError as error:
            raise PfsError(4, f"{name}: cannot open: {error.strerror}") from error
    vw = _entries()
    position = [0]
    pending = []
    # A read that found no bytes, and whether the document-end came after one:
    # the filter ends a file that runs out as if its end mark were there.
    counts = {"calls": 0, "content": 0, "ended": False, "exhausted": False, "cut": False}

    def read(_self: Any, dest: int, count: int, got: Any) -> int:
        chunk = data[position[0]:position[0] + count]
        ctypes.memmove(dest, chunk, len(chunk))
        position[0] += len(chunk)
        got[0] = len(chunk)
        counts["exhausted"] = counts["exhausted"] or not chunk
        return 0

    def seek(_self: Any, _origin: int, offset: int) -> int:
        position[0] = offset
        return 0

    def tell(_self: Any, offset: Any) -> int:
        offset[0] = position[0]
        return 0

    def routine(routine_name: str, argtypes: List[Any]) -> Any:
        def out(*args: Any) -> int:
            args = args[:len(argtypes)]
            if routine_name == "OutTab":
                stop = args[0].contents
                args = (stop.kind, stop.alignChar, stop.third, stop.position)
            answer = 0
            if routine_name == "OutBreak":
                answer = 1 if args[0] == 1 else 0
                if args[0] == 2 and not counts["ended"]:
                    counts["ended"] = True
                    counts["cut"] = counts["exhausted"]
                args = args + (answer,)
            counts["calls"] += 1
            counts["content"] += routine_name in _CONTENT
            pending.append(Call(routine_name, tuple(args)))
            return answer
        return ctypes.CFUNCTYPE(_i32, *argtypes, _word, _word)(out)

    # Kept referenced for as long as the filter may call them.
    host = HostFile(0, _Read(read), 0, _Seek(seek), _Tell(tell))
    routines = [(slot, routine(n, types)) for n, slot, types in _OUTPUTS]
    proc = vw["VwAllocProc"]()
    if not proc:
        raise PfsError(9, "out of memory")
    buffer = ctypes.c_void_p()
    try:
        vw["VwLocalUp"](ctypes.byref(host), ctypes.byref(buffer), proc)
        for slot, fn in routines:
            vw["VwSetSoRtn"](slot, ctypes.cast(fn, ctypes.c_void_p), proc)
        vw["VwSetUser"](0, 0, proc)
        kind = type_id(data)
        info = FileIdInfo()
        opened = vw["VwStreamOpen"](buffer, kind or _TYPE_FIRST_CHOICE_3, None,
                                    ctypes.byref(info), proc)
        if opened != 0 or kind is None:
            raise PfsError(6, f"{name}: not a PFS document")
        warnings, header_cut = header_damage(data, kind)
        yield from pending
        pending.clear()
        yield Call("VwStreamOpen", (kind, opened, info.typeName.decode("latin-1")))
        vw["VwStreamSection"](None, proc)
        for _ in range(len(data) + 16):
            yield from pending
            pending.clear()
            yield Call("VwStreamRead", ())
            counts["calls"] = counts["content"] = 0
            vw["VwStreamRead"](buffer, proc)
            yield from pending
            pending.clear()
            if counts["ended"] or counts["calls"] == 0 or counts["content"] == 0:
                break
        if not counts["ended"]:
            warnings.append("a read of the filter sent nothing" if counts["calls"] == 0
                            else "the filter stopped before the end of the document")
        elif counts["cut"] and not header_cut:
            warnings.append("the file ends before the document-end mark")
        if warnings:
            faults = "".join(f" {warning};" for warning in warnings)
            raise PfsError(7, f"{name}: warning:{faults} the output holds what could be read",
                           warnings=warnings)
    finally:
        if buffer:
            vw["VwLocalDown"](buffer, ctypes.byref(ctypes.c_void_p()))
        vw["VwFreeProc"](proc)
