import math

import pytest

import tavrilon


def assert_close(a, b, tol=1e-12):
    assert math.isclose(a, b, rel_tol=tol, abs_tol=tol), (a, b)


@pytest.fixture
def origin():
    return tavrilon.Point3D(0.0, 0.0, 0.0)
