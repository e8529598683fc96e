"""The batch on a Dask cluster of worker processes gives the outputs and the
report of pfsconv -o DIR --report, resumes as --skip-existing does, and loses
no record and leaves no partial output when a worker is killed."""

import json
import os
import pathlib
import shutil
import signal
import subprocess
import sys
import threading
import time

import pytest

if not os.environ.get("PFS_REQUIRE_DASK"):
    pytest.importorskip("distributed")
import distributed  # noqa: E402

import pfsfilter.dask_batch as batch  # noqa: E402

EXAMPLES = pathlib.Path(os.environ["PFS_EXAMPLES_DIR"])
PFSCONV = os.environ["PFSCONV"]
# Fields that differ by necessity: the program that ran, and when each
# record was made.
DIFFERENT = {"converter", "time"}


@pytest.fixture(scope="module")
def client():
    with distributed.LocalCluster(n_workers=3, threads_per_worker=1, processes=True,
                                  dashboard_address=None) as cluster:
        with distributed.Client(cluster) as c:
            yield c


def inputs(root):
    """Documents whose outputs pfsconv names in each of its ways, a damaged
    one, one that is no document and one that is missing."""
    (root / "a").mkdir()
    (root / "b").mkdir()
    files = {"a/doc.pfs": "write-a.pfs", "b/doc.pfs": "write-b.pfs",
             "a/LETTER.1": "firstchoice-3.pfs", "a/LETTER.2": "prowrite-1.pfs",
             "b/letter": "firstchoice-2.pfs", "writing-assistant.pfs": "writing-assistant.pfs"}
    for name, example in files.items():
        shutil.copy(EXAMPLES / example, root / name)
    (root / "a/cut.pfs").write_bytes((EXAMPLES / "write-a.pfs").read_bytes()[:1100])
    (root / "a/notes.txt").write_text("plain text\n")
    return [*files, "a/cut.pfs", "a/notes.txt", "a/missing.pfs"]


def records(path, out_dir):
    """The report's records by input, the output folder's name left out."""
    found = {}
    for line in path.read_text().splitlines():
        record = json.loads(line)
        if record["output"]:
            record["output"] = os.path.relpath(record["output"], out_dir)
        if record["error"]:
            record["error"] = record["error"].replace(f"{out_dir}/", "DIR/")
        assert record["input"] not in found, record
        found[record["input"]] = {k: v for k, v in record.items() if k not in DIFFERENT}
    return found


def tree(folder):
    return {str(p.relative_to(folder)): p.read_bytes() for p in folder.rglob("*") if p.is_file()}


def pfsconv(args, names, out_dir, report):
    return subprocess.run([PFSCONV, *args, "-o", out_dir, "--report", report, *names],
                          capture_output=True).returncode


@pytest.mark.parametrize("to", ["text", "odt"])
def test_outputs_and_report_are_pfsconvs_in_each_mode(client, to, tmp_path, monkeypatch):
    monkeypatch.chdir(tmp_path)
    names = inputs(tmp_path)
    settings = {"": batch.Settings(to=to),
                "--skip-existing": batch.Settings(to=to, skip_existing=True),
                "--overwrite": batch.Settings(to=to, overwrite=True)}
    # Each mode on the folders the runs before it left, and what it gives:
    # a second run without a flag fails every output that is there already.
    converts = {"converted", "converted-with-warnings", "failed"}
    for mode, statuses in [("", converts), ("", {"failed"}),
                           ("--skip-existing", {"skipped-existing", "failed"}),
                           ("--overwrite", converts)]:
        pfsconv(["-t", to, *mode.split()], names, "expected", "expected.jsonl")
        with open("got.jsonl", "w") as report:
            counts = batch.run(client, names, "got", report, settings[mode])
        expected = records(tmp_path / "expected.jsonl", "expected")
        assert records(tmp_path / "got.jsonl", "got") == expected, mode
        assert {r["status"] for r in expected.values()} == statuses, mode
        assert sum(counts.values()) == len(names)
        assert tree(tmp_path / "got") == tree(tmp_path / "expected"), mode


@pytest.fixture
def scheduler(tmp_path):
    """A scheduler and two worker processes started as on a real cluster's
    machines; answers the scheduler's address."""
    file = tmp_path / "scheduler.json"
    common = ["--scheduler-file", str(file), "--dashboard-address", ":0"]
    started = [subprocess.Popen(["dask", "scheduler", "--port", "0", *common],
                                stderr=subprocess.DEVNULL)]
    started.append(subprocess.Popen(["dask", "worker", "--nworkers", "2", "--nthreads", "1",
                                     *common], stderr=subprocess.DEVNULL))
    try:
        address = None
        with distributed.Client(scheduler_file=str(file), timeout=60) as c:
            c.wait_for_workers(2, timeout=60)
            address = c.scheduler.address
        yield address
    finally:
        for process in reversed(started):
            process.terminate()
            process.wait(30)


@pytest.mark.parametrize("where", ["local", "scheduler"])
def test_the_command_line_reads_a_list_and_exits_as_pfsconv(where, tmp_path, request):
    names = inputs(tmp_path)
    (tmp_path / "list").write_bytes(b"".join(os.fsencode(n) + b"\0" for n in names))
    expected = subprocess.run([PFSCONV, "-o", "expected", "--report", "expected.jsonl", "-0",
                               "--files-from", "list"], cwd=tmp_path, capture_output=True)
    cluster = (["--local", "2"] if where == "local" else
               ["--scheduler", request.getfixturevalue("scheduler")])
    got = subprocess.run([sys.executable, "-m", "pfsfilter.dask_batch", *cluster, "-o", "got",
                          "--report", "got.jsonl", "-0", "--files-from", "list"],
                         cwd=tmp_path, capture_output=True)
    assert (got.returncode, expected.returncode) == (1, 1), got.stderr
    assert records(tmp_path / "got.jsonl", "got") == records(tmp_path / "expected.jsonl",
                                                             "expected")
    assert tree(tmp_path / "got") == tree(tmp_path / "expected")


def test_a_task_run_again_after_writing_its_output_converts_again(tmp_path, monkeypatch):
    # As when a worker dies after the output was linked into place but before
    # its record reached the client: the scheduler runs the task again.
    monkeypatch.chdir(tmp_path)
    names = inputs(tmp_path)[:1]
    [job] = batch.plan(names, "out")
    first = batch.convert_job(job, batch.Settings())
    again = batch.convert_job(job, batch.Settings())
    assert (first["status"], again["status"]) == ("converted", "converted")
    assert again["output_sha256"] == first["output_sha256"]
    # An output there before the run began is another matter.
    [job] = batch.plan(names, "out")
    assert batch.convert_job(job, batch.Settings())["error"] == (
        "a/doc.pfs: out/doc.txt is there already; give --overwrite to replace it, or "
        "--skip-existing")


def executing(dask_worker):
    return len(dask_worker.state.executing)


def test_a_killed_worker_loses_no_record_and_leaves_no_partial_output(tmp_path):
    # Documents large enough that a conversion takes a while, so that the
    # worker is killed while it writes one.
    big = tmp_path / "big.pfs"
    subprocess.run([os.environ["PFS_BENCH_DOCUMENT"], "layouts1to3", str(3 << 20), str(big)],
                   check=True)
    names = []
    for i in range(30):
        name = tmp_path / "in" / f"doc{i:02}.pfs"
        name.parent.mkdir(exist_ok=True)
        shutil.copy(big, name)
        names.append(str(name))
    out = tmp_path / "out"
    with distributed.LocalCluster(n_workers=3, threads_per_worker=1, processes=True,
                                  dashboard_address=None) as cluster:
        with distributed.Client(cluster) as client:
            report = open(tmp_path / "got.jsonl", "w")
            done = {}
            runner = threading.Thread(target=lambda: done.update(batch.run(
                client, names, str(out), report, batch.Settings(to="fodt"))))
            runner.start()
            killed = None
            deadline = time.monotonic() + 60
            while killed is None and runner.is_alive() and time.monotonic() < deadline:
                busy = [w for w, n in client.run(executing).items() if n]
                if busy and (tmp_path / "got.jsonl").stat().st_size > 0:
                    killed = client.run(os.getpid, workers=[busy[0]])[busy[0]]
                    os.kill(killed, signal.SIGKILL)
                time.sleep(0.02)
            runner.join(120)
            report.close()
    assert killed is not None, "no worker was busy to be killed"
    assert done == {"converted": 30}
    got = records(tmp_path / "got.jsonl", str(out))
    assert sorted(got) == sorted(names)
    subprocess.run([PFSCONV, "-t", "fodt", "-o", str(tmp_path / "expected"), *names], check=True)
    # Every output whole and equal to pfsconv's, and nothing else left behind.
    assert tree(out) == tree(tmp_path / "expected")
    assert {r["output_sha256"] for r in got.values()} == {
        batch._sha256(str(p)) for p in (tmp_path / "expected").rglob("*.fodt")}
