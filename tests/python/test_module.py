"""Module initialisation: registration order, submodules, re-import and class traits."""
import importlib
import inspect
import subprocess
import sys
import textwrap

import pytest

import tavrilon

VALUE_CLASSES = [
    "Point3D", "Point2D", "Vector3D", "Vector2D", "Axis3D", "Frame3D",
    "Tolerance", "Transform", "BoundingBox3D", "Discretization2D", "Discretization3D",
]


FUNCTIONS = [
    "intersect_curve_surface", "intersect_marching", "parametrize_numeric", "curve_curve_extrema",
    "intersect_curve_curve",
]


def test_registration_order_and_all():
    assert tavrilon.__all__ == VALUE_CLASSES + ["curves", "surfaces"] + FUNCTIONS
    for name in tavrilon.__all__:
        assert hasattr(tavrilon, name)
    for name in FUNCTIONS:
        assert getattr(tavrilon, name).__name__ == name


def test_docstrings_and_names():
    assert tavrilon.__doc__ == ""
    assert tavrilon.curves.__doc__ is None
    assert tavrilon.curves.__name__ == "curves"
    assert tavrilon.surfaces.__name__ == "surfaces"
    assert tavrilon.Frame3D.__module__ == "tavrilon"


def test_submodules_in_sys_modules():
    assert sys.modules["tavrilon.curves"] is tavrilon.curves
    assert sys.modules["tavrilon.surfaces"] is tavrilon.surfaces
    assert importlib.import_module("tavrilon.curves") is tavrilon.curves


def test_reimport_returns_same_module():
    saved = sys.modules.pop("tavrilon")
    try:
        again = importlib.import_module("tavrilon")
        assert again is saved
    finally:
        sys.modules["tavrilon"] = saved


@pytest.mark.parametrize("name", VALUE_CLASSES)
def test_classes_are_final_unhashable_without_dict(name):
    cls = getattr(tavrilon, name)
    with pytest.raises(TypeError, match="not an acceptable base type"):
        type("Sub", (cls,), {})
    assert not hasattr(cls, "__dict__") or "__dict__" not in cls.__dict__
    assert "__weakref__" not in dir(cls)
    assert cls.__hash__ is None


def test_instances_have_no_attribute_dict():
    p = tavrilon.Point3D(1, 2, 3)
    with pytest.raises(AttributeError):
        p.extra = 1
    with pytest.raises(TypeError, match="unhashable"):
        hash(p)


def all_classes():
    classes = [getattr(tavrilon, name) for name in VALUE_CLASSES]
    classes += [getattr(tavrilon.curves, name) for name in tavrilon.curves.__all__]
    classes += [getattr(tavrilon.surfaces, name) for name in tavrilon.surfaces.__all__]
    return classes


@pytest.mark.parametrize("cls", all_classes(), ids=lambda c: c.__name__)
def test_signatures_of_every_member(cls):
    # The interpreter takes the signature line off every docstring; a member whose
    # docstring lacked one would still show it here.
    for attr, member in vars(cls).items():
        if attr.startswith("__") or not callable(member):
            continue
        func = getattr(cls, attr)
        assert func.__text_signature__ is not None, (cls.__name__, attr)
        inspect.signature(func)
        assert func.__doc__ and not func.__doc__.startswith(attr + "("), (cls.__name__, attr)
    if cls.__text_signature__ is not None:
        inspect.signature(cls)


@pytest.mark.parametrize("cls", all_classes(), ids=lambda c: c.__name__)
def test_every_class_is_final_and_unhashable(cls):
    with pytest.raises(TypeError, match="not an acceptable base type"):
        type("Sub", (cls,), {})
    assert cls.__hash__ is None
    assert "__weakref__" not in dir(cls) and "__dict__" not in dir(cls)


def test_subinterpreter_import_is_refused():
    interpreters = pytest.importorskip("_xxsubinterpreters")
    code = textwrap.dedent(
        """
        import _xxsubinterpreters as interpreters
        import tavrilon
        interp = interpreters.create()
        try:
            interpreters.run_string(interp, "import tavrilon")
        except Exception as exc:
            print("refused:", exc)
        else:
            print("imported")
        """
    )
    out = subprocess.run([sys.executable, "-c", code], capture_output=True, text=True, check=True).stdout
    assert "refused:" in out and "sub-interpreters" in out


def _member_names(cls):
    return [attr for attr in vars(cls) if not attr.startswith("__")]


@pytest.mark.parametrize("cls", all_classes(), ids=lambda c: c.__name__)
def test_every_class_is_immutable(cls):
    assert cls.__flags__ & (1 << 8)  # Py_TPFLAGS_IMMUTABLETYPE
    before = dict(vars(cls))
    for attr in _member_names(cls) + ["__new__", "__doc__", "__name__", "__module__", "__repr__", "__eq__"]:
        with pytest.raises(TypeError, match="immutable type"):
            setattr(cls, attr, lambda *args: None)
        if attr in vars(cls):
            with pytest.raises(TypeError, match="immutable type"):
                delattr(cls, attr)
    with pytest.raises(TypeError, match="immutable type"):
        cls.added_later = 1
    with pytest.raises(TypeError):
        type.__setattr__(cls, "added_later", 1)
    with pytest.raises(TypeError):
        object.__setattr__(cls, "added_later", 1)
    assert dict(vars(cls)) == before


@pytest.mark.parametrize("cls", all_classes(), ids=lambda c: c.__name__)
def test_no_instance_without_a_constructor(cls):
    import copyreg

    with pytest.raises(TypeError, match="is not safe"):
        object.__new__(cls)
    with pytest.raises(TypeError, match="is not safe"):
        copyreg._reconstructor(cls, object, None)
    # The constructor itself, called without arguments, binds as ever: only a
    # class whose parameters all have defaults builds an instance.
    try:
        made = cls.__new__(cls)
    except TypeError:
        pass
    else:
        assert made == cls()


def test_instances_cannot_change_class_or_gain_attributes():
    p = tavrilon.Point3D(1, 2, 3)
    with pytest.raises(TypeError, match="__class__ assignment"):
        p.__class__ = tavrilon.Vector3D
    with pytest.raises(AttributeError):
        p.distance = 1
    with pytest.raises(AttributeError):
        p.x = 5
    assert p == tavrilon.Point3D(1, 2, 3) and type(p) is tavrilon.Point3D


def test_model_size_is_a_readable_class_constant():
    t = tavrilon.Tolerance
    assert type(t.__dict__["MODEL_SIZE"]) is float
    assert t.MODEL_SIZE == t().MODEL_SIZE == 100000.0
    with pytest.raises(TypeError, match="immutable type"):
        t.MODEL_SIZE = 1.0
    with pytest.raises(AttributeError):
        t().MODEL_SIZE = 1.0
    assert t.MODEL_SIZE == 100000.0


def test_replacing_new_cannot_hand_out_unbuilt_instances():
    # Once allowed, this made zero-filled instances whose first use read out of
    # range; run apart so that a regression cannot take the test run down.
    code = textwrap.dedent(
        """
        import tavrilon
        from tavrilon import Frame3D, Transform
        from tavrilon.curves import BSplineCurve3D
        for cls in (BSplineCurve3D, Frame3D, Transform):
            try:
                cls.__new__ = lambda c: object.__new__(c)
            except TypeError as exc:
                print("refused:", exc)
        try:
            BSplineCurve3D().bounds()
        except TypeError as exc:
            print("unbuilt:", exc)
        """
    )
    run = subprocess.run([sys.executable, "-c", code], capture_output=True, text=True)
    assert run.returncode == 0, run.stderr
    lines = run.stdout.splitlines()
    assert lines[:3] == [
        "refused: cannot set '__new__' attribute of immutable type 'tavrilon.curves.BSplineCurve3D'",
        "refused: cannot set '__new__' attribute of immutable type 'tavrilon.Frame3D'",
        "refused: cannot set '__new__' attribute of immutable type 'tavrilon.Transform'",
    ]
    assert lines[3].startswith("unbuilt: BSplineCurve3D.__new__() missing 5 required positional arguments")
