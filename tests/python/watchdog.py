"""Runs a call in a forked child with a time limit and a memory limit, so that
a call that never ends, or that grows until it exhausts memory, fails its
test instead of blocking or starving the run.

`guarded(fn, timeout)` returns ("ok", value), ("raised", repr of the
exception) or ("hung", None); the value must pickle (plain numbers and
tuples: convert kernel objects inside `fn`). `extra_memory` sets the address
space the child may add (EXTRA_MEMORY by default).
"""
import multiprocessing
import os
import resource
import traceback

# Address space the child may add to what it inherits.
EXTRA_MEMORY = 3 << 30


def _vm_size():
    with open("/proc/self/status") as f:
        for line in f:
            if line.startswith("VmSize:"):
                return int(line.split()[1]) * 1024
    return 0


def _child(fn, conn, extra_memory):
    try:
        limit = _vm_size() + extra_memory
        resource.setrlimit(resource.RLIMIT_AS, (limit, limit))
        conn.send(("ok", fn()))
    except BaseException as e:  # noqa: BLE001 - reported to the parent as text
        conn.send(("raised", f"{type(e).__name__}: {e}\n{traceback.format_exc(limit=3)}"))
    finally:
        conn.close()
        os._exit(0)


def guarded(fn, timeout, extra_memory=EXTRA_MEMORY):
    ctx = multiprocessing.get_context("fork")
    recv, send = ctx.Pipe(duplex=False)
    proc = ctx.Process(target=_child, args=(fn, send, extra_memory))
    proc.start()
    send.close()
    try:
        if recv.poll(timeout):
            try:
                return recv.recv()
            except EOFError:
                return ("raised", f"child ended without a result (exit code {proc.exitcode})")
        return ("hung", None)
    finally:
        if proc.is_alive():
            proc.kill()
        proc.join()
        recv.close()
