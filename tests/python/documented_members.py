"""The exact signature and docstring of every member whose text is part of
the module's contract, each written once. test_stubs.py holds each entry to
the generated stubs and the stubs to the module itself.

SIGNATURES maps a member (its path below `tavrilon`) to its parameter list
without the receiver, as the binding writes it; `None` marks a class Python
cannot instantiate. DOCSTRINGS pairs each exact docstring with every member
that carries it.
"""

SIGNATURES = {
    "Frame3D": "origin, z_direction, x_hint",
    "Transform": None,
    "curve_curve_extrema": "curve_a, curve_b, tol=None",
    "curves.BSplineCurve3D": "degree, poles, knots, multiplicities, periodic",
    "curves.BSplineCurve3D.approximate": "points, degree, num_poles, parametrization='centripetal'",
    "curves.BSplineCurve3D.approximate_within": "points, degree, max_deviation, parametrization='centripetal'",
    "curves.BSplineCurve3D.bounding_box": "",
    "curves.BSplineCurve3D.bounds": "",
    "curves.BSplineCurve3D.contains": "point, tol=None",
    "curves.BSplineCurve3D.degree": "",
    "curves.BSplineCurve3D.discretize": "max_chord_deviation, max_angle_deviation=None",
    "curves.BSplineCurve3D.elevate_degree": "amount",
    "curves.BSplineCurve3D.eval_derivative": "u, order",
    "curves.BSplineCurve3D.eval_point": "u",
    "curves.BSplineCurve3D.eval_points": "us",
    "curves.BSplineCurve3D.extract": "first, last",
    "curves.BSplineCurve3D.extrema": "point, tol=None",
    "curves.BSplineCurve3D.insert_knot": "u, times",
    "curves.BSplineCurve3D.interpolate": "points, degree, parametrization='centripetal'",
    "curves.BSplineCurve3D.is_periodic": "",
    "curves.BSplineCurve3D.is_rational": "",
    "curves.BSplineCurve3D.knots": "",
    "curves.BSplineCurve3D.length": "max_error",
    "curves.BSplineCurve3D.multiplicities": "",
    "curves.BSplineCurve3D.new_rational": "degree, poles, weights, knots, multiplicities, periodic",
    "curves.BSplineCurve3D.parametrize_on": "surface, tol=None",
    "curves.BSplineCurve3D.poles": "",
    "curves.BSplineCurve3D.project_point": "point, tol=None",
    "curves.BSplineCurve3D.project_points": "points, tol=None",
    "curves.BSplineCurve3D.refine_knots": "knots",
    "curves.BSplineCurve3D.remove_knot": "u, times, max_deviation",
    "curves.BSplineCurve3D.remove_knots": "knots, max_deviation",
    "curves.BSplineCurve3D.reversed": "",
    "curves.BSplineCurve3D.split_at": "u",
    "curves.BSplineCurve3D.to_bezier_pieces": "",
    "curves.BSplineCurve3D.transformed": "transform",
    "curves.BSplineCurve3D.weights": "",
    "curves.Circle2D": "center, radius",
    "curves.Circle2D.discretize": "max_chord_deviation, max_angle_deviation=None",
    "curves.Circle2D.intersect": "other, tol=None",
    "curves.Circle2D.intersect_circle": "other, tol=None",
    "curves.Circle3D": "center, normal, radius",
    "curves.Circle3D.bounding_box": "",
    "curves.Circle3D.discretize": "max_chord_deviation, max_angle_deviation=None",
    "curves.Circle3D.eval_derivative": "u, order",
    "curves.Circle3D.from_three_points": "p1, p2, p3",
    "curves.Circle3D.intersect": "other, tol=None",
    "curves.Circle3D.intersect_circle": "other, tol=None",
    "curves.Circle3D.intersect_cone": "cone, tol=None",
    "curves.Circle3D.intersect_cylinder": "cylinder, tol=None",
    "curves.Circle3D.intersect_ellipse": "ellipse, tol=None",
    "curves.Circle3D.intersect_hyperbola": "hyperbola, tol=None",
    "curves.Circle3D.intersect_parabola": "parabola, tol=None",
    "curves.Circle3D.intersect_plane": "plane, tol=None",
    "curves.Circle3D.intersect_sphere": "sphere, tol=None",
    "curves.Circle3D.parametrize_on": "surface, tol=None",
    "curves.Circle3D.to_bspline": "",
    "curves.Ellipse3D": "center, normal, x_direction, major_radius, minor_radius",
    "curves.Ellipse3D.bounding_box": "",
    "curves.Ellipse3D.discretize": "max_chord_deviation, max_angle_deviation=None",
    "curves.Ellipse3D.extrema": "point, tol=None",
    "curves.Ellipse3D.intersect": "other, tol=None",
    "curves.Ellipse3D.intersect_cone": "cone, tol=None",
    "curves.Ellipse3D.intersect_cylinder": "cylinder, tol=None",
    "curves.Ellipse3D.intersect_ellipse": "other, tol=None",
    "curves.Ellipse3D.intersect_plane": "plane, tol=None",
    "curves.Ellipse3D.intersect_sphere": "sphere, tol=None",
    "curves.Ellipse3D.parametrize_on": "surface, tol=None",
    "curves.Hyperbola3D": "center, normal, x_direction, major_radius, minor_radius",
    "curves.Hyperbola3D.bounding_box": "",
    "curves.Hyperbola3D.extrema": "point, tol=None",
    "curves.Hyperbola3D.from_frame": "frame, major_radius, minor_radius",
    "curves.Hyperbola3D.intersect": "other, tol=None",
    "curves.Hyperbola3D.intersect_cone": "cone, tol=None",
    "curves.Hyperbola3D.intersect_cylinder": "cylinder, tol=None",
    "curves.Hyperbola3D.intersect_plane": "plane, tol=None",
    "curves.Hyperbola3D.intersect_sphere": "sphere, tol=None",
    "curves.Hyperbola3D.parametrize_on": "surface, tol=None",
    "curves.Line2D": "origin, direction",
    "curves.Line2D.intersect": "other, tol=None",
    "curves.Line2D.intersect_circle": "circle, tol=None",
    "curves.Line2D.intersect_line": "other, tol=None",
    "curves.Line3D": "origin, direction",
    "curves.Line3D.bounding_box": "",
    "curves.Line3D.intersect": "other, tol=None",
    "curves.Line3D.intersect_circle": "circle, tol=None",
    "curves.Line3D.intersect_cone": "cone, tol=None",
    "curves.Line3D.intersect_cylinder": "cylinder, tol=None",
    "curves.Line3D.intersect_ellipse": "ellipse, tol=None",
    "curves.Line3D.intersect_hyperbola": "hyperbola, tol=None",
    "curves.Line3D.intersect_line": "other, tol=None",
    "curves.Line3D.intersect_parabola": "parabola, tol=None",
    "curves.Line3D.intersect_plane": "plane, tol=None",
    "curves.Line3D.intersect_sphere": "sphere, tol=None",
    "curves.Line3D.intersect_torus": "torus, tol=None",
    "curves.Line3D.parametrize_on": "surface, tol=None",
    "curves.Line3D.project_points": "points, tol=None",
    "curves.Parabola3D": "apex, normal, x_direction, focal",
    "curves.Parabola3D.bounding_box": "",
    "curves.Parabola3D.extrema": "point, tol=None",
    "curves.Parabola3D.intersect": "other, tol=None",
    "curves.Parabola3D.intersect_cone": "cone, tol=None",
    "curves.Parabola3D.intersect_cylinder": "cylinder, tol=None",
    "curves.Parabola3D.intersect_plane": "plane, tol=None",
    "curves.Parabola3D.intersect_sphere": "sphere, tol=None",
    "curves.Parabola3D.parametrize_on": "surface, tol=None",
    "curves.TrimmedCurve2D": "basis, first, last",
    "curves.TrimmedCurve2D.contains": "point, tol=None",
    "curves.TrimmedCurve2D.discretize": "max_chord_deviation, max_angle_deviation=None",
    "curves.TrimmedCurve2D.eval_derivative": "u, order",
    "curves.TrimmedCurve2D.extrema": "point, tol=None",
    "curves.TrimmedCurve2D.first": "",
    "curves.TrimmedCurve2D.project_point": "point, tol=None",
    "curves.TrimmedCurve2D.project_points": "points, tol=None",
    "curves.TrimmedCurve2D.segment": "start, end",
    "curves.TrimmedCurve3D": "basis, first, last",
    "curves.TrimmedCurve3D.bounding_box": "",
    "curves.TrimmedCurve3D.contains": "point, tol=None",
    "curves.TrimmedCurve3D.discretize": "max_chord_deviation, max_angle_deviation=None",
    "curves.TrimmedCurve3D.eval_derivative": "u, order",
    "curves.TrimmedCurve3D.extrema": "point, tol=None",
    "curves.TrimmedCurve3D.first": "",
    "curves.TrimmedCurve3D.project_point": "point, tol=None",
    "curves.TrimmedCurve3D.project_points": "points, tol=None",
    "curves.TrimmedCurve3D.segment": "start, end",
    "intersect_curve_curve": "curve_a, curve_b, tol=None",
    "intersect_curve_surface": "curve, surface, tol=None",
    "intersect_marching": "surface_a, surface_b, tol=None",
    "parametrize_numeric": "curve, surface, n=64, tol=None",
    "surfaces.BSplineSurface": (
        "u_degree, v_degree, poles, u_knots, u_multiplicities, "
        "v_knots, v_multiplicities, u_periodic, v_periodic"),
    "surfaces.BSplineSurface.approximate": (
        "points, u_degree, v_degree, u_pole_count, "
        "v_pole_count, parametrization='centripetal'"),
    "surfaces.BSplineSurface.approximate_within": (
        "points, u_degree, v_degree, "
        "max_deviation, parametrization='centripetal'"),
    "surfaces.BSplineSurface.bounding_box": "",
    "surfaces.BSplineSurface.contains": "point, tol=None",
    "surfaces.BSplineSurface.elevate_u_degree": "amount",
    "surfaces.BSplineSurface.elevate_v_degree": "amount",
    "surfaces.BSplineSurface.eval_derivative": "u, v, du, dv",
    "surfaces.BSplineSurface.eval_point": "u, v",
    "surfaces.BSplineSurface.eval_points": "uvs",
    "surfaces.BSplineSurface.extract": "u_range, v_range",
    "surfaces.BSplineSurface.extract_u": "first, last",
    "surfaces.BSplineSurface.extract_v": "first, last",
    "surfaces.BSplineSurface.extrema": "point, tol=None",
    "surfaces.BSplineSurface.insert_u_knot": "u, times",
    "surfaces.BSplineSurface.insert_v_knot": "v, times",
    "surfaces.BSplineSurface.new_rational": (
        "u_degree, v_degree, poles, weights, u_knots, u_multiplicities, "
        "v_knots, v_multiplicities, u_periodic, v_periodic"),
    "surfaces.BSplineSurface.poles": "",
    "surfaces.BSplineSurface.project_point": "point, tol=None",
    "surfaces.BSplineSurface.project_points": "points, tol=None",
    "surfaces.BSplineSurface.refine_u_knots": "knots",
    "surfaces.BSplineSurface.refine_v_knots": "knots",
    "surfaces.BSplineSurface.remove_u_knot": "u, times, max_deviation",
    "surfaces.BSplineSurface.remove_u_knots": "knots, max_deviation",
    "surfaces.BSplineSurface.remove_v_knot": "v, times, max_deviation",
    "surfaces.BSplineSurface.remove_v_knots": "knots, max_deviation",
    "surfaces.BSplineSurface.reversed_u": "",
    "surfaces.BSplineSurface.reversed_v": "",
    "surfaces.BSplineSurface.split_u_at": "u",
    "surfaces.BSplineSurface.split_v_at": "v",
    "surfaces.BSplineSurface.to_bezier_patches": "",
    "surfaces.BSplineSurface.transformed": "transform",
    "surfaces.BSplineSurface.u_bounds": "",
    "surfaces.BSplineSurface.v_bounds": "",
    "surfaces.Cone": "center, axis_direction, semi_angle, ref_radius",
    "surfaces.Cone.apex": "",
    "surfaces.Cone.bounding_box": "",
    "surfaces.Cone.contains": "point, tol=None",
    "surfaces.Cone.eval_derivative": "u, v, du, dv",
    "surfaces.Cone.eval_point": "u, v",
    "surfaces.Cone.eval_points": "uvs",
    "surfaces.Cone.from_frame": "frame, semi_angle, ref_radius",
    "surfaces.Cone.from_two_points_and_radii": "p1, p2, r1, r2",
    "surfaces.Cone.intersect": "other, tol=None",
    "surfaces.Cone.intersect_cone": "other, tol=None",
    "surfaces.Cone.intersect_cylinder": "cylinder, tol=None",
    "surfaces.Cone.parameters_of": "point",
    "surfaces.Cone.project_point": "point, tol=None",
    "surfaces.Cone.project_points": "points, tol=None",
    "surfaces.Cone.ref_radius": "",
    "surfaces.Cone.semi_angle": "",
    "surfaces.Cone.to_bspline_patch": "u_range, v_range",
    "surfaces.Cone.transformed": "transform",
    "surfaces.Cone.u_bounds": "",
    "surfaces.Cone.v_bounds": "",
    "surfaces.Cylinder": "center, axis_direction, radius",
    "surfaces.Cylinder.bounding_box": "",
    "surfaces.Cylinder.contains": "point, tol=None",
    "surfaces.Cylinder.eval_derivative": "u, v, du, dv",
    "surfaces.Cylinder.eval_point": "u, v",
    "surfaces.Cylinder.eval_points": "uvs",
    "surfaces.Cylinder.from_axis": "axis, radius",
    "surfaces.Cylinder.from_circle": "circle",
    "surfaces.Cylinder.from_frame": "frame, radius",
    "surfaces.Cylinder.intersect": "other, tol=None",
    "surfaces.Cylinder.intersect_cylinder": "other, tol=None",
    "surfaces.Cylinder.parameters_of": "point",
    "surfaces.Cylinder.project_point": "point, tol=None",
    "surfaces.Cylinder.project_points": "points, tol=None",
    "surfaces.Cylinder.radius": "",
    "surfaces.Cylinder.to_bspline_patch": "u_range, v_range",
    "surfaces.Cylinder.transformed": "transform",
    "surfaces.Cylinder.u_bounds": "",
    "surfaces.Cylinder.v_bounds": "",
    "surfaces.Plane": "point, normal",
    "surfaces.Plane.bounding_box": "",
    "surfaces.Plane.contains": "point, tol=None",
    "surfaces.Plane.eval_derivative": "u, v, du, dv",
    "surfaces.Plane.eval_point": "u, v",
    "surfaces.Plane.eval_points": "uvs",
    "surfaces.Plane.from_coefficients": "a, b, c, d",
    "surfaces.Plane.from_frame": "frame",
    "surfaces.Plane.from_three_points": "p1, p2, p3",
    "surfaces.Plane.intersect": "other, tol=None",
    "surfaces.Plane.intersect_cone": "cone, tol=None",
    "surfaces.Plane.intersect_cylinder": "cylinder, tol=None",
    "surfaces.Plane.intersect_plane": "other, tol=None",
    "surfaces.Plane.intersect_sphere": "sphere, tol=None",
    "surfaces.Plane.normal": "",
    "surfaces.Plane.parameters_of": "point",
    "surfaces.Plane.project_point": "point, tol=None",
    "surfaces.Plane.project_points": "points, tol=None",
    "surfaces.Plane.to_bspline_patch": "u_range, v_range",
    "surfaces.Plane.transformed": "transform",
    "surfaces.Plane.u_bounds": "",
    "surfaces.Plane.v_bounds": "",
    "surfaces.Sphere": "center, radius",
    "surfaces.Sphere.area": "",
    "surfaces.Sphere.bounding_box": "",
    "surfaces.Sphere.center": "",
    "surfaces.Sphere.contains": "point, tol=None",
    "surfaces.Sphere.eval_derivative": "u, v, du, dv",
    "surfaces.Sphere.eval_point": "u, v",
    "surfaces.Sphere.eval_points": "uvs",
    "surfaces.Sphere.from_frame": "frame, radius",
    "surfaces.Sphere.intersect": "other, tol=None",
    "surfaces.Sphere.intersect_cone": "cone, tol=None",
    "surfaces.Sphere.intersect_cylinder": "cylinder, tol=None",
    "surfaces.Sphere.intersect_sphere": "other, tol=None",
    "surfaces.Sphere.parameters_of": "point",
    "surfaces.Sphere.project_point": "point, tol=None",
    "surfaces.Sphere.project_points": "points, tol=None",
    "surfaces.Sphere.radius": "",
    "surfaces.Sphere.to_bspline": "",
    "surfaces.Sphere.to_bspline_patch": "u_range, v_range",
    "surfaces.Sphere.transformed": "transform",
    "surfaces.Sphere.u_bounds": "",
    "surfaces.Sphere.v_bounds": "",
    "surfaces.Sphere.volume": "",
    "surfaces.Torus": "center, normal, major_radius, minor_radius",
    "surfaces.Torus.bounding_box": "",
    "surfaces.Torus.contains": "point, tol=None",
    "surfaces.Torus.eval_derivative": "u, v, du, dv",
    "surfaces.Torus.eval_point": "u, v",
    "surfaces.Torus.eval_points": "uvs",
    "surfaces.Torus.from_frame": "frame, major_radius, minor_radius",
    "surfaces.Torus.intersect": "other, tol=None",
    "surfaces.Torus.intersect_cone": "cone, tol=None",
    "surfaces.Torus.intersect_cylinder": "cylinder, tol=None",
    "surfaces.Torus.intersect_plane": "plane, tol=None",
    "surfaces.Torus.intersect_sphere": "sphere, tol=None",
    "surfaces.Torus.intersect_torus": "other, tol=None",
    "surfaces.Torus.major_radius": "",
    "surfaces.Torus.minor_radius": "",
    "surfaces.Torus.parameters_of": "point",
    "surfaces.Torus.project_point": "point, tol=None",
    "surfaces.Torus.project_points": "points, tol=None",
    "surfaces.Torus.to_bspline": "",
    "surfaces.Torus.to_bspline_patch": "u_range, v_range",
    "surfaces.Torus.transformed": "transform",
    "surfaces.Torus.u_bounds": "",
    "surfaces.Torus.v_bounds": "",
}

DOCSTRINGS = [
    (("Frame3D",),
     "A right-handed orthonormal placement frame (origin + x/y/z directions)."),
    (("Transform",),
     "A rigid (or mirrored/scaled) affine transformation."),
    (("curve_curve_extrema",),
     "Closest-point enumeration between any two 3D curves.\n"
     "\n"
     "Every local minimum of the distance over the curves' parameter domains,\n"
     "including minima at the ends of bounded curves, comes as a\n"
     "`(first_param, second_param, distance)` tuple; the tuples are ordered by\n"
     "distance. Parallel lines, concentric circles and other continuous\n"
     "families of equal minima report the distance once, with a\n"
     "representative pair.\n"
     "\n"
     "Use the analytic methods when classification matters."),
    (("curves.BSplineCurve3D",),
     "A B-spline (optionally rational, optionally periodic) curve in 3D."),
    (("curves.BSplineCurve3D.approximate",),
     "Least-squares B-spline fit through `points` with `num_poles` poles.\n"
     "\n"
     "`parametrization` is `\"centripetal\"` (the default) or `\"chordal\"`."),
    (("curves.BSplineCurve3D.approximate_within",),
     "Least-squares B-spline fit through `points` with as few poles as\n"
     "keep every point within `max_deviation` of the curve at its\n"
     "parameter.\n"
     "\n"
     "`parametrization` is `\"centripetal\"` (the default) or `\"chordal\"`."),
    (("curves.BSplineCurve3D.bounding_box", "curves.Circle3D.bounding_box", "curves.Ellipse3D.bounding_box",
      "curves.Hyperbola3D.bounding_box", "curves.Line3D.bounding_box", "curves.Parabola3D.bounding_box",
      "curves.TrimmedCurve3D.bounding_box", "surfaces.BSplineSurface.bounding_box", "surfaces.Cone.bounding_box",
      "surfaces.Cylinder.bounding_box", "surfaces.Plane.bounding_box", "surfaces.Sphere.bounding_box",
      "surfaces.Torus.bounding_box"),
     "The axis-aligned box around the shape (`None` when unbounded)."),
    (("curves.BSplineCurve3D.bounds", "curves.TrimmedCurve2D.bounds", "curves.TrimmedCurve3D.bounds"),
     "The (first, last) parameter bounds."),
    (("curves.BSplineCurve3D.contains", "curves.Line3D.contains"),
     "Returns whether `point` lies on the curve within `tol`\n"
     "(`Tolerance.default()` when omitted)."),
    (("curves.BSplineCurve3D.degree",),
     "The polynomial degree."),
    (("curves.BSplineCurve3D.discretize",),
     "Discretize the curve into points joined by straight segments,\n"
     "each segment's chord deviation at most `max_chord_deviation` and,\n"
     "if given, its angle deviation at most `max_angle_deviation`\n"
     "(radians)."),
    (("curves.BSplineCurve3D.elevate_degree",),
     "The curve of degree raised by `amount` (same shape)."),
    (("curves.BSplineCurve3D.eval_derivative",),
     "Evaluate the derivative at `u`; orders 1 and 2 are supported."),
    (("curves.BSplineCurve3D.eval_point",),
     "Evaluate the point at parameter `u`."),
    (("curves.BSplineCurve3D.eval_points", "curves.TrimmedCurve2D.eval_points", "curves.TrimmedCurve3D.eval_points"),
     "Evaluate many parameters at once."),
    (("curves.BSplineCurve3D.extract",),
     "The piece over `[first, last]` as a clamped, non-periodic B-spline\n"
     "(the range may cross the seam of a periodic curve, up to one\n"
     "period)."),
    (("curves.BSplineCurve3D.extrema",),
     "The local minima of the distance from `point` to the curve (plus\n"
     "the interval ends of an open curve), as `(parameter, distance)`\n"
     "tuples ordered by ascending distance."),
    (("curves.BSplineCurve3D.insert_knot",),
     "The curve with the knot `u` inserted `times` times (same shape,\n"
     "more poles)."),
    (("curves.BSplineCurve3D.interpolate",),
     "Interpolate a clamped B-spline through `points`.\n"
     "\n"
     "`parametrization` is `\"centripetal\"` (the default, tamer at sharp\n"
     "turns) or `\"chordal\"`."),
    (("curves.BSplineCurve3D.is_periodic",),
     "Whether the curve is periodic."),
    (("curves.BSplineCurve3D.is_rational",),
     "Whether the curve carries rational weights."),
    (("curves.BSplineCurve3D.knots",),
     "The distinct knots."),
    (("curves.BSplineCurve3D.length",),
     "The arc length, integrating the speed to within `max_error`."),
    (("curves.BSplineCurve3D.multiplicities",),
     "The multiplicity of each knot."),
    (("curves.BSplineCurve3D.new_rational",),
     "Build a rational B-spline (NURBS) curve with a weight per pole."),
    (("curves.BSplineCurve3D.parametrize_on",),
     "Not available for B-spline curves in this release; always raises `ValueError`."),
    (("curves.BSplineCurve3D.poles",),
     "The control poles."),
    (("curves.BSplineCurve3D.project_point",),
     "Projects `point` onto the curve, returning `(parameter, distance)`."),
    (("curves.BSplineCurve3D.project_points",),
     "Projects each point in `points` onto the curve, returning a\n"
     "`(parameter, distance)` tuple per point."),
    (("curves.BSplineCurve3D.refine_knots",),
     "The curve with each of `knots` inserted once (same shape, more\n"
     "poles)."),
    (("curves.BSplineCurve3D.remove_knot",),
     "The curve with the knot `u` removed up to `times` times, and how\n"
     "many copies were removed: a removal is kept only while every\n"
     "point stays within `max_deviation` of this one."),
    (("curves.BSplineCurve3D.remove_knots",),
     "The curve with each of `knots` removed once, in order, and how\n"
     "many copies were removed in all."),
    (("curves.BSplineCurve3D.reversed",),
     "The curve with its parameter mirrored, keeping a periodic curve\n"
     "periodic."),
    (("curves.BSplineCurve3D.split_at", "surfaces.BSplineSurface.split_u_at"),
     "The two halves split at `u`, each a clamped, non-periodic B-spline."),
    (("curves.BSplineCurve3D.to_bezier_pieces",),
     "The polynomial piece of each knot span as a Bézier B-spline, in\n"
     "order."),
    (("curves.BSplineCurve3D.transformed",),
     "Image of this curve under `transform` (maps every control pole)."),
    (("curves.BSplineCurve3D.weights",),
     "The per-pole weights, or `None` when the curve is not rational."),
    (("curves.Circle2D",),
     "A circle in a surface's 2D (u, v) parameter space."),
    (("curves.Circle2D.discretize", "curves.Circle3D.discretize"),
     "Discretize the circle into points joined by straight segments,\n"
     "each segment's chord deviation at most `max_chord_deviation` and,\n"
     "if given, its angle deviation at most `max_angle_deviation`\n"
     "(radians)."),
    (("curves.Circle2D.intersect_circle",),
     "Intersects this circle with another 2D circle.\n"
     "\n"
     "Deprecated since 0.29.0: use `intersect`, which returns the same\n"
     "result."),
    (("curves.Circle3D",),
     "A circle in 3D, parametrized by the angle from its frame's x direction."),
    (("curves.Circle3D.bounds",),
     "The (first, last) parameter bounds (`[0, 2π)`)."),
    (("curves.Circle3D.eval_derivative", "curves.TrimmedCurve2D.eval_derivative"),
     "Evaluate the derivative of the given order (>= 1) at `u`."),
    (("curves.Circle3D.intersect_circle",),
     "Intersects this circle with another 3D circle.\n"
     "\n"
     "Deprecated since 0.29.0: use `intersect`, which returns the same\n"
     "result."),
    (("curves.Circle3D.intersect_cone",),
     "Intersects this circle with a cone.\n"
     "\n"
     "Deprecated since 0.29.0: use `intersect`, which returns the same\n"
     "result."),
    (("curves.Circle3D.intersect_cylinder",),
     "Intersects this circle with a cylinder.\n"
     "\n"
     "Deprecated since 0.29.0: use `intersect`, which returns the same\n"
     "result."),
    (("curves.Circle3D.intersect_ellipse",),
     "Intersects this circle with an ellipse.\n"
     "\n"
     "Deprecated since 0.29.0: use `intersect`, which returns the same\n"
     "result."),
    (("curves.Circle3D.intersect_hyperbola",),
     "Intersects this circle with a hyperbola.\n"
     "\n"
     "Deprecated since 0.29.0: use `intersect`, which returns the same\n"
     "result."),
    (("curves.Circle3D.intersect_parabola",),
     "Intersects this circle with a parabola.\n"
     "\n"
     "Deprecated since 0.29.0: use `intersect`, which returns the same\n"
     "result."),
    (("curves.Circle3D.intersect_plane",),
     "Intersects this circle with a plane.\n"
     "\n"
     "Deprecated since 0.29.0: use `intersect`, which returns the same\n"
     "result."),
    (("curves.Circle3D.intersect_sphere",),
     "Intersects this circle with a sphere.\n"
     "\n"
     "Deprecated since 0.29.0: use `intersect`, which returns the same\n"
     "result."),
    (("curves.Circle3D.parameter_of",),
     "Recover the parameter in [0, 2*pi) of a point lying on the circle."),
    (("curves.Circle3D.parametrize_on",),
     "Compute this circle's 2D representation in a surface's (u, v) space.\n"
     "\n"
     "Raises `ValueError` if no closed-form representation exists for the\n"
     "pair, or if the circle does not lie on the surface within `tol`\n"
     "(`Tolerance.default()` when omitted)."),
    (("curves.Circle3D.to_bspline",),
     "The circle as an exact periodic rational quadratic B-spline over\n"
     "`[0, 2π]`."),
    (("curves.Ellipse3D",),
     "An ellipse in 3D."),
    (("curves.Ellipse3D.discretize",),
     "Discretize the ellipse into points joined by straight segments,\n"
     "each segment's chord deviation at most `max_chord_deviation` and,\n"
     "if given, its angle deviation at most `max_angle_deviation`\n"
     "(radians)."),
    (("curves.Ellipse3D.extrema",),
     "All stationary points of the distance from `point` to the ellipse,\n"
     "as `(parameter, distance)` tuples ordered by ascending distance."),
    (("curves.Ellipse3D.from_center_and_points",),
     "Build an ellipse from its center, the major-axis end point and a\n"
     "second point on the curve."),
    (("curves.Ellipse3D.intersect_cone",),
     "Intersects this ellipse with a cone.\n"
     "\n"
     "Deprecated since 0.29.0: use `intersect`, which returns the same\n"
     "result."),
    (("curves.Ellipse3D.intersect_cylinder",),
     "Intersects this ellipse with a cylinder.\n"
     "\n"
     "Deprecated since 0.29.0: use `intersect`, which returns the same\n"
     "result."),
    (("curves.Ellipse3D.intersect_ellipse",),
     "Intersects this ellipse with another 3D ellipse.\n"
     "\n"
     "Deprecated since 0.29.0: use `intersect`, which returns the same\n"
     "result."),
    (("curves.Ellipse3D.intersect_plane",),
     "Intersects this ellipse with a plane.\n"
     "\n"
     "Deprecated since 0.29.0: use `intersect`, which returns the same\n"
     "result."),
    (("curves.Ellipse3D.intersect_sphere",),
     "Intersects this ellipse with a sphere.\n"
     "\n"
     "Deprecated since 0.29.0: use `intersect`, which returns the same\n"
     "result."),
    (("curves.Ellipse3D.parametrize_on",),
     "Not available for ellipses in this release; always raises `ValueError`."),
    (("curves.Ellipse3D.project_point",),
     "Projects `point` onto the ellipse, returning `(parameter, distance)`."),
    (("curves.Ellipse3D.project_points",),
     "Projects each point in `points` onto the ellipse, returning a\n"
     "`(parameter, distance)` tuple per point."),
    (("curves.Ellipse3D.to_bspline",),
     "The ellipse as an exact periodic rational quadratic B-spline over\n"
     "`[0, 2π]`."),
    (("curves.Ellipse3D.transformed",),
     "Image of this ellipse under `transform` (raises ValueError for a\n"
     "collapsing transform)."),
    (("curves.Hyperbola3D",),
     "One branch of a hyperbola in 3D."),
    (("curves.Hyperbola3D.extrema",),
     "All stationary points of the distance from `point` to the hyperbola,\n"
     "as `(parameter, distance)` tuples ordered by ascending distance."),
    (("curves.Hyperbola3D.intersect_cone",),
     "Intersects this hyperbola with a cone.\n"
     "\n"
     "Deprecated since 0.29.0: use `intersect`, which returns the same\n"
     "result."),
    (("curves.Hyperbola3D.intersect_cylinder",),
     "Intersects this hyperbola with a cylinder.\n"
     "\n"
     "Deprecated since 0.29.0: use `intersect`, which returns the same\n"
     "result."),
    (("curves.Hyperbola3D.intersect_plane",),
     "Intersects this hyperbola with a plane.\n"
     "\n"
     "Deprecated since 0.29.0: use `intersect`, which returns the same\n"
     "result."),
    (("curves.Hyperbola3D.intersect_sphere",),
     "Intersects this hyperbola with a sphere.\n"
     "\n"
     "Deprecated since 0.29.0: use `intersect`, which returns the same\n"
     "result."),
    (("curves.Hyperbola3D.major_radius",),
     "The semi-major (transverse) radius."),
    (("curves.Hyperbola3D.parametrize_on",),
     "Not available for hyperbolas in this release; always raises `ValueError`."),
    (("curves.Hyperbola3D.project_point",),
     "Projects `point` onto the hyperbola, returning `(parameter, distance)`."),
    (("curves.Hyperbola3D.project_points",),
     "Projects each point in `points` onto the hyperbola, returning a\n"
     "`(parameter, distance)` tuple per point."),
    (("curves.Line2D",),
     "A straight line in a surface's 2D (u, v) parameter space."),
    (("curves.Line2D.intersect_circle",),
     "Intersects this line with a 2D circle.\n"
     "\n"
     "Deprecated since 0.29.0: use `intersect`, which returns the same\n"
     "result."),
    (("curves.Line2D.intersect_line",),
     "Intersects this line with another 2D line.\n"
     "\n"
     "Deprecated since 0.29.0: use `intersect`, which returns the same\n"
     "result."),
    (("curves.Line3D",),
     "An infinite straight line in 3D, parametrized by arc length from its origin."),
    (("curves.Line3D.bounds", "curves.Parabola3D.bounds"),
     "The (first, last) parameter bounds (unbounded here)."),
    (("curves.Line3D.intersect_circle",),
     "Intersects this line with a 3D circle.\n"
     "\n"
     "Deprecated since 0.29.0: use `intersect`, which returns the same\n"
     "result."),
    (("curves.Line3D.intersect_cone",),
     "Intersects this line with a cone.\n"
     "\n"
     "Deprecated since 0.29.0: use `intersect`, which returns the same\n"
     "result."),
    (("curves.Line3D.intersect_cylinder",),
     "Intersects this line with a cylinder.\n"
     "\n"
     "Deprecated since 0.29.0: use `intersect`, which returns the same\n"
     "result."),
    (("curves.Line3D.intersect_ellipse",),
     "Intersects this line with an ellipse.\n"
     "\n"
     "Deprecated since 0.29.0: use `intersect`, which returns the same\n"
     "result."),
    (("curves.Line3D.intersect_hyperbola",),
     "Intersects this line with a hyperbola.\n"
     "\n"
     "Deprecated since 0.29.0: use `intersect`, which returns the same\n"
     "result."),
    (("curves.Line3D.intersect_line",),
     "Intersects this line with another 3D line.\n"
     "\n"
     "Deprecated since 0.29.0: use `intersect`, which returns the same\n"
     "result."),
    (("curves.Line3D.intersect_parabola",),
     "Intersects this line with a parabola.\n"
     "\n"
     "Deprecated since 0.29.0: use `intersect`, which returns the same\n"
     "result."),
    (("curves.Line3D.intersect_plane",),
     "Intersects this line with a plane.\n"
     "\n"
     "Deprecated since 0.29.0: use `intersect`, which returns the same\n"
     "result."),
    (("curves.Line3D.intersect_sphere",),
     "Intersects this line with a sphere.\n"
     "\n"
     "Deprecated since 0.29.0: use `intersect`, which returns the same\n"
     "result."),
    (("curves.Line3D.intersect_torus",),
     "Intersects this line with a torus.\n"
     "\n"
     "Deprecated since 0.29.0: use `intersect`, which returns the same\n"
     "result."),
    (("curves.Line3D.parametrize_on",),
     "Compute this line's 2D representation in a surface's (u, v) space.\n"
     "\n"
     "Raises `ValueError` if no closed-form representation exists for the\n"
     "pair, or if the line does not lie on the surface within `tol`\n"
     "(`Tolerance.default()` when omitted)."),
    (("curves.Parabola3D",),
     "A parabola in 3D, parametrized so the apex is at parameter 0."),
    (("curves.Parabola3D.extrema",),
     "All stationary points of the distance from `point` to the parabola,\n"
     "as `(parameter, distance)` tuples ordered by ascending distance."),
    (("curves.Parabola3D.intersect_cone",),
     "Intersects this parabola with a cone.\n"
     "\n"
     "Deprecated since 0.29.0: use `intersect`, which returns the same\n"
     "result."),
    (("curves.Parabola3D.intersect_cylinder",),
     "Intersects this parabola with a cylinder.\n"
     "\n"
     "Deprecated since 0.29.0: use `intersect`, which returns the same\n"
     "result."),
    (("curves.Parabola3D.intersect_plane",),
     "Intersects this parabola with a plane.\n"
     "\n"
     "Deprecated since 0.29.0: use `intersect`, which returns the same\n"
     "result."),
    (("curves.Parabola3D.intersect_sphere",),
     "Intersects this parabola with a sphere.\n"
     "\n"
     "Deprecated since 0.29.0: use `intersect`, which returns the same\n"
     "result."),
    (("curves.Parabola3D.parameter_of",),
     "Recover the parameter of a point lying on the parabola."),
    (("curves.Parabola3D.parametrize_on",),
     "Not available for parabolas in this release; always raises `ValueError`."),
    (("curves.Parabola3D.project_point",),
     "Projects `point` onto the parabola, returning `(parameter, distance)`."),
    (("curves.Parabola3D.project_points",),
     "Projects each point in `points` onto the parabola, returning a\n"
     "`(parameter, distance)` tuple per point."),
    (("curves.TrimmedCurve2D",),
     "A 2D curve restricted to the parameter range `[first, last]` of a\n"
     "basis curve: a line segment or a circular arc, typically a trimmed\n"
     "pcurve in a surface's (u, v) parameter space. Mirrors `TrimmedCurve3D`."),
    (("curves.TrimmedCurve2D.basis", "curves.TrimmedCurve3D.basis"),
     "The basis curve."),
    (("curves.TrimmedCurve2D.contains", "curves.TrimmedCurve3D.contains"),
     "Returns whether `point` lies on the trimmed curve within `tol`\n"
     "(`Tolerance.default()` when omitted)."),
    (("curves.TrimmedCurve2D.discretize", "curves.TrimmedCurve3D.discretize"),
     "Discretize the trimmed curve into points joined by straight segments,\n"
     "each segment's chord deviation at most `max_chord_deviation` and,\n"
     "if given, its angle deviation at most `max_angle_deviation`\n"
     "(radians)."),
    (("curves.TrimmedCurve2D.end_point", "curves.TrimmedCurve3D.end_point"),
     "The point at the end of the range."),
    (("curves.TrimmedCurve2D.eval_point", "curves.TrimmedCurve3D.eval_point"),
     "Evaluate the basis point at parameter `u` (not checked against the\n"
     "range)."),
    (("curves.TrimmedCurve2D.extrema", "curves.TrimmedCurve3D.extrema"),
     "The basis's distance extrema from `point` inside the range, plus\n"
     "the two ends, as `(parameter, distance)` tuples ordered by\n"
     "ascending distance."),
    (("curves.TrimmedCurve2D.first", "curves.TrimmedCurve3D.first"),
     "The start of the parameter range."),
    (("curves.TrimmedCurve2D.last", "curves.TrimmedCurve3D.last"),
     "The end of the parameter range."),
    (("curves.TrimmedCurve2D.project_point", "curves.TrimmedCurve3D.project_point"),
     "Projects `point` onto the trimmed curve, returning\n"
     "`(parameter, distance)`: the closest basis extremum inside the\n"
     "range, or the nearer end."),
    (("curves.TrimmedCurve2D.project_points", "curves.TrimmedCurve3D.project_points"),
     "Projects each point in `points` onto the trimmed curve, returning a\n"
     "`(parameter, distance)` tuple per point."),
    (("curves.TrimmedCurve2D.segment", "curves.TrimmedCurve3D.segment"),
     "The segment from `start` to `end`, parametrised by arc length from\n"
     "`start` over `[0, |end - start|]`."),
    (("curves.TrimmedCurve2D.start_point", "curves.TrimmedCurve3D.start_point"),
     "The point at the start of the range."),
    (("curves.TrimmedCurve3D",),
     "A 3D curve restricted to the parameter range `[first, last]` of a\n"
     "basis curve (a line, circle, ellipse, parabola, hyperbola or B-spline).\n"
     "Geometry only, with no vertices or orientation.\n"
     "\n"
     "The basis keeps its parametrisation and `bounds()` is\n"
     "`(first, last)`. On a periodic basis (circle, ellipse, periodic\n"
     "B-spline) the range may cross the seam, up to one period.\n"
     "Passing it to `curve_curve_extrema`, `intersect_curve_curve`,\n"
     "`intersect_curve_surface` or `parametrize_numeric` searches only\n"
     "the range."),
    (("curves.TrimmedCurve3D.eval_derivative",),
     "Evaluate the derivative of the given order (>= 1) at `u`, within\n"
     "the orders the basis supports."),
    (("curves.TrimmedCurve3D.to_bspline",),
     "The trimmed piece as an exact B-spline over the same range: a\n"
     "clamped B-spline for an elementary basis, the extracted piece for a\n"
     "B-spline basis (raises `ValueError` when the poles would overflow\n"
     "`f64`)."),
    (("intersect_curve_curve",),
     "Generic 3D curve-curve intersection: extrema within tolerance.\n"
     "\n"
     "Returns `(first_param, Point3D, second_param)` tuples ordered by\n"
     "first-curve parameter."),
    (("intersect_curve_surface",),
     "Generic curve-surface intersection for any curve and surface.\n"
     "\n"
     "Samples the curve, projects the samples onto the surface for seeds and\n"
     "refines them with Newton on `C(t) - S(u, v) = 0`. Returns one\n"
     "`(curve_param, (u, v), Point3D)` tuple per transversal hit, ordered by\n"
     "curve parameter. Overlapping pairs yield dense hit sets; the analytic\n"
     "`intersect_*` methods serve when classification matters."),
    (("intersect_marching",),
     "Marching surface-surface intersection of any two surfaces.\n"
     "\n"
     "Traces the meeting curves numerically and fits B-spline approximants.\n"
     "Returns one `BSplineCurve3D` per traced loop or arc, empty when the\n"
     "surfaces miss."),
    (("parametrize_numeric",),
     "Numeric curve-on-surface parametrization for pairs without closed form.\n"
     "\n"
     "Samples the curve uniformly (`n` points, at least two), inverts each\n"
     "sample onto the surface and returns the `(u, v)` tuples in order of\n"
     "curve parameter. Evaluating the surface at them recovers the samples\n"
     "where the curve lies on the surface."),
    (("surfaces.BSplineSurface",),
     "A tensor-product B-spline (optionally rational, optionally periodic) surface."),
    (("surfaces.BSplineSurface.approximate",),
     "Least-squares B-spline fit through the grid `points[i][j]`.\n"
     "\n"
     "`parametrization` is `\"centripetal\"` (the default) or `\"chordal\"`."),
    (("surfaces.BSplineSurface.approximate_within",),
     "Least-squares B-spline fit through the grid `points[i][j]` with as\n"
     "few poles as keep every point within `max_deviation` of the\n"
     "surface.\n"
     "\n"
     "`parametrization` is `\"centripetal\"` (the default) or `\"chordal\"`."),
    (("surfaces.BSplineSurface.contains", "surfaces.Cone.contains", "surfaces.Cylinder.contains",
      "surfaces.Plane.contains", "surfaces.Sphere.contains", "surfaces.Torus.contains"),
     "Returns whether `point` lies on the surface within `tol`\n"
     "(`Tolerance.default()` when omitted)."),
    (("surfaces.BSplineSurface.elevate_u_degree",),
     "The surface of `u` degree raised by `amount` (same shape)."),
    (("surfaces.BSplineSurface.elevate_v_degree",),
     "The surface of `v` degree raised by `amount` (same shape)."),
    (("surfaces.BSplineSurface.eval_derivative", "surfaces.Cone.eval_derivative",
      "surfaces.Cylinder.eval_derivative", "surfaces.Plane.eval_derivative", "surfaces.Sphere.eval_derivative",
      "surfaces.Torus.eval_derivative"),
     "Evaluate the partial derivative of order (du, dv), with 1 <= du+dv <= 2."),
    (("surfaces.BSplineSurface.eval_point", "surfaces.Cone.eval_point", "surfaces.Cylinder.eval_point",
      "surfaces.Plane.eval_point", "surfaces.Sphere.eval_point", "surfaces.Torus.eval_point"),
     "Evaluate the point at surface parameters (u, v)."),
    (("surfaces.BSplineSurface.eval_points", "surfaces.Cone.eval_points", "surfaces.Cylinder.eval_points",
      "surfaces.Plane.eval_points", "surfaces.Sphere.eval_points", "surfaces.Torus.eval_points"),
     "Evaluate many (u, v) pairs at once."),
    (("surfaces.BSplineSurface.extract",),
     "The piece over `u_range × v_range` as a clamped, non-periodic\n"
     "B-spline (a range may cross the seam of a periodic direction, up\n"
     "to one period)."),
    (("surfaces.BSplineSurface.extract_u",),
     "The piece over `[first, last]` in `u`, the `v` direction\n"
     "unchanged."),
    (("surfaces.BSplineSurface.extract_v",),
     "The piece over `[first, last]` in `v`, the `u` direction\n"
     "unchanged."),
    (("surfaces.BSplineSurface.extrema",),
     "The local minima of the distance from `point` to the surface,\n"
     "as `(u, v, distance)` tuples ordered by ascending distance."),
    (("surfaces.BSplineSurface.insert_u_knot",),
     "The surface with the knot `u` inserted `times` times in the `u`\n"
     "direction (same shape, more poles)."),
    (("surfaces.BSplineSurface.insert_v_knot",),
     "The surface with the knot `v` inserted `times` times in the `v`\n"
     "direction (same shape, more poles)."),
    (("surfaces.BSplineSurface.new_rational",),
     "Build a rational B-spline (NURBS) surface with a weight per pole."),
    (("surfaces.BSplineSurface.poles",),
     "The control poles as `poles[i_u][i_v]`."),
    (("surfaces.BSplineSurface.project_point", "surfaces.Cone.project_point", "surfaces.Cylinder.project_point",
      "surfaces.Plane.project_point", "surfaces.Sphere.project_point", "surfaces.Torus.project_point"),
     "Projects `point` onto the surface, returning `(u, v, distance)`."),
    (("surfaces.BSplineSurface.project_points", "surfaces.Cone.project_points", "surfaces.Cylinder.project_points",
      "surfaces.Plane.project_points", "surfaces.Sphere.project_points", "surfaces.Torus.project_points"),
     "Projects each point in `points` onto the surface, returning a\n"
     "`(u, v, distance)` tuple per point."),
    (("surfaces.BSplineSurface.refine_u_knots",),
     "The surface with each of `knots` inserted once in the `u`\n"
     "direction (same shape, more poles)."),
    (("surfaces.BSplineSurface.refine_v_knots",),
     "The surface with each of `knots` inserted once in the `v`\n"
     "direction (same shape, more poles)."),
    (("surfaces.BSplineSurface.remove_u_knot",),
     "The surface with the knot `u` removed up to `times` times in the `u`\n"
     "direction, and how many copies were removed: a removal is kept\n"
     "only while every point stays within `max_deviation` of this one."),
    (("surfaces.BSplineSurface.remove_u_knots",),
     "The surface with each of `knots` removed once in the `u`\n"
     "direction, and how many copies were removed in all."),
    (("surfaces.BSplineSurface.remove_v_knot",),
     "The surface with the knot `v` removed up to `times` times in the `v`\n"
     "direction, and how many copies were removed: a removal is kept\n"
     "only while every point stays within `max_deviation` of this one."),
    (("surfaces.BSplineSurface.remove_v_knots",),
     "The surface with each of `knots` removed once in the `v`\n"
     "direction, and how many copies were removed in all."),
    (("surfaces.BSplineSurface.reversed_u",),
     "The surface with the `u` parameter mirrored, keeping a periodic\n"
     "`u` direction periodic."),
    (("surfaces.BSplineSurface.reversed_v",),
     "The surface with the `v` parameter mirrored, keeping a periodic\n"
     "`v` direction periodic."),
    (("surfaces.BSplineSurface.split_v_at",),
     "The two halves split at `v`, each a clamped, non-periodic B-spline."),
    (("surfaces.BSplineSurface.to_bezier_patches",),
     "The polynomial patch of each pair of knot spans as a Bézier\n"
     "B-spline surface: `patches[i][j]` covers the `i`-th `u` span and\n"
     "the `j`-th `v` span."),
    (("surfaces.BSplineSurface.transformed",),
     "Image of this surface under `transform` (maps every control pole)."),
    (("surfaces.BSplineSurface.u_bounds",),
     "The (first, last) `u` parameter bounds."),
    (("surfaces.BSplineSurface.v_bounds", "surfaces.Sphere.v_bounds"),
     "The (first, last) `v` parameter bounds."),
    (("surfaces.Cone",),
     "An infinite cone; u is the angle around the axis, v the distance along a\n"
     "generator from the reference circle."),
    (("surfaces.Cone.apex",),
     "The cone apex."),
    (("surfaces.Cone.from_frame",),
     "Build a cone from a placement frame, half-angle and reference radius."),
    (("surfaces.Cone.from_two_points_and_radii",),
     "Build a cone through two circular sections given by axis points and radii."),
    (("surfaces.Cone.intersect_cone",),
     "Intersects this cone with another cone.\n"
     "\n"
     "Deprecated since 0.29.0: use `intersect`, which returns the same\n"
     "result."),
    (("surfaces.Cone.intersect_cylinder",),
     "Intersects this cone with a cylinder.\n"
     "\n"
     "Deprecated since 0.29.0: use `intersect`, which returns the same\n"
     "result."),
    (("surfaces.Cone.parameters_of",),
     "Recover the (u, v) parameters of a point lying on the cone."),
    (("surfaces.Cone.ref_radius",),
     "The radius of the reference section at v = 0."),
    (("surfaces.Cone.semi_angle",),
     "The half-angle in radians."),
    (("surfaces.Cone.to_bspline_patch", "surfaces.Cylinder.to_bspline_patch", "surfaces.Sphere.to_bspline_patch",
      "surfaces.Torus.to_bspline_patch"),
     "The patch `u_range × v_range` as an exact rational B-spline\n"
     "surface (raises `ValueError` for a bad range)."),
    (("surfaces.Cone.transformed",),
     "Image of this cone under `transform` (raises ValueError for a\n"
     "collapsing transform)."),
    (("surfaces.Cone.u_bounds", "surfaces.Cylinder.u_bounds", "surfaces.Sphere.u_bounds", "surfaces.Torus.u_bounds"),
     "The (first, last) `u` parameter bounds (a whole turn)."),
    (("surfaces.Cone.v_bounds", "surfaces.Cylinder.v_bounds", "surfaces.Plane.v_bounds"),
     "The (first, last) `v` parameter bounds (unbounded here)."),
    (("surfaces.Cylinder",),
     "An infinite circular cylinder; u is the angle around the axis, v the\n"
     "height along it."),
    (("surfaces.Cylinder.from_axis",),
     "Build a cylinder from an axis and a radius."),
    (("surfaces.Cylinder.from_circle",),
     "Build the cylinder containing a circle (axis through the circle\n"
     "center, along its normal)."),
    (("surfaces.Cylinder.from_frame",),
     "Build a cylinder from a placement frame (axis = frame z direction)."),
    (("surfaces.Cylinder.intersect_cylinder",),
     "Intersects this cylinder with another cylinder.\n"
     "\n"
     "Deprecated since 0.29.0: use `intersect`, which returns the same\n"
     "result."),
    (("surfaces.Cylinder.parameters_of",),
     "Recover the (u, v) parameters of a point lying on the cylinder."),
    (("surfaces.Cylinder.radius",),
     "The cylinder radius."),
    (("surfaces.Cylinder.transformed",),
     "Image of this cylinder under `transform` (raises ValueError for a\n"
     "collapsing transform)."),
    (("surfaces.Plane",),
     "An infinite plane, parametrized by in-plane coordinates (u, v)."),
    (("surfaces.Plane.from_coefficients",),
     "Build a plane from the equation `a*x + b*y + c*z + d = 0`."),
    (("surfaces.Plane.from_frame",),
     "Build a plane from a placement frame (normal = frame z direction)."),
    (("surfaces.Plane.from_three_points",),
     "Build a plane through three non-collinear points."),
    (("surfaces.Plane.intersect_cone",),
     "Intersects this plane with a cone (both nappes).\n"
     "\n"
     "Deprecated since 0.29.0: use `intersect`, which returns the same\n"
     "result."),
    (("surfaces.Plane.intersect_cylinder",),
     "Intersects this plane with a cylinder.\n"
     "\n"
     "Deprecated since 0.29.0: use `intersect`, which returns the same\n"
     "result."),
    (("surfaces.Plane.intersect_plane",),
     "Intersects this plane with another plane.\n"
     "\n"
     "Deprecated since 0.29.0: use `intersect`, which returns the same\n"
     "result."),
    (("surfaces.Plane.intersect_sphere",),
     "Intersects this plane with a sphere.\n"
     "\n"
     "Deprecated since 0.29.0: use `intersect`, which returns the same\n"
     "result."),
    (("surfaces.Plane.normal",),
     "The unit normal of the plane."),
    (("surfaces.Plane.parameters_of",),
     "Recover the (u, v) parameters of a point lying on the plane."),
    (("surfaces.Plane.to_bspline_patch",),
     "The patch `u_range × v_range` as an exact bilinear B-spline\n"
     "surface (raises `ValueError` for a bad range)."),
    (("surfaces.Plane.transformed",),
     "Image of this plane under `transform` (raises ValueError for a\n"
     "collapsing transform)."),
    (("surfaces.Plane.u_bounds",),
     "The (first, last) `u` parameter bounds (unbounded here)."),
    (("surfaces.Sphere",),
     "A sphere; u is the longitude in [0, 2*pi), v the latitude in [-pi/2, pi/2]."),
    (("surfaces.Sphere.area",),
     "The surface area (`4*PI*radius^2`)."),
    (("surfaces.Sphere.center",),
     "The sphere center."),
    (("surfaces.Sphere.from_frame",),
     "Build a sphere from a placement frame and radius."),
    (("surfaces.Sphere.intersect_cone",),
     "Intersects this sphere with a cone.\n"
     "\n"
     "Deprecated since 0.29.0: use `intersect`, which returns the same\n"
     "result."),
    (("surfaces.Sphere.intersect_cylinder",),
     "Intersects this sphere with a cylinder.\n"
     "\n"
     "Deprecated since 0.29.0: use `intersect`, which returns the same\n"
     "result."),
    (("surfaces.Sphere.intersect_sphere",),
     "Intersects this sphere with another sphere.\n"
     "\n"
     "Deprecated since 0.29.0: use `intersect`, which returns the same\n"
     "result."),
    (("surfaces.Sphere.parameters_of",),
     "Recover the (u, v) parameters of a point lying on the sphere."),
    (("surfaces.Sphere.radius",),
     "The sphere radius."),
    (("surfaces.Sphere.to_bspline",),
     "The whole sphere as an exact rational B-spline surface."),
    (("surfaces.Sphere.transformed",),
     "Image of this sphere under `transform` (raises ValueError for a\n"
     "collapsing transform)."),
    (("surfaces.Sphere.volume",),
     "The enclosed volume (`4/3*PI*radius^3`)."),
    (("surfaces.Torus",),
     "A torus; u is the angle around the main axis, v the angle around the tube."),
    (("surfaces.Torus.from_frame",),
     "Build a torus from a placement frame and the two radii."),
    (("surfaces.Torus.intersect_cone",),
     "Intersects this torus with a cone (both nappes).\n"
     "\n"
     "Deprecated since 0.29.0: use `intersect`, which returns the same\n"
     "result."),
    (("surfaces.Torus.intersect_cylinder",),
     "Intersects this torus with a cylinder.\n"
     "\n"
     "Deprecated since 0.29.0: use `intersect`, which returns the same\n"
     "result."),
    (("surfaces.Torus.intersect_plane",),
     "Intersects this torus with a plane.\n"
     "\n"
     "Deprecated since 0.29.0: use `intersect`, which returns the same\n"
     "result."),
    (("surfaces.Torus.intersect_sphere",),
     "Intersects this torus with a sphere.\n"
     "\n"
     "Deprecated since 0.29.0: use `intersect`, which returns the same\n"
     "result."),
    (("surfaces.Torus.intersect_torus",),
     "Intersects this torus with another torus.\n"
     "\n"
     "Deprecated since 0.29.0: use `intersect`, which returns the same\n"
     "result."),
    (("surfaces.Torus.major_radius",),
     "The distance from the center to the tube center line."),
    (("surfaces.Torus.minor_radius",),
     "The tube radius."),
    (("surfaces.Torus.parameters_of",),
     "Recover the (u, v) parameters of a point lying on the torus."),
    (("surfaces.Torus.to_bspline",),
     "The whole torus as an exact rational B-spline surface."),
    (("surfaces.Torus.transformed",),
     "Image of this torus under `transform` (raises ValueError for a\n"
     "collapsing transform)."),
    (("surfaces.Torus.v_bounds",),
     "The (first, last) `v` parameter bounds (a whole turn)."),
]


# ---- `intersect`: an opening, a bullet per accepted type, a closing ----------------

CLOSING_SAME = (
    "The payload is the same whichever shape is the receiver, so parameters\n"
    "keep their roles: in `circle.intersect(line)` each `t` is still a line\n"
    "parameter. Raises `TypeError` for any other type."
)
CLOSING_CONIC = (
    "Apart from conic pairs, the payload is the same whichever shape is the\n"
    "receiver, so parameters keep their roles: in `circle.intersect(line)`\n"
    "each `t` is still a line parameter. Raises `TypeError` for any other\n"
    "type."
)


def opening(noun):
    return (f"Intersects this {noun} with another shape, using the exact solver\n"
            "for the type of `other`. Returns a `(kind, payload)` tuple:\n\n")


CONIC_BULLETS = (
    "- `Plane`, `Cylinder`, `Cone`, `Sphere`: Returns\n"
    "  `(\"hits\", [(t, Point3D, multiplicity)])`, `(\"coincident\", None)` or\n"
    "  `(\"empty\", None)`.\n"
    "- `Line3D`: Returns\n"
    "  `(\"points\", ((t1, Point3D, u1), (t2, Point3D, u2)))`,\n"
    "  `(\"tangent\", (t, Point3D, u))` or `(\"empty\", None)`.\n"
    "- `Circle3D`, `Ellipse3D`, `Parabola3D`, `Hyperbola3D`: Returns\n"
    "  `(\"hits\", [(s, Point3D, t, multiplicity)])`, `(\"coincident\", None)` or\n"
    "  `(\"empty\", None)`, with `s` on this {noun} and `t` on `other`\n"
    "  (multiplicity \u2265 2 marks tangency). A hyperbola is one branch.\n"
)

CURVE_INTERSECT = {
    "curves.Line3D.intersect": opening("line")
    + "- `Plane`: Returns `(\"point\", (t, Point3D))`, `(\"parallel\", None)` or\n"
    "  `(\"coincident\", None)`.\n"
    "- `Cylinder`: Returns `(\"two_points\", ((t1, Point3D), (t2, Point3D)))`,\n"
    "  `(\"one_point\", (t, Point3D))`, `(\"tangent\", (t, Point3D))`,\n"
    "  `(\"empty\", None)` or `(\"coincident\", None)` when the line is a\n"
    "  generator.\n"
    "- `Cone`: Returns `(\"two_points\", ((t1, Point3D), (t2, Point3D)))`,\n"
    "  `(\"one_point\", (t, Point3D))`, `(\"tangent\", (t, Point3D))`,\n"
    "  `(\"empty\", None)` or `(\"coincident\", None)` when the line is a\n"
    "  generator. Roots behind the apex are filtered, so a single surviving\n"
    "  hit reports `(\"one_point\", (t, Point3D))`.\n"
    "- `Sphere`: Returns `(\"two_points\", ((t1, Point3D), (t2, Point3D)))`,\n"
    "  `(\"one_point\", (t, Point3D))`, `(\"tangent\", (t, Point3D))`,\n"
    "  `(\"empty\", None)` or `(\"coincident\", None)` (the latter never triggers\n"
    "  for spheres, which contain no line).\n"
    "- `Torus`: Returns `(\"hits\", [(t, Point3D, (u, v), multiplicity)])` (up\n"
    "  to four hits ordered by line parameter) or `(\"empty\", None)`.\n"
    "- `Line3D`: Returns `(\"point\", (s, Point3D, t))`,\n"
    "  `(\"parallel\", distance)`, `(\"coincident\", None)` or\n"
    "  `(\"skew\", (s, t, distance))`.\n"
    "- `Circle3D`: Returns `(\"points\", ((t1, Point3D), (t2, Point3D)))`,\n"
    "  `(\"tangent\", (t, Point3D))` or `(\"empty\", None)`.\n"
    "- `Ellipse3D`, `Parabola3D`, `Hyperbola3D`: Returns\n"
    "  `(\"points\", ((t1, Point3D, u1), (t2, Point3D, u2)))`,\n"
    "  `(\"tangent\", (t, Point3D, u))` or `(\"empty\", None)`.\n\n" + CLOSING_SAME,
    "curves.Circle3D.intersect": opening("circle")
    + "- `Plane`, `Cylinder`, `Cone`, `Sphere`: Returns `(\"circle\", Circle3D)`,\n"
    "  `(\"hits\", [(t, Point3D, multiplicity)])` or `(\"empty\", None)`.\n"
    "- `Line3D`: Returns `(\"points\", ((t1, Point3D), (t2, Point3D)))`,\n"
    "  `(\"tangent\", (t, Point3D))` or `(\"empty\", None)`.\n"
    "- `Circle3D`: Only coplanar pairs admit a closed form. Returns\n"
    "  `(\"points\", (Point3D, Point3D))`, `(\"tangent\", Point3D)`,\n"
    "  `(\"empty\", None)`, `(\"coincident\", None)` or\n"
    "  `(\"not_analytic\", None)`.\n"
    "- `Ellipse3D`, `Parabola3D`, `Hyperbola3D`: Returns\n"
    "  `(\"hits\", [(s, Point3D, t, multiplicity)])`, `(\"coincident\", None)`\n"
    "  or `(\"empty\", None)`, with `s` on this circle and `t` on `other`\n"
    "  (multiplicity \u2265 2 marks tangency). A hyperbola is one branch.\n\n" + CLOSING_CONIC,
    "curves.Ellipse3D.intersect": opening("ellipse") + CONIC_BULLETS.format(noun="ellipse") + "\n" + CLOSING_CONIC,
    "curves.Parabola3D.intersect": opening("parabola") + CONIC_BULLETS.format(noun="parabola") + "\n" + CLOSING_CONIC,
    "curves.Hyperbola3D.intersect": (
        opening("hyperbola") + CONIC_BULLETS.format(noun="hyperbola") + "\n" + CLOSING_CONIC),
    "curves.Line2D.intersect": opening("line")
    + "- `Line2D`: Returns `(\"point\", (s, Point2D, t))`, `(\"parallel\", None)`\n"
    "  or `(\"coincident\", None)`.\n"
    "- `Circle2D`: Returns `(\"points\", ((t1, Point2D), (t2, Point2D)))`,\n"
    "  `(\"tangent\", (t, Point2D))` or `(\"empty\", None)`.\n\n" + CLOSING_SAME,
    "curves.Circle2D.intersect": opening("circle")
    + "- `Line2D`: Returns `(\"points\", ((t1, Point2D), (t2, Point2D)))`,\n"
    "  `(\"tangent\", (t, Point2D))` or `(\"empty\", None)`.\n"
    "- `Circle2D`: Returns `(\"points\", (Point2D, Point2D))`,\n"
    "  `(\"tangent\", Point2D)`, `(\"empty\", None)` or `(\"coincident\", None)`.\n\n" + CLOSING_SAME,
}

CURVE_BULLETS = (
    "- `Circle3D`: Returns `(\"circle\", Circle3D)`,\n"
    "  `(\"hits\", [(t, Point3D, multiplicity)])` or `(\"empty\", None)`.\n"
    "- `Ellipse3D`, `Parabola3D`, `Hyperbola3D`: Returns\n"
    "  `(\"hits\", [(t, Point3D, multiplicity)])`, `(\"coincident\", None)` or\n"
    "  `(\"empty\", None)`.\n"
)
LINE_QUADRIC = (
    "- `Line3D`: Returns `(\"two_points\", ((t1, Point3D), (t2, Point3D)))`,\n"
    "  `(\"one_point\", (t, Point3D))`, `(\"tangent\", (t, Point3D))`,\n"
)
PLANE_CYLINDER = (
    "Returns `(\"circle\", Circle3D)`, `(\"ellipse\", Ellipse3D)`,\n"
    "  `(\"two_lines\", (Line3D, Line3D))`, `(\"tangent_line\", Line3D)` or\n"
    "  `(\"empty\", None)`.\n"
)
PLANE_CONE = (
    "Returns `(\"circle\", Circle3D)`, `(\"ellipse\", Ellipse3D)`,\n"
    "  `(\"parabola\", Parabola3D)`,\n"
    "  `(\"hyperbola\", (Hyperbola3D, Hyperbola3D))` (one branch per nappe),\n"
    "  `(\"two_lines\", (Line3D, Line3D))`, `(\"tangent_line\", Line3D)` or\n"
    "  `(\"apex_point\", Point3D)`.\n"
)
TORUS_PLANE = (
    "Returns `(\"two_circles\", (Circle3D, Circle3D))`,\n"
    "  `(\"tangent_circle\", Circle3D)`, `(\"circle\", Circle3D)`,\n"
    "  `(\"empty\", None)` or `(\"not_analytic\", None)`.\n"
)
CYLINDER_CONE = (
    "The analytic path needs coaxial axes. Returns\n"
    "  `(\"two_circles\", (Circle3D, Circle3D))` (one ring per nappe),\n"
    "  `(\"apex_point\", Point3D)` or `(\"not_analytic\", None)` (no closed form;\n"
    "  numeric path pending).\n"
)
CYLINDER_TORUS = (
    "The analytic path needs coaxial axes. Returns\n"
    "  `(\"two_circles\", (Circle3D, Circle3D))`,\n"
    "  `(\"tangent_circle\", Circle3D)`, `(\"empty\", None)` or\n"
    "  `(\"not_analytic\", None)`.\n"
)
CONE_TORUS = (
    "The analytic path needs coaxial axes. Returns\n"
    "  `(\"rings\", [(Circle3D, tangent), ...])` with up to four rings sorted\n"
    "  along the torus axis, `(\"empty\", None)` or `(\"not_analytic\", None)`.\n"
)
SPHERE_CONE = (
    "The analytic path needs the sphere center on the cone axis.\n"
    "  Returns `(\"two_circles\", (Circle3D, Circle3D))`,\n"
    "  `(\"tangent_circle\", Circle3D)`, `(\"empty\", None)` or\n"
    "  `(\"not_analytic\", None)` (no closed form; numeric path pending).\n"
)
SPHERE_TORUS = (
    "The analytic path needs the sphere center on the torus axis.\n"
    "  Returns `(\"circle\", Circle3D)`,\n"
    "  `(\"two_circles\", (Circle3D, Circle3D))`,\n"
    "  `(\"tangent_circle\", Circle3D)`, `(\"empty\", None)` or\n"
    "  `(\"not_analytic\", None)`.\n"
)

SURFACE_INTERSECT = {
    "surfaces.Plane.intersect": opening("plane")
    + "- `Plane`: Returns `(\"line\", Line3D)`, `(\"parallel\", None)` or\n"
    "  `(\"coincident\", None)`.\n"
    "- `Cylinder`: " + PLANE_CYLINDER + "- `Cone`: " + PLANE_CONE
    + "- `Sphere`: Returns `(\"circle\", Circle3D)`, `(\"tangent_point\", Point3D)`\n"
    "  or `(\"empty\", None)`.\n"
    "- `Torus`: " + TORUS_PLANE
    + "- `Line3D`: Returns `(\"point\", (t, Point3D))`, `(\"parallel\", None)` or\n"
    "  `(\"coincident\", None)`.\n" + CURVE_BULLETS + "\n" + CLOSING_SAME,
    "surfaces.Cylinder.intersect": opening("cylinder") + "- `Plane`: " + PLANE_CYLINDER
    + "- `Cylinder`: The analytic path needs parallel axes. Returns\n"
    "  `(\"two_lines\", (Line3D, Line3D))`, `(\"tangent_line\", Line3D)`,\n"
    "  `(\"empty\", None)`, `(\"coincident\", None)` or `(\"not_analytic\", None)`\n"
    "  (no closed form; numeric path pending).\n"
    "- `Cone`: " + CYLINDER_CONE
    + "- `Sphere`: The analytic path needs the cylinder axis through the sphere\n"
    "  center. Returns `(\"circle\", Circle3D)`,\n"
    "  `(\"two_circles\", (Circle3D, Circle3D))`, `(\"empty\", None)` or\n"
    "  `(\"not_analytic\", None)` (no closed form; numeric path pending).\n"
    "- `Torus`: " + CYLINDER_TORUS + LINE_QUADRIC
    + "  `(\"empty\", None)` or `(\"coincident\", None)` when the line is a\n"
    "  generator.\n" + CURVE_BULLETS + "\n" + CLOSING_SAME,
    "surfaces.Cone.intersect": opening("cone") + "- `Plane`: " + PLANE_CONE + "- `Cylinder`: " + CYLINDER_CONE
    + "- `Cone`: The analytic path needs coaxial axes. Returns\n"
    "  `(\"circle\", Circle3D)`, `(\"two_circles\", (Circle3D, Circle3D))`,\n"
    "  `(\"apex_point\", Point3D)`, `(\"coincident\", None)` or\n"
    "  `(\"not_analytic\", None)`.\n"
    "- `Sphere`: " + SPHERE_CONE + "- `Torus`: " + CONE_TORUS + LINE_QUADRIC
    + "  `(\"empty\", None)` or `(\"coincident\", None)` when the line is a\n"
    "  generator. Roots behind the apex are filtered, so a single surviving\n"
    "  hit reports `(\"one_point\", (t, Point3D))`.\n" + CURVE_BULLETS + "\n" + CLOSING_SAME,
    "surfaces.Sphere.intersect": opening("sphere")
    + "- `Plane`: Returns `(\"circle\", Circle3D)`, `(\"tangent_point\", Point3D)`\n"
    "  or `(\"empty\", None)`.\n"
    "- `Cylinder`: The analytic path needs the cylinder axis through the\n"
    "  sphere center. Returns `(\"circle\", Circle3D)`,\n"
    "  `(\"two_circles\", (Circle3D, Circle3D))`, `(\"empty\", None)` or\n"
    "  `(\"not_analytic\", None)` (no closed form; numeric path pending).\n"
    "- `Cone`: " + SPHERE_CONE
    + "- `Sphere`: Returns `(\"circle\", Circle3D)`,\n"
    "  `(\"tangent_point\", Point3D)`, `(\"empty\", None)` or\n"
    "  `(\"coincident\", None)`.\n"
    "- `Torus`: " + SPHERE_TORUS + LINE_QUADRIC
    + "  `(\"empty\", None)` or `(\"coincident\", None)` (the latter never triggers\n"
    "  for spheres, which contain no line).\n" + CURVE_BULLETS + "\n" + CLOSING_SAME,
    "surfaces.Torus.intersect": opening("torus") + "- `Plane`: " + TORUS_PLANE + "- `Cylinder`: " + CYLINDER_TORUS
    + "- `Cone`: " + CONE_TORUS + "- `Sphere`: " + SPHERE_TORUS
    + "- `Torus`: The analytic path needs collinear axes. Returns\n"
    "  `(\"circle\", Circle3D)`, `(\"two_circles\", (Circle3D, Circle3D))`,\n"
    "  `(\"tangent_circle\", Circle3D)`, `(\"empty\", None)`,\n"
    "  `(\"coincident\", None)` or `(\"not_analytic\", None)`.\n"
    "- `Line3D`: Returns `(\"hits\", [(t, Point3D, (u, v), multiplicity)])`\n"
    "  (up to four hits ordered by line parameter) or `(\"empty\", None)`.\n" + "\n" + CLOSING_SAME,
}

DOCSTRINGS += [((path,), text) for path, text in {**CURVE_INTERSECT, **SURFACE_INTERSECT}.items()]
