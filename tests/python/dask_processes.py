"""A real Dask cluster for the tests: dask-scheduler and dask-worker
processes on 127.0.0.1, on a free port, stopped when the block ends, also
when a test in it fails or the run is interrupted. Each process also dies
with the test process (PR_SET_PDEATHSIG) should that be killed outright."""

import contextlib
import ctypes
import os
import signal
import socket
import subprocess
import sys
import time

# The same programs as the dask-scheduler and dask-worker commands, run by
# the interpreter the tests use, so that they find the pelk the tests import.
SCHEDULER = [sys.executable, "-m", "distributed.cli.dask_scheduler"]
WORKER = [sys.executable, "-m", "distributed.cli.dask_worker"]

_PR_SET_PDEATHSIG = 1


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def _die_with_parent():
    libc = ctypes.CDLL(None, use_errno=True)
    libc.prctl(_PR_SET_PDEATHSIG, signal.SIGTERM)


def _start(command, log, env):
    return subprocess.Popen(command, stdout=log, stderr=subprocess.STDOUT, stdin=subprocess.DEVNULL,
                            env=env, start_new_session=True, preexec_fn=_die_with_parent)


def stop(processes):
    """Ends every process and its group: politely, then for good."""
    for p in processes:
        if p.poll() is None:
            with contextlib.suppress(ProcessLookupError):
                os.killpg(p.pid, signal.SIGTERM)
    deadline = time.monotonic() + 10
    for p in processes:
        try:
            p.wait(max(0.1, deadline - time.monotonic()))
        except subprocess.TimeoutExpired:
            with contextlib.suppress(ProcessLookupError):
                os.killpg(p.pid, signal.SIGKILL)
            p.wait()


@contextlib.contextmanager
def dask_cluster(workers=2, log_path=os.devnull, env=None, timeout=60):
    """Yields (address, processes) of a scheduler with `workers`
    single-threaded workers that have joined it; `env` is the processes'
    environment (this process's by default)."""
    from dask.distributed import Client

    processes = []
    with open(log_path, "ab") as log:
        try:
            port = free_port()
            address = f"tcp://127.0.0.1:{port}"
            processes.append(_start(SCHEDULER + ["--host", "127.0.0.1", "--port", str(port),
                                                 "--no-dashboard", "--no-show"], log, env))
            for i in range(workers):
                processes.append(_start(
                    WORKER + [address, "--nthreads", "1", "--no-nanny", "--no-dashboard",
                              "--host", "127.0.0.1", "--name", f"worker-{i + 1}",
                              "--death-timeout", "30"], log, env))
            with Client(address, timeout=timeout, set_as_default=False) as client:
                if workers > 0:
                    client.wait_for_workers(workers, timeout=timeout)
            yield address, processes
        finally:
            stop(processes)
