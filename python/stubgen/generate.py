"""Writes the type stubs of tavrilon from the rows the binding registers.

    python generate.py ROWS_DIR OUT_DIR

ROWS_DIR holds the build-time module `tavrilon_rows`, which creates the
tavrilon module while recording every row: its kind, name and parameter list
as written, the annotation of each parameter and of the result (one set per
overload), its docstring body and, for a deprecated alias, its warning. OUT_DIR
becomes the stub-only package `tavrilon-stubs`: `__init__.pyi`, `curves.pyi`,
`surfaces.pyi` and `py.typed`.
"""

from __future__ import annotations

import importlib
import re
import sys
from pathlib import Path

ROOT = "tavrilon"
HEADER = "# Generated from the binding's rows when the module is built; do not edit.\n"
TYPING_NAMES = ("ClassVar", "Literal", "final", "overload")


def quoted(text: str) -> str:
    """`text` as a double-quoted string literal."""
    return '"' + text.replace("\\", "\\\\").replace('"', '\\"') + '"'


def parameters_of(text: str) -> list[tuple[str, str | None]]:
    """The (name, default text) pairs of a row's parameter list."""
    if not text.strip():
        return []
    out = []
    for item in text.split(","):
        name, eq, default = item.partition("=")
        out.append((name.strip(), default.strip() if eq else None))
    return out


def docstring(doc: str, indent: str) -> list[str]:
    """The docstring lines of a body text at `indent`, or none for no text."""
    if not doc:
        return []
    text = doc.replace("\\", "\\\\").replace('"""', '\\"\\"\\"')
    if text.endswith('"'):
        text = text[:-1] + '\\"'
    lines = text.split("\n")
    if len(lines) == 1:
        return [f'{indent}"""{lines[0]}"""']
    body = [f"{indent}{line}" if line else "" for line in lines[1:]]
    return [f'{indent}"""{lines[0]}', *body, f'{indent}"""']


def signature(name: str, receiver: str | None, params: list[tuple[str, str | None]], overload) -> str:
    annotations, result = overload
    items = [receiver] if receiver else []
    for (pname, default), annotation in zip(params, annotations, strict=True):
        items.append(f"{pname}: {annotation}" + (f" = {default}" if default is not None else ""))
    return f"def {name}({', '.join(items)}) -> {result}:"


def render_callable(row, indent: str) -> list[str]:
    """A method, static method, constructor or module function."""
    kind, name, params_text, overloads, doc, deprecation = row
    params = parameters_of(params_text)
    receiver = {"method": "self", "constructor": "cls"}.get(kind)
    decorators = []
    if kind == "static_method":
        decorators.append("@staticmethod")
    if deprecation:
        decorators.append(f"@deprecated({quoted(deprecation)})")
    if len(overloads) > 1:
        decorators.append("@overload")
    lines = []
    for i, overload in enumerate(overloads):
        lines += [indent + d for d in decorators]
        head = indent + signature(name, receiver, params, overload)
        body = docstring(doc, indent + "    ") if i == 0 and kind != "constructor" else []
        lines += [head, *body] if body else [head + " ..."]
    return lines


def render_class(record, indent: str = "    ") -> list[str]:
    module, name, doc, has_repr, rows = record
    lines = ["@final", f"class {name}:"]
    lines += docstring(doc, indent)
    for row in rows:
        kind, row_name = row[0], row[1]
        if kind == "property":
            head = f"{indent}def {row_name}(self) -> {row[3][0][1]}:"
            body = docstring(row[4], indent + "    ")
            lines += [f"{indent}@property", *([head, *body] if body else [head + " ..."])]
        elif kind == "constant":
            lines.append(f"{indent}{row_name}: ClassVar[{row[3][0][1]}]")
        else:
            lines += render_callable(row, indent)
    # Every class compares by value and is not hashable.
    lines += [
        f"{indent}def __eq__(self, other: object, /) -> bool: ...",
        f"{indent}def __ne__(self, other: object, /) -> bool: ...",
        f"{indent}__hash__: ClassVar[None]  # type: ignore[assignment]",
    ]
    if has_repr:
        lines.append(f"{indent}def __repr__(self) -> str: ...")
    return lines


def imports(body: str, own: str, homes: dict[str, str]) -> list[str]:
    """The import lines for the names `body` uses that `own` does not define."""
    words = set(re.findall(r"\b[A-Za-z_]\w*\b", body))
    lines = []
    if "Sequence" in words:
        lines.append("from collections.abc import Sequence")
    typing = [n for n in TYPING_NAMES if n in words]
    if typing:
        lines.append(f"from typing import {', '.join(typing)}")
    if "@deprecated(" in body:
        lines.append("from typing_extensions import deprecated")
    by_module: dict[str, list[str]] = {}
    for cls, home in homes.items():
        if home != own and cls in words:
            by_module.setdefault(home, []).append(cls)
    if lines:
        lines.append("")
    for home in sorted(by_module):
        lines.append(f"from {home} import {', '.join(sorted(by_module[home]))}")
    return lines


def write_module(path: Path, own: str, all_names: list[str], blocks: list[list[str]], homes: dict[str, str],
                 extra_imports: list[str] = ()) -> None:
    body = "\n\n".join("\n".join(block) for block in blocks)
    head = imports(body, own, homes) + list(extra_imports)
    all_line = "__all__ = [" + ", ".join(quoted(n) for n in all_names) + "]"
    text = HEADER + "\n" + "\n".join(head) + ("\n\n" if head else "") + all_line + "\n\n" + body + "\n"
    path.write_text(text, encoding="utf-8")


def main(rows_dir: str, out_dir: str) -> None:
    sys.path.insert(0, rows_dir)
    rows = importlib.import_module("tavrilon_rows")
    module = rows.module
    by_name = {record[1]: record for record in rows.classes}
    homes = {record[1]: record[0] for record in rows.classes}

    out = Path(out_dir)
    out.mkdir(parents=True, exist_ok=True)
    for sub in ("curves", "surfaces"):
        names = list(getattr(module, sub).__all__)
        write_module(out / f"{sub}.pyi", f"{ROOT}.{sub}", names, [render_class(by_name[n]) for n in names], homes)

    all_names = list(module.__all__)
    functions = {row[1]: row for row in rows.functions}
    blocks = []
    for name in all_names:
        if name in by_name:
            blocks.append(render_class(by_name[name]))
        elif name in functions:
            blocks.append(render_callable(functions[name], ""))
    submodules = [f"from {ROOT} import {sub} as {sub}" for sub in ("curves", "surfaces") if sub in all_names]
    write_module(out / "__init__.pyi", ROOT, all_names, blocks, homes, submodules)
    (out / "py.typed").write_text("", encoding="utf-8")


if __name__ == "__main__":
    main(*sys.argv[1:])
