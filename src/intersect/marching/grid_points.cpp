/*
 * Fills a grid of surface points row by row, one row for each v and one column for each u. For a
 * sphere, torus, cylinder or cone it tabulates the sines and cosines first, then a shared loop
 * places each row as a circle about the frame's axis, its radius and height given by a small
 * function for that surface. Other surfaces, and grids with more than 64 values in either
 * direction, are evaluated point by point.
 */
#include "intersect/marching/grid_points.hpp"

#include <array>
#include <cstddef>
#include <utility>

#include "surfaces/surface_support.hpp"
#include "values/angles.hpp"

namespace tavrilon {

namespace {

// The largest grid whose sines and cosines are kept on the stack.
constexpr std::size_t MOST_VALUES = 64;

struct Trig {
    std::array<double, MOST_VALUES> s{};
    std::array<double, MOST_VALUES> c{};
};

// `values` must hold at most MOST_VALUES entries, as the arrays are indexed unchecked; grid_points
// tests both sizes before calling.
Trig trig_of(std::span<const double> values) noexcept {
    Trig t;
    for (std::size_t k = 0; k < values.size(); ++k) {
        const auto [s, c] = sin_cos(values[k]);
        t.s[k] = s;
        t.c[k] = c;
    }
    return t;
}

// The points of a surface about the frame's z axis whose row i (at vs[i]) is
// the circle of radius k at height z that row(i) gives as {k, z}.
template <class Row>
void revolved(const Frame3D& f, const Trig& tu, std::size_t nu, std::size_t nv, std::span<Point3D> out, Row&& row) {
    for (std::size_t i = 0; i < nv; ++i) {
        const auto [k, z] = row(i);
        for (std::size_t j = 0; j < nu; ++j) out[nu * i + j] = frame_point(f, k * tu.c[j], k * tu.s[j], z);
    }
}

}  // namespace

void grid_points(const Surface& s, std::span<const double> us, std::span<const double> vs, std::span<Point3D> out) {
    const std::size_t nu = us.size();
    const std::size_t nv = vs.size();
    if (nu <= MOST_VALUES && nv <= MOST_VALUES) {
        if (const Sphere* sp = s.get_if<Sphere>()) {
            const Trig tv = trig_of(vs);
            const double r = sp->radius();
            return revolved(sp->frame(), trig_of(us), nu, nv, out,
                            [&](std::size_t i) { return std::pair{r * tv.c[i], r * tv.s[i]}; });
        }
        if (const Torus* to = s.get_if<Torus>()) {
            const Trig tv = trig_of(vs);
            // With major radius 3 and minor radius 1, v = 0 gives {4, 0} and v = π/2 about {3, 1}.
            return revolved(to->frame(), trig_of(us), nu, nv, out, [&](std::size_t i) {
                return std::pair{to->major_radius() + to->minor_radius() * tv.c[i], to->minor_radius() * tv.s[i]};
            });
        }
        if (const Cylinder* cy = s.get_if<Cylinder>()) {
            const double r = cy->radius();
            return revolved(cy->frame(), trig_of(us), nu, nv, out, [&](std::size_t i) { return std::pair{r, vs[i]}; });
        }
        if (const Cone* co = s.get_if<Cone>()) {
            const auto [sa, ca] = sin_cos(co->semi_angle());
            // v is a length along the slant, split by the semi-angle into radius and height.
            return revolved(co->frame(), trig_of(us), nu, nv, out,
                            [&](std::size_t i) { return std::pair{co->ref_radius() + vs[i] * sa, vs[i] * ca}; });
        }
    }
    for (std::size_t i = 0; i < nv; ++i) {
        for (std::size_t j = 0; j < nu; ++j) out[nu * i + j] = s.eval_point(us[j], vs[i]);
    }
}

}  // namespace tavrilon
