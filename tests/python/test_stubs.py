"""The type stubs shipped beside the module (the stub-only package
`tavrilon-stubs`) describe exactly what the module has: every public class,
method, property, constant and function with the parameter names and defaults
that `inspect.signature` shows, the same docstrings, and result annotations
that the values the module returns satisfy."""

import ast
import importlib.util
import inspect
import os
import subprocess
import sys
import warnings
from pathlib import Path

import pytest

import tavrilon
from tavrilon import curves, surfaces

import binding_rows

MODULES = {"tavrilon": tavrilon, "tavrilon.curves": curves, "tavrilon.surfaces": surfaces}
STUB_FILES = {"tavrilon": "__init__.pyi", "tavrilon.curves": "curves.pyi", "tavrilon.surfaces": "surfaces.pyi"}
Py_TPFLAGS_BASETYPE = 1 << 10


def stub_dir():
    d = Path(tavrilon.__file__).parent / "tavrilon-stubs"
    assert (d / "__init__.pyi").is_file(), f"no type stubs beside the module at {d}"
    return d


@pytest.fixture(scope="module")
def stubs():
    """Module name -> parsed stub module."""
    d = stub_dir()
    return {name: ast.parse((d / file).read_text(encoding="utf-8")) for name, file in STUB_FILES.items()}


def stub_all(tree):
    for node in tree.body:
        if isinstance(node, ast.Assign) and any(getattr(t, "id", None) == "__all__" for t in node.targets):
            return ast.literal_eval(node.value)
    raise AssertionError("the stub has no __all__")


def decorators(fn):
    names = []
    for d in fn.decorator_list:
        target = d.func if isinstance(d, ast.Call) else d
        names.append(target.id if isinstance(target, ast.Name) else ast.unparse(target))
    return names


def members(body):
    """Name -> list of definitions (functions; several for overloads) or an
    annotated assignment."""
    out = {}
    for node in body:
        if isinstance(node, (ast.FunctionDef, ast.ClassDef)):
            out.setdefault(node.name, []).append(node)
        elif isinstance(node, ast.AnnAssign):
            out.setdefault(node.target.id, []).append(node)
    return out


def stub_doc(node):
    return ast.get_docstring(node) or None


def runtime_doc(obj):
    # As the module carries it: no reindenting or trimming, so a stray space or
    # newline in a docstring shows.
    return obj.__doc__ or None


def stub_parameters(fn, skip_first):
    """(name, kind, default) per parameter, defaults evaluated."""
    args = fn.args
    positional = args.posonlyargs + args.args
    defaults = [inspect.Parameter.empty] * (len(positional) - len(args.defaults)) + [
        ast.literal_eval(d) for d in args.defaults
    ]
    kinds = [inspect.Parameter.POSITIONAL_ONLY] * len(args.posonlyargs) + [
        inspect.Parameter.POSITIONAL_OR_KEYWORD
    ] * len(args.args)
    assert not args.kwonlyargs and args.vararg is None and args.kwarg is None, fn.name
    params = list(zip([a.arg for a in positional], kinds, defaults))
    return params[1:] if skip_first else params


def runtime_parameters(obj, skip_first):
    params = list(inspect.signature(obj).parameters.values())
    if skip_first:
        params = params[1:]
    return [(p.name, p.kind, p.default) for p in params]


def same_parameters(stub, runtime):
    assert [(n, k) for n, k, _ in stub] == [(n, k) for n, k, _ in runtime]
    for (name, _, a), (_, _, b) in zip(stub, runtime):
        assert type(a) is type(b) and a == b, (name, a, b)


def public_names(cls):
    return {n for n in vars(cls) if not n.startswith("_")}


def all_classes():
    return [(mod, name) for mod, m in MODULES.items() for name in m.__all__ if inspect.isclass(getattr(m, name))]


@pytest.mark.parametrize("module", list(MODULES))
def test_each_module_lists_what_it_exports(stubs, module):
    runtime = MODULES[module]
    assert stub_all(stubs[module]) == list(runtime.__all__)
    defined = members(stubs[module].body)
    for name in runtime.__all__:
        value = getattr(runtime, name)
        if inspect.ismodule(value):
            assert any(
                isinstance(n, ast.ImportFrom) and any(a.name == name and a.asname == name for a in n.names)
                for n in stubs[module].body
            ), name
        else:
            assert name in defined, f"{module}.{name} is missing from the stubs"


@pytest.mark.parametrize("module, name", all_classes())
def test_each_class_matches_the_runtime(stubs, module, name):
    cls = getattr(MODULES[module], name)
    (node,) = members(stubs[module].body)[name]
    assert isinstance(node, ast.ClassDef)
    assert "final" in decorators(node) and not cls.__flags__ & Py_TPFLAGS_BASETYPE
    assert stub_doc(node) == runtime_doc(cls)
    body = members(node.body)
    assert set(body) - {"__new__", "__eq__", "__ne__", "__hash__", "__repr__"} == public_names(cls)

    # Constructor: the class signature, or no __new__ for a class Python cannot instantiate.
    if "__new__" in body:
        (new,) = body["__new__"]
        same_parameters(stub_parameters(new, True), runtime_parameters(cls, False))
        assert ast.unparse(new.returns) == name
    else:
        with pytest.raises(TypeError):
            cls()
    assert cls.__hash__ is None and "__hash__" in body
    assert ("__repr__" in body) == ("__repr__" in vars(cls))

    for member in sorted(public_names(cls)):
        static = inspect.getattr_static(cls, member)
        nodes = body[member]
        if isinstance(static, float):
            assert [ast.unparse(n.annotation) for n in nodes] == ["ClassVar[float]"], member
            continue
        for fn in nodes:
            assert isinstance(fn, ast.FunctionDef), member
        kinds = {tuple(d for d in decorators(fn) if d in ("property", "staticmethod")) for fn in nodes}
        if isinstance(static, staticmethod):
            assert kinds == {("staticmethod",)}, member
            expected = runtime_parameters(getattr(cls, member), False)
            skip = False
        elif inspect.isdatadescriptor(static):
            assert kinds == {("property",)}, member
            assert stub_doc(nodes[0]) == runtime_doc(static), member
            continue
        else:
            assert kinds == {()}, member
            expected = runtime_parameters(static, True)
            skip = True
        overloaded = ["overload" in decorators(fn) for fn in nodes]
        assert overloaded == [len(nodes) > 1] * len(nodes), member
        for fn in nodes:
            same_parameters(stub_parameters(fn, skip), expected)
        assert stub_doc(nodes[0]) == runtime_doc(getattr(cls, member)), member


@pytest.mark.parametrize("name", [n for n in tavrilon.__all__ if inspect.isbuiltin(getattr(tavrilon, n))])
def test_each_function_matches_the_runtime(stubs, name):
    function = getattr(tavrilon, name)
    (node,) = members(stubs["tavrilon"].body)[name]
    same_parameters(stub_parameters(node, False), runtime_parameters(function, False))
    assert stub_doc(node) == runtime_doc(function)


# ---- the rows, from which the stubs, signatures and docstrings are made -----------


def test_stubs_are_generated_from_the_rows(tmp_path):
    """The shipped stubs are what the generator writes from the binding's rows."""
    generator = binding_rows.ROOT / "python" / "stubgen" / "generate.py"
    subprocess.run([sys.executable, str(generator), str(binding_rows.rows_dir()), str(tmp_path)], check=True,
                   capture_output=True, timeout=300)
    for file in [*STUB_FILES.values(), "py.typed"]:
        assert (tmp_path / file).read_text(encoding="utf-8") == (stub_dir() / file).read_text(encoding="utf-8"), file


def row_defaults(params):
    """(name, type of the default, default) per parameter, so that 1 and 1.0 differ."""
    return [(name, type(default), default) for name, default in params]


def shown_defaults(obj, skip_first):
    """What `inspect.signature` shows of each parameter, as row_defaults gives it."""
    return row_defaults((name, default) for name, _, default in runtime_parameters(obj, skip_first))


def check_row(owner, row):
    """A member of a class (or, with `owner` the module, a function) is what its row says."""
    kind, name, doc = row[0], row[1], row[4] or None
    expected = row_defaults(binding_rows.parameters(row))
    if kind == "constructor":
        assert shown_defaults(owner, False) == expected
        return
    static = inspect.getattr_static(owner, name)
    if kind == "constant":
        assert isinstance(static, float) and not row[2], name
    elif kind == "property":
        assert inspect.isdatadescriptor(static) and not row[2], name
        assert runtime_doc(static) == doc, name
    else:
        assert isinstance(static, staticmethod) == (kind == "static_method"), name
        assert shown_defaults(getattr(owner, name), kind == "method") == expected, name
        assert runtime_doc(getattr(owner, name)) == doc, name


@pytest.mark.parametrize("module, name", all_classes())
def test_each_class_is_its_rows(module, name):
    cls = getattr(MODULES[module], name)
    _, _, doc, has_repr, rows = binding_rows.class_record(cls)
    assert runtime_doc(cls) == (doc or None)
    assert ("__repr__" in vars(cls)) == has_repr
    assert binding_rows.member_names(cls) == public_names(cls)
    for row in rows:
        check_row(cls, row)


def test_each_function_is_its_row():
    rows = binding_rows.records()["functions"]
    assert [row[1] for row in rows] == [n for n in tavrilon.__all__ if inspect.isbuiltin(getattr(tavrilon, n))]
    for row in rows:
        assert row[0] == "function"
        check_row(tavrilon, row)


def test_intersect_docstrings_fit_72_columns():
    docs = [row[4] for record in binding_rows.records()["classes"] for row in record[4] if row[1] == "intersect"]
    assert docs
    for doc in docs:
        assert all(len(line) <= 72 for line in doc.split("\n")), doc


def deprecated_methods(stubs):
    for module, name in all_classes():
        (node,) = members(stubs[module].body)[name]
        for fn in node.body:
            for d in getattr(fn, "decorator_list", []):
                if isinstance(d, ast.Call) and getattr(d.func, "id", None) == "deprecated":
                    yield getattr(MODULES[module], name), fn.name, ast.literal_eval(d.args[0])


def test_deprecated_aliases_are_marked_with_their_warning(stubs):
    marked = list(deprecated_methods(stubs))
    assert marked
    for cls, method, text in marked:
        assert text == f"{cls.__name__}.{method} is deprecated since 0.29.0; use intersect"
        assert "Deprecated since 0.29.0" in getattr(cls, method).__doc__
    # Every alias the runtime documents as deprecated is marked.
    documented = {
        (cls.__name__, m)
        for mod, n in all_classes()
        for cls in [getattr(MODULES[mod], n)]
        for m in public_names(cls)
        if "Deprecated since" in (getattr(cls, m).__doc__ or "")
    }
    assert documented == {(cls.__name__, m) for cls, m, _ in marked}


# ---- result annotations against returned values ------------------------------------


def conforms(value, annotation, names):
    """Whether `value` is of the type the annotation expression describes."""
    if isinstance(annotation, ast.BinOp) and isinstance(annotation.op, ast.BitOr):
        return conforms(value, annotation.left, names) or conforms(value, annotation.right, names)
    if isinstance(annotation, ast.Constant) and annotation.value is None:
        return value is None
    if isinstance(annotation, ast.Name):
        builtin = {"float": float, "int": int, "bool": bool, "str": str}
        if annotation.id in builtin:
            return type(value) is builtin[annotation.id]
        return type(value) is names[annotation.id]
    assert isinstance(annotation, ast.Subscript), ast.unparse(annotation)
    head = annotation.value.id
    items = annotation.slice.elts if isinstance(annotation.slice, ast.Tuple) else [annotation.slice]
    if head == "Literal":
        return any(value == ast.literal_eval(i) for i in items)
    if head == "list":
        return type(value) is list and all(conforms(v, items[0], names) for v in value)
    if head == "tuple":
        return (
            type(value) is tuple
            and len(value) == len(items)
            and all(conforms(v, i, names) for v, i in zip(value, items))
        )
    raise AssertionError(f"unexpected annotation {ast.unparse(annotation)}")


def result_annotation(stubs, receiver, method, args):
    """The result annotation of the overload that takes `args`."""
    if receiver is None:
        nodes = members(stubs["tavrilon"].body)[method]
    else:
        cls = type(receiver) if not inspect.isclass(receiver) else receiver
        module = cls.__module__
        (node,) = members(stubs[module].body)[cls.__name__]
        nodes = members(node.body)[method]
    names = {n: getattr(m, n) for m in MODULES.values() for n in m.__all__}
    for fn in nodes:
        params = fn.args.args[1:] if fn.args.args and fn.args.args[0].arg in ("self", "cls") else fn.args.args
        if all(conforms_argument(a, p.annotation, names) for a, p in zip(args, params)):
            return fn.returns, names
    raise AssertionError(f"no overload of {method} takes {args}")


def conforms_argument(value, annotation, names):
    if isinstance(annotation, ast.Subscript) and annotation.value.id == "Sequence":
        return isinstance(value, (list, tuple))
    return conforms(value, annotation, names)


def sample_calls():
    """(receiver or None for a module function, method, args) covering every
    shape of result: values, lists, tuples, optional results and the
    (kind, payload) tuples of intersect."""
    P, V = tavrilon.Point3D, tavrilon.Vector3D
    line = curves.Line3D(P(-3, 0.5, 0), V(1, 0, 0))
    world = tavrilon.Frame3D.world()
    circle = curves.Circle3D.from_frame(world, 2.0)
    ellipse = curves.Ellipse3D.from_frame(world, 3.0, 1.0)
    sphere = surfaces.Sphere.from_frame(world, 1.0)
    plane = surfaces.Plane(P(0, 0, 0.5), V(0, 0, 1))
    torus = surfaces.Torus.from_frame(world, 3.0, 1.0)
    cylinder = surfaces.Cylinder.from_frame(world, 1.0)
    spline = curves.BSplineCurve3D.interpolate([P(i, i % 2, 0.1 * i) for i in range(6)], 3)
    middle = sum(spline.bounds()) / 2
    patch = surfaces.BSplineSurface.approximate(
        [[P(i, j, 0.1 * i * j) for j in range(4)] for i in range(4)], 2, 2, 3, 3
    )
    circle2d = curves.Circle2D(tavrilon.Point2D(0, 0), 1.0)
    line2d = curves.Line2D(tavrilon.Point2D(-2, 0), tavrilon.Vector2D(1, 0))
    return [
        (P, "origin", ()),
        (tavrilon.Tolerance, "default", ()),
        (V(1, 2, 3), "components", ()),
        (tavrilon.BoundingBox3D, "from_points", ([P(0, 0, 0), P(1, 2, 3)],)),
        (line, "bounding_box", ()),
        (line, "project_point", (P(0, 1, 0),)),
        (line, "project_points", ([P(0, 1, 0)],)),
        (line, "eval_derivative", (0.0, 1)),
        (curves.Line3D(P(0, 0, 0.5), V(1, 0, 0)), "parametrize_on", (plane,)),
        (line, "intersect", (sphere,)),
        (line, "intersect", (plane,)),
        (line, "intersect", (torus,)),
        (line, "intersect", (curves.Line3D(P(0, 0, 0), V(0, 1, 0)),)),
        (line, "intersect", (circle,)),
        (line, "intersect", (ellipse,)),
        (circle, "intersect", (surfaces.Sphere(P(2, 0, 0), 1.0),)),
        (circle, "intersect", (ellipse,)),
        (circle, "discretize", (0.01,)),
        (circle, "to_bspline", ()),
        (ellipse, "extrema", (P(5, 0, 0),)),
        (plane, "intersect", (sphere,)),
        (plane, "intersect", (cylinder,)),
        (torus, "intersect", (plane,)),
        (sphere, "project_point", (P(0, 0, 3),)),
        (sphere, "u_bounds", ()),
        (line2d, "intersect", (circle2d,)),
        (circle2d, "intersect", (curves.Circle2D(tavrilon.Point2D(1, 0), 1.0),)),
        (circle2d, "discretize", (0.01, 0.1)),
        (spline, "weights", ()),
        (spline, "knots", ()),
        (spline, "remove_knot", (spline.knots()[1], 1, 1e-6)),
        (spline, "split_at", (middle,)),
        (spline, "to_bezier_pieces", ()),
        (spline, "bounds", ()),
        (curves.TrimmedCurve3D(circle, 0.0, 1.0), "basis", ()),
        (patch, "poles", ()),
        (patch, "weights", ()),
        (patch, "to_bezier_patches", ()),
        (patch, "extrema", (P(1, 1, 1),)),
        (None, "intersect_curve_surface", (line, sphere)),
        (None, "intersect_marching", (sphere, plane)),
        (None, "parametrize_numeric", (circle, plane, 8)),
        (None, "curve_curve_extrema", (line, circle)),
        (None, "intersect_curve_curve", (line, circle)),
    ]


@pytest.mark.parametrize("receiver, method, args", sample_calls(), ids=lambda v: v if isinstance(v, str) else "")
def test_results_have_their_annotated_types(stubs, receiver, method, args):
    function = getattr(tavrilon, method) if receiver is None else getattr(receiver, method)
    with warnings.catch_warnings():
        warnings.simplefilter("error")
        value = function(*args)
    annotation, names = result_annotation(stubs, receiver, method, args)
    assert conforms(value, annotation, names), (value, ast.unparse(annotation))


def test_result_check_tells_types_apart():
    names = {"Point3D": tavrilon.Point3D}
    ann = ast.parse('tuple[Literal["hits"], list[tuple[float, Point3D, int]]] | tuple[Literal["empty"], None]',
                    mode="eval").body
    assert conforms(("hits", [(0.5, tavrilon.Point3D(0, 0, 0), 1)]), ann, names)
    assert conforms(("empty", None), ann, names)
    assert not conforms(("hits", None), ann, names)
    assert not conforms(("hits", [(0.5, tavrilon.Point3D(0, 0, 0), 1.0)]), ann, names)
    assert not conforms(("point", None), ann, names)


def test_mypy_stubtest_agrees(tmp_path):
    """mypy's own comparison of stubs and runtime, independent of the checks above."""
    if importlib.util.find_spec("mypy") is None:
        pytest.skip("mypy is not installed (it comes with the test extra: pip install .[test])")
    result = subprocess.run([sys.executable, "-m", "mypy.stubtest", "tavrilon", "--mypy-config-file", os.devnull],
                            cwd=tmp_path, env=os.environ.copy(), capture_output=True, text=True, timeout=600)
    assert result.returncode == 0, result.stdout + result.stderr
