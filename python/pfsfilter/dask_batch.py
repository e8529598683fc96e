"""A batch of conversions across the workers of a Dask cluster, as
`pfsconv -o DIR --report FILE` makes it on one machine.

    python3 -m pfsfilter.dask_batch --scheduler tcp://scheduler:8786 \\
        -o /archive/out --report run.jsonl --files-from list.txt -t odt

Each input is converted by pfsfilter.conversion on a worker, and its output
is named as pfsconv names it under -o DIR: the input's name with the
format's extension, inputs of the same name keeping their relative paths,
names that differ only in their extension keeping it. The library writes each
output unnamed and links it into place complete, so a worker killed halfway
leaves nothing. The client writes the JSON Lines report, a record as each
input is done, with pfsconv's keys; the scheduler gives the tasks of a lost
worker to another, so that every input gets its record. --skip-existing
resumes a stopped run: finished outputs are left alone and reported as
skipped-existing.

The workers must see the inputs and DIR at the same paths as the client (a
shared file system), and have this package and its libraries installed.
Only files are inputs: a list of an archive's files comes from find(1).
Needs dask.distributed (Debian's python3-distributed).
"""

from __future__ import annotations

import argparse
import collections
import dataclasses
import datetime
import functools
import hashlib
import importlib
import json
import os
import sys
from typing import IO, Any, Counter, Dict, Iterable, Iterator, List, Optional, Sequence, Set, Tuple

import pfsfilter

# pfsconv's default size limit, and its exit statuses.
DEFAULT_MAX_SIZE = 8 << 20
_FAILED, _WARNINGS = 1, 3


@dataclasses.dataclass(frozen=True)
class Job:
    """One input and where its output goes.

    input: the path as given (the report's "input"); path and output: both
    absolute, for the workers; shown_output: the output as the report shows
    it; problem: why the output cannot be written, else ""; existed: whether
    the output was there when the run began. That is decided once, on the
    client: a task run again after its worker died may find the output that
    its first run wrote and linked into place just before, and makes it anew.
    """

    input: str
    path: str
    output: str
    shown_output: str
    problem: str = ""
    existed: bool = False


@dataclasses.dataclass(frozen=True)
class Settings:
    """The conversion options, and what to do with outputs there already."""

    to: str = "text"
    encoding: Optional[str] = None
    commands: bool = False
    proportional: bool = False
    layout: bool = False
    paper: str = "letter"
    lang: Optional[str] = None
    max_size: int = DEFAULT_MAX_SIZE
    skip_existing: bool = False
    overwrite: bool = False


def _top_name(argument: str) -> str:
    path = os.path.normpath(argument)
    name = os.path.basename(path)
    if name in ("", ".", ".."):
        name = os.path.basename(os.path.realpath(path))
    return name or "root"


def _path_name(argument: str) -> str:
    parts = [p for p in os.path.normpath(argument).split(os.sep) if p not in ("", ".", "..")]
    return os.path.join(*parts) if parts else _top_name(argument)


def _identity(path: str) -> Optional[Tuple[int, int]]:
    try:
        st = os.stat(path)
    except OSError:
        return None
    return (st.st_dev, st.st_ino)


def plan(inputs: Sequence[str], out_dir: str, to: str = "text") -> List[Job]:
    """Where each input's output goes under out_dir, as pfsconv -o DIR plans it."""
    extension = "." + {"text": "txt"}.get(to.lower(), to.lower())
    names: Dict[str, Set[str]] = collections.defaultdict(set)
    for argument in inputs:
        names[_top_name(argument)].add(argument)

    def output_for(argument: str, keep_extension: bool) -> str:
        top = _top_name(argument)
        name = _path_name(argument) if len(names[top]) > 1 else top
        stem = name if keep_extension else os.path.splitext(name)[0]
        return os.path.normpath(os.path.join(out_dir, stem + extension))

    plain = collections.Counter(output_for(argument, False) for argument in inputs)
    by_identity = {_identity(argument): argument for argument in inputs}
    by_identity.pop(None, None)
    jobs: List[Job] = []
    taken: Dict[str, str] = {}
    for argument in inputs:
        output = output_for(argument, plain[output_for(argument, False)] > 1)
        problem = ""
        overwritten = by_identity.get(_identity(output))
        if output in taken:
            problem = f"cannot write {output}: {taken[output]} has the same output name"
        elif overwritten is not None:
            problem = f"cannot write {output}: it is the input file {overwritten}"
        taken.setdefault(output, argument)
        jobs.append(Job(argument, os.path.abspath(argument), os.path.abspath(output), output,
                        problem, os.path.lexists(output)))
    return jobs


def _distributed() -> Any:
    """dask.distributed, imported when a batch runs: the package needs it for nothing else."""
    return importlib.import_module("distributed")


def _sha256(path: str) -> str:
    digest = hashlib.sha256()
    with open(path, "rb") as f:
        for block in iter(lambda: f.read(1 << 20), b""):
            digest.update(block)
    return digest.hexdigest()


def _utc(seconds: float) -> str:
    return datetime.datetime.fromtimestamp(int(seconds), datetime.timezone.utc).strftime(
        "%Y-%m-%dT%H:%M:%SZ")


def convert_job(job: Job, settings: Settings) -> Dict[str, Any]:
    """Converts one input on a worker; answers its report record."""
    record: Dict[str, Any] = {
        "input": job.input, "input_bytes": lossless_path(job.input), "size": None, "modified": None, "sha256": None, "format_id": None,
        "type": None, "output": None, "output_sha256": None, "status": "failed",
        "warnings": [], "error": None, **_not_in_a_container()}
    try:
        st = os.stat(job.path)
        record.update(size=st.st_size, modified=_utc(st.st_mtime), sha256=_sha256(job.path))
    except OSError:
        pass  # the conversion says why
    if job.problem:
        record["error"] = f"{job.input}: {job.problem}"
    elif job.existed and not settings.overwrite:
        if settings.skip_existing:
            record.update(status="skipped-existing", output=job.shown_output,
                          output_sha256=_sha256(job.output))
        else:
            record["error"] = (f"{job.input}: {job.shown_output} is there already; give "
                               "--overwrite to replace it, or --skip-existing")
    else:
        try:
            done = pfsfilter.conversion(
                job.path, to=settings.to, encoding=settings.encoding, commands=settings.commands,
                proportional=settings.proportional, layout=settings.layout,
                paper=settings.paper, lang=settings.lang, max_size=settings.max_size,
                output=job.output)
            record.update(status="converted-with-warnings" if done.warnings else "converted",
                          format_id=done.format_id, type=done.type, output=job.shown_output,
                          output_sha256=_sha256(job.output), warnings=done.warnings)
        except pfsfilter.PfsError as error:
            # The library names the paths the worker gave it: the report, those given.
            message = error.message.replace(job.output, job.shown_output)
            if message.startswith(job.path):
                message = job.input + message[len(job.path):]
            suffix = " (--max-size raises it)" if error.status == "too_large" else ""
            record["error"] = message + suffix
    record.update(_provenance(settings), time=_utc(datetime.datetime.now().timestamp()))
    return record


def lossless_path(path: str) -> str:
    """pfsconv's input_bytes: the path's bytes, well-formed UTF-8 kept and
    every other byte, each control character and '%' written %HH."""
    out = []
    for char in path:
        if "\udc80" <= char <= "\udcff":  # a byte that was not UTF-8, as os.fsdecode keeps it
            out.append(f"%{ord(char) - 0xDC00:02X}")
        elif char == "%" or ord(char) < 0x20 or char == "\x7f":
            out.append(f"%{ord(char):02X}")
        else:
            out.append(char)
    return "".join(out)


def _not_in_a_container() -> Dict[str, Any]:
    """pfsconv's keys for a member of a disk image or archive, which the
    batch takes as files only."""
    return {"container": None, "member": None, "recovered": None}


@functools.lru_cache(maxsize=None)
def _filter_build() -> str:
    return pfsfilter.raw.build()


def _provenance(settings: Settings) -> Dict[str, Any]:
    return {"converter": f"pfsfilter.dask_batch {pfsfilter.__version__}",
            "filter": _filter_build(),
            "options": {"format": settings.to.lower(), "encoding": settings.encoding or "CP437",
                        "commands": settings.commands}}


def _failed_task(job: Job, settings: Settings, why: BaseException) -> Dict[str, Any]:
    """The record of a task that raised or whose workers all died."""
    return {"input": job.input, "input_bytes": lossless_path(job.input), "size": None, "modified": None, "sha256": None,
            "format_id": None, "type": None, "output": None, "output_sha256": None,
            "status": "failed", "warnings": [], "error": f"{job.input}: {why!r}",
            **_not_in_a_container(), **_provenance(settings),
            "time": _utc(datetime.datetime.now().timestamp())}


def run(client: Any, inputs: Sequence[str], out_dir: str, report: IO[str],
        settings: Settings = Settings(), window: int = 0) -> Counter[str]:
    """Converts inputs on the client's cluster into out_dir, writing a record
    a line to report as each is done; answers the count of each status.

    At most `window` tasks are in flight (default: four for each worker
    thread), so that a list of millions does not sit in the scheduler.
    """
    jobs = iter(plan(inputs, out_dir, settings.to))
    if window <= 0:
        window = 4 * max(1, sum(client.nthreads().values()))
    pending: Dict[Any, Job] = {}
    counts: Counter[str] = collections.Counter()

    def submit(queue: Any) -> None:
        job = next(jobs, None)
        if job is not None:
            future = client.submit(convert_job, job, settings, pure=False)
            pending[future] = job
            queue.add(future)

    queue = _distributed().as_completed()
    for _ in range(window):
        submit(queue)
    for future in queue:
        job = pending.pop(future)
        try:
            record = future.result()
        except Exception as error:  # a task that raised, or lost every worker it ran on
            record = _failed_task(job, settings, error)
        report.write(json.dumps(record, ensure_ascii=False, separators=(",", ":")) + "\n")
        report.flush()
        counts[record["status"]] += 1
        submit(queue)
    return counts


def _read_list(name: str, null: bool) -> Iterator[str]:
    if name == "-":
        data = sys.stdin.buffer.read()
    else:
        with open(name, "rb") as f:
            data = f.read()
    for line in data.split(b"\0" if null else b"\n"):
        if line.endswith(b"\r") and not null:
            line = line[:-1]
        if line:
            yield os.fsdecode(line)


def _size(text: str) -> int:
    units = {"K": 1 << 10, "M": 1 << 20, "G": 1 << 30}
    if text[-1:].upper() in units:
        return int(text[:-1]) * units[text[-1].upper()]
    return int(text)


def main(argv: Optional[Iterable[str]] = None) -> int:
    parser = argparse.ArgumentParser(
        prog="python3 -m pfsfilter.dask_batch",
        description="Convert PFS documents across a Dask cluster, as pfsconv -o DIR does.")
    parser.add_argument("files", nargs="*", help="input files")
    parser.add_argument("-o", "--output", required=True, help="the directory of the outputs")
    parser.add_argument("--report", help="the JSON Lines report ('-': standard output)")
    parser.add_argument("--files-from", action="append", default=[],
                        help="read input paths from FILE, one a line ('-': stdin)")
    parser.add_argument("-0", "--null", action="store_true", help="list names end in NUL")
    parser.add_argument("--scheduler", default=os.environ.get("DASK_SCHEDULER_ADDRESS"),
                        help="the scheduler's address (default: $DASK_SCHEDULER_ADDRESS)")
    parser.add_argument("--local", type=int, metavar="N",
                        help="without a scheduler: a cluster of N worker processes here")
    parser.add_argument("-t", "--to", default="text", choices=sorted(pfsfilter.FORMATS))
    parser.add_argument("-e", "--encoding")
    parser.add_argument("--commands", action="store_true")
    parser.add_argument("--proportional", action="store_true")
    parser.add_argument("--layout", action="store_true")
    parser.add_argument("--paper", default="letter", choices=["letter", "a4"])
    parser.add_argument("--lang")
    parser.add_argument("--max-size", type=_size, default=DEFAULT_MAX_SIZE)
    existing = parser.add_mutually_exclusive_group()
    existing.add_argument("--skip-existing", action="store_true")
    existing.add_argument("--overwrite", action="store_true")
    args = parser.parse_args(None if argv is None else list(argv))
    inputs = list(args.files)
    for name in args.files_from:
        inputs.extend(_read_list(name, args.null))
    if not inputs:
        parser.error("no input files")
    settings = Settings(to=args.to, encoding=args.encoding, commands=args.commands,
                        proportional=args.proportional, layout=args.layout, paper=args.paper,
                        lang=args.lang, max_size=args.max_size,
                        skip_existing=args.skip_existing, overwrite=args.overwrite)

    distributed = _distributed()
    cluster = None
    if args.scheduler:
        client = distributed.Client(args.scheduler)
    else:
        cluster = distributed.LocalCluster(n_workers=args.local or os.cpu_count() or 1,
                                           threads_per_worker=1, processes=True)
        client = distributed.Client(cluster)
    report = (sys.stdout if args.report == "-" else
              open(args.report, "w", encoding="utf-8") if args.report else open(os.devnull, "w"))
    try:
        counts = run(client, inputs, args.output, report, settings)
    finally:
        if report is not sys.stdout:
            report.close()
        client.close()
        if cluster is not None:
            cluster.close()
    summary = ", ".join(f"{n} {status}" for status, n in sorted(counts.items()))
    print(f"dask_batch: {sum(counts.values())} files: {summary}", file=sys.stderr)
    if counts["failed"]:
        return _FAILED
    return _WARNINGS if counts["converted-with-warnings"] else 0


if __name__ == "__main__":
    # The tasks' functions by reference to the module the workers import, not
    # to this __main__, which is theirs no more than the client's.
    from pfsfilter import dask_batch

    sys.exit(dask_batch.main())
