"""Every script in examples/ runs as a user would run it (a fresh interpreter,
another working directory, the module found as these tests find it) and type
checks under mypy --strict against the shipped stubs."""

import importlib.util
import os
import subprocess
import sys
from pathlib import Path

import pytest

ROOT = Path(__file__).resolve().parents[2]
EXAMPLES = sorted((ROOT / "examples").glob("*.py"))
# The examples that can draw what they show with matplotlib.
DRAWING = ["discretize.py", "module_functions.py"]


def run(args, cwd):
    return subprocess.run([sys.executable, *args], cwd=cwd, env=os.environ.copy(), capture_output=True, text=True,
                          timeout=600)


def test_there_is_an_example_per_capability():
    assert {p.name for p in EXAMPLES} >= {
        "quickstart.py", "bspline_curves.py", "editing.py", "fitting.py", "bspline_surfaces.py",
        "discretize.py", "intersect.py", "module_functions.py",
    }


def test_every_example_is_named_in_the_readme():
    readme = (ROOT / "README.md").read_text(encoding="utf-8")
    for example in EXAMPLES:
        assert f"examples/{example.name}" in readme, example.name


@pytest.mark.parametrize("example", EXAMPLES, ids=lambda p: p.name)
def test_example_runs(example, tmp_path):
    result = run([str(example)], tmp_path)
    assert result.returncode == 0, result.stderr
    assert result.stdout.strip(), "an example prints what it shows"


@pytest.mark.parametrize("name", DRAWING)
def test_example_draws_when_asked(name, tmp_path):
    if importlib.util.find_spec("matplotlib") is None:
        pytest.skip("matplotlib is not installed")
    result = run([str(ROOT / "examples" / name), "--plot", "out.png"], tmp_path)
    assert result.returncode == 0, result.stderr
    assert (tmp_path / "out.png").read_bytes().startswith(b"\x89PNG")


def test_examples_pass_mypy_strict(tmp_path):
    if importlib.util.find_spec("mypy") is None:
        pytest.skip("mypy is not installed (it comes with the test extra: pip install .[test])")
    result = run(["-m", "mypy", "--strict", "--config-file", str(ROOT / "pyproject.toml"), "--cache-dir", str(tmp_path / "cache"),
                  *map(str, EXAMPLES)], tmp_path)
    assert result.returncode == 0, result.stdout + result.stderr
    assert "Success" in result.stdout
