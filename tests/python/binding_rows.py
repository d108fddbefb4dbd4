"""The binding's rows: the one source of every signature and docstring the
module shows and of its type stubs. The build-time module `tavrilon_rows`
creates the module while recording each row; it is read in a separate
interpreter, because creating the module there replaces the entries
`tavrilon.curves` and `tavrilon.surfaces` of `sys.modules`.

A class record is (module, name, docstring, has_repr, rows); a row is (kind,
name, parameter list as written, [(parameter annotations, result annotation)]
per overload, docstring body, deprecation warning or "").
"""

import ast
import inspect
import json
import os
import subprocess
import sys
from functools import cache
from pathlib import Path

import tavrilon

ROOT = Path(__file__).resolve().parents[2]
READ_ROWS = """
import json, sys
sys.path.insert(0, sys.argv[1])
import tavrilon_rows
json.dump({"classes": tavrilon_rows.classes, "functions": tavrilon_rows.functions}, sys.stdout)
"""


def rows_dir():
    """The folder of `tavrilon_rows` built with the module under test: the one
    TAVRILON_ROWS_DIR names, the build tree the module was imported from, or
    build/release, where scripts/test.sh builds both."""
    candidates = [os.environ.get("TAVRILON_ROWS_DIR"), Path(tavrilon.__file__).parent / "stubgen",
                  ROOT / "build" / "release" / "python" / "stubgen"]
    for folder in candidates:
        if folder and any(Path(folder).glob("tavrilon_rows*")):
            return Path(folder)
    raise AssertionError("no tavrilon_rows module built beside the module under test; build it with "
                         "scripts/test.sh, or name its folder in TAVRILON_ROWS_DIR")


@cache
def records():
    """{"classes": [class record, ...], "functions": [row, ...]}."""
    done = subprocess.run([sys.executable, "-c", READ_ROWS, str(rows_dir())], capture_output=True, text=True,
                          check=True, timeout=300)
    return json.loads(done.stdout)


def class_record(cls):
    """The record of a class of the module."""
    (record,) = [r for r in records()["classes"] if (r[0], r[1]) == (cls.__module__, cls.__name__)]
    return record


def member_names(cls):
    """The public members the rows give a class (its constructor is not one)."""
    return {row[1] for row in class_record(cls)[4] if row[0] != "constructor"}


def parameters(row):
    """(name, default) of each parameter a row writes, the default evaluated;
    a required parameter has `inspect.Parameter.empty`."""
    args = ast.parse(f"def f({row[2]}): ...").body[0].args
    assert not (args.posonlyargs or args.kwonlyargs or args.vararg or args.kwarg), row[2]
    defaults = [inspect.Parameter.empty] * (len(args.args) - len(args.defaults))
    defaults += [ast.literal_eval(d) for d in args.defaults]
    return [(a.arg, d) for a, d in zip(args.args, defaults)]
