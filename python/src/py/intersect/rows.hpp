#pragma once
// The `intersect` row and the deprecated alias rows of each class that has
// them, appended to the class under construction.

#include "py/binding/define.hpp"
#include "py/curves/classes.hpp"
#include "py/surfaces/classes.hpp"

namespace tavrilon::py {

void add_intersect_rows(ClassBuilder<Line3D>& b);
void add_intersect_rows(ClassBuilder<Circle3D>& b);
void add_intersect_rows(ClassBuilder<Ellipse3D>& b);
void add_intersect_rows(ClassBuilder<Parabola3D>& b);
void add_intersect_rows(ClassBuilder<Hyperbola3D>& b);
void add_intersect_rows(ClassBuilder<Line2D>& b);
void add_intersect_rows(ClassBuilder<Circle2D>& b);

void add_intersect_rows(ClassBuilder<Plane>& b);
void add_intersect_rows(ClassBuilder<Cylinder>& b);
void add_intersect_rows(ClassBuilder<Cone>& b);
void add_intersect_rows(ClassBuilder<Sphere>& b);
void add_intersect_rows(ClassBuilder<Torus>& b);

}  // namespace tavrilon::py
