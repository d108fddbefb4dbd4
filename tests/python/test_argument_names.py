"""Which TypeErrors name the argument, over every row the module has: an
argument of the wrong type is named, except one that takes any of several kinds
of curve or surface, whose message lists what it takes instead (the README
lists these arguments)."""
import ast
import warnings

import pytest

import tavrilon
from binding_rows import parameters, records
from tavrilon import curves, surfaces

MODULES = (tavrilon, curves, surfaces)
SURFACE_ARGS = {"surface", "surface_a", "surface_b"}
CURVE_ARGS = {"curve", "curve_a", "curve_b"}


class Alien:
    """No conversion takes it: no __float__, __index__, __bool__ or sequence."""

    __bool__ = None


def samples():
    """An instance of every class of the module, by class name."""
    P, V, P2, V2 = tavrilon.Point3D, tavrilon.Vector3D, tavrilon.Point2D, tavrilon.Vector2D
    world = tavrilon.Frame3D.world()
    circle = curves.Circle3D.from_frame(world, 2.0)
    circle2d = curves.Circle2D(P2(0, 0), 1.0)
    objects = [
        P(1, 2, 3), P2(1, 2), V(0, 0, 1), V2(1, 0), tavrilon.Axis3D(P(0, 0, 0), V(0, 0, 1)), world,
        tavrilon.Tolerance.default(), tavrilon.Transform.identity(), tavrilon.BoundingBox3D(P(0, 0, 0), P(1, 1, 1)),
        circle2d.discretize(0.1), circle.discretize(0.1), curves.Line3D(P(0, 0, 0), V(1, 0, 0)), circle,
        curves.Ellipse3D.from_frame(world, 3.0, 1.0), curves.Parabola3D.from_frame(world, 1.0),
        curves.Hyperbola3D.from_frame(world, 2.0, 1.0),
        curves.BSplineCurve3D.interpolate([P(i, i % 2, 0.1 * i) for i in range(6)], 3),
        curves.Line2D(P2(0, 0), V2(1, 0)), circle2d, curves.TrimmedCurve3D(circle, 0.0, 1.0),
        curves.TrimmedCurve2D(circle2d, 0.0, 1.0), surfaces.Plane(P(0, 0, 0), V(0, 0, 1)),
        surfaces.Cylinder.from_frame(world, 1.0), surfaces.Cone.from_frame(world, 0.5, 1.0),
        surfaces.Sphere.from_frame(world, 1.0), surfaces.Torus.from_frame(world, 3.0, 1.0),
        surfaces.BSplineSurface.approximate([[P(i, j, 0.1 * i * j) for j in range(4)] for i in range(4)], 2, 2, 3, 3),
    ]
    return {type(o).__name__: o for o in objects}


SAMPLES = samples()


def value_for(annotation):
    """A value of the type the annotation expression describes."""
    if isinstance(annotation, ast.BinOp):  # a union: its first member
        return value_for(annotation.left)
    if isinstance(annotation, ast.Name):
        builtin = {"float": 0.5, "int": 1, "bool": False, "str": "centripetal"}
        return builtin[annotation.id] if annotation.id in builtin else SAMPLES[annotation.id]
    head = annotation.value.id
    items = annotation.slice.elts if isinstance(annotation.slice, ast.Tuple) else [annotation.slice]
    if head == "Sequence":
        return [value_for(items[0])]
    assert head == "tuple", ast.unparse(annotation)
    return tuple(value_for(i) for i in items)


def takes_several_classes(annotations):
    """Whether a parameter, over a row's overloads, takes objects of more than
    one module class."""
    names = set()
    for text in annotations:
        names |= {n.strip() for n in text.split("|")}
    return len(names - {"None"}) > 1 and all(hasattr(curves, n) or hasattr(surfaces, n) for n in names)


def argument_cases():
    """(owner class name or None, row, parameter index) of every parameter."""
    rows = [(None, row) for row in records()["functions"]]
    rows += [(c[1], row) for c in records()["classes"] for row in c[4]]
    return [(owner, row, k) for owner, row in rows if row[0] not in ("property", "constant")
            for k in range(len(parameters(row)))]


def callable_of(owner, row):
    if owner is None:
        return getattr(tavrilon, row[1])
    cls = next(getattr(m, owner) for m in MODULES if hasattr(m, owner))
    if row[0] == "constructor":
        return cls
    return getattr(cls if row[0] == "static_method" else SAMPLES[owner], row[1])


def unnamed_by_rule(owner, row, name):
    """The arguments the README says are not named."""
    return ((owner is None and name in CURVE_ARGS | SURFACE_ARGS)
            or (row[1] == "parametrize_on" and name == "surface")
            or (owner in ("TrimmedCurve3D", "TrimmedCurve2D") and row[0] == "constructor" and name == "basis")
            or (row[1] == "intersect" and name == "other"))


def case_id(case):
    owner, row, k = case
    return f"{owner or 'tavrilon'}.{row[1]}:{parameters(row)[k][0]}"


@pytest.mark.parametrize("case", argument_cases(), ids=case_id)
def test_a_wrong_argument_is_named_unless_it_takes_several_classes(case):
    owner, row, k = case
    name = parameters(row)[k][0]
    first_overload = row[3][0][0]
    args = [value_for(ast.parse(a, mode="eval").body) for a in first_overload]
    args[k] = Alien()
    with warnings.catch_warnings(), pytest.raises(TypeError) as info:
        warnings.simplefilter("ignore", DeprecationWarning)
        callable_of(owner, row)(*args)
    several = takes_several_classes([overload[0][k] for overload in row[3]])
    assert several == unnamed_by_rule(owner, row, name)
    message = str(info.value)
    if several:
        assert not message.startswith("argument '"), message
        assert "Alien" in message or message.startswith("expected a tavrilon "), message
    else:
        assert message.startswith(f"argument '{name}': "), message


def test_every_rule_of_the_unnamed_arguments_is_met():
    """Each kind of unnamed argument the README lists exists in the rows."""
    found = {(owner is None, row[1], parameters(row)[k][0]) for owner, row, k in argument_cases()
             if unnamed_by_rule(owner, row, parameters(row)[k][0])}
    kinds = {"function curve" if f and n in CURVE_ARGS else "function surface" if f else
             "basis" if n == "basis" else r for f, r, n in found}
    assert kinds == {"function curve", "function surface", "parametrize_on", "basis", "intersect"}
