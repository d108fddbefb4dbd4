// Axis3D, Frame3D and Transform.
#include "py/binding/define.hpp"
#include "py/values/classes.hpp"

namespace tavrilon::py {

// The origin and direction are registered as methods, not getters, so Python code calls
// `axis.origin()`. Turning them into getters would break such callers. Construction goes through
// Axis3D::make instead of filling the members directly, unlike the point classes.
PyTypeObject* PyClass<Axis3D>::build() {
    return ClassBuilder<Axis3D>("tavrilon", "An axis: a point plus a unit direction.")
        .constructor<"origin, direction", &Axis3D::make>()
        .method<"origin", "", [](const Axis3D& a) { return a.origin; }>("The axis origin.")
        .method<"direction", "", [](const Axis3D& a) { return a.direction; }>("The unit direction of the axis.")
        .build();
}

// Python has two ways to place a frame: the constructor takes a hint for the x direction, while
// from_z takes none and picks a perpendicular x itself. Use the constructor where the turn about z
// matters. As with Axis3D, the parts are read through calls.
PyTypeObject* PyClass<Frame3D>::build() {
    return ClassBuilder<Frame3D>("tavrilon", "A right-handed orthonormal placement frame (origin + x/y/z directions).")
        .constructor<"origin, z_direction, x_hint", &Frame3D::make>()
        .static_method<"world", "", &Frame3D::world>("The world frame at the origin.")
        .static_method<"from_z", "origin, z_direction", &Frame3D::from_z>(
            "Build a frame from an origin and main (z) direction, deriving an\n"
            "arbitrary perpendicular x direction.")
        .method<"origin", "", [](const Frame3D& f) { return f.origin; }>("The frame origin.")
        .method<"x_direction", "", [](const Frame3D& f) { return f.x_direction; }>("The unit x direction.")
        .method<"y_direction", "", [](const Frame3D& f) { return f.y_direction; }>("The unit y direction.")
        .method<"z_direction", "", [](const Frame3D& f) { return f.z_direction; }>("The unit z direction.")
        .build();
}

// No constructor is registered: a Transform comes from one of the static factories or from
// composing two with `then`. The order of composition matters. Translating by (1, 0, 0) and then
// scaling by 2 about the origin takes the point (0, 0, 0) to (2, 0, 0); scaling first takes it to
// (1, 0, 0).
PyTypeObject* PyClass<Transform>::build() {
    // The factories are static functions and are bound by address. The operations on an existing
    // transform are wrapped in lambdas that take `self` as their first parameter, which the
    // signature text leaves out: `then` lists just "next".
    return ClassBuilder<Transform>("tavrilon", "A rigid (or mirrored/scaled) affine transformation.")
        .static_method<"identity", "", &Transform::identity>("The identity transformation.")
        .static_method<"translation", "offset", &Transform::translation>("Translation by an offset vector.")
        .static_method<"rotation", "axis, angle", &Transform::rotation>(
            "Rotation by `angle` radians about `axis` (right-hand rule).")
        .static_method<"scaling", "center, factor", &Transform::scaling>("Uniform scaling about `center`.")
        .static_method<"mirror_point", "center", &Transform::mirror_point>("Point reflection through `center`.")
        .static_method<"mirror_axis", "axis", &Transform::mirror_axis>(
            "Reflection about an axis (rotation by pi around the line).")
        .static_method<"mirror_plane", "frame", &Transform::mirror_plane>(
            "Reflection across the plane through the frame origin with normal\n"
            "equal to the frame's z direction.")
        .method<"then", "next", [](const Transform& self, const Transform& next) { return self.then(next); }>(
            "Compose transformations: `self` is applied first, then `next`.")
        .method<"apply_point", "p", [](const Transform& self, const Point3D& p) { return self.apply_point(p); }>(
            "Apply the transformation to a point.")
        .method<"apply_vector", "v", [](const Transform& self, const Vector3D& v) { return self.apply_vector(v); }>(
            "Apply the transformation to a vector (ignores the translation part).")
        .build();
}

}  // namespace tavrilon::py
