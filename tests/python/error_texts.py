"""The fixed text of every library error value, read from the one table that
writes it: the rows `{SomeError::Value, "text"}` of the error headers in src/.
A test names the error value a path must raise and takes its text from here,
so each text stays written once:

    from error_texts import ERRORS
    ERRORS.KnotRemovalError.NotAKnot   # "a knot to remove is not a knot"

The C++ build refuses a table whose rows do not follow their enum, so the
rows read here are every value, in order.
"""

import re
from pathlib import Path
from types import SimpleNamespace

SRC = Path(__file__).resolve().parents[2] / "src"
TABLE = re.compile(r"^inline constexpr ErrorText<(\w+)> \w+\[\] = \{\n(.*?)\n\};", re.S | re.M)
ROW = re.compile(r'\s*\{(\w+)::(\w+), "([^"\\]*)"\},')


def read_tables(src=SRC):
    """{enum name: {value name: text}} of every error table under `src`."""
    tables = {}
    for header in sorted(src.rglob("*.hpp")):
        for enum, body in TABLE.findall(header.read_text(encoding="utf-8")):
            assert enum not in tables, f"{enum} has two tables"
            rows = {}
            for line in body.split("\n"):
                row = ROW.fullmatch(line)
                assert row and row[1] == enum, f"{header.name}: not a row of {enum}: {line!r}"
                rows[row[2]] = row[3]
            tables[enum] = rows
    assert tables, f"no error tables found under {src}"
    return tables


ERRORS = SimpleNamespace(**{enum: SimpleNamespace(**rows) for enum, rows in read_tables().items()})
