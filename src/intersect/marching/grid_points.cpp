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

Trig trig_of(std::span<const double> values) noexcept {
    Trig t;
    for (std::size_t k = 0; k < values.size(); ++k) {
        const auto [s, c] = sin_cos(values[k]);
        t.s[k] = s;
        t.c[k] = c;
    }
    return t;
}

}  // namespace

void grid_points(const Surface& s, std::span<const double> us, std::span<const double> vs, std::span<Point3D> out) {
    const std::size_t nu = us.size();
    const std::size_t nv = vs.size();
    if (nu <= MOST_VALUES && nv <= MOST_VALUES) {
        // A surface of revolution about its frame's axis: row i is the
        // circle of radius and height row(i).
        const auto revolved = [&](const Frame3D& f, const auto& row) {
            const Trig tu = trig_of(us);
            for (std::size_t i = 0; i < nv; ++i) {
                const auto [k, z] = row(i);
                for (std::size_t j = 0; j < nu; ++j) out[nu * i + j] = frame_point(f, k * tu.c[j], k * tu.s[j], z);
            }
        };
        if (const Sphere* sp = s.get_if<Sphere>()) {
            const Trig tv = trig_of(vs);
            const double r = sp->radius();
            revolved(sp->frame(), [&](std::size_t i) { return std::pair{r * tv.c[i], r * tv.s[i]}; });
            return;
        }
        if (const Torus* to = s.get_if<Torus>()) {
            const Trig tv = trig_of(vs);
            const double r = to->minor_radius();
            revolved(to->frame(),
                     [&](std::size_t i) { return std::pair{to->major_radius() + r * tv.c[i], r * tv.s[i]}; });
            return;
        }
        if (const Cylinder* cy = s.get_if<Cylinder>()) {
            revolved(cy->frame(), [&](std::size_t i) { return std::pair{cy->radius(), vs[i]}; });
            return;
        }
        if (const Cone* co = s.get_if<Cone>()) {
            const auto [sa, ca] = sin_cos(co->semi_angle());
            revolved(co->frame(), [&](std::size_t i) { return std::pair{co->ref_radius() + vs[i] * sa, vs[i] * ca}; });
            return;
        }
    }
    for (std::size_t i = 0; i < nv; ++i) {
        for (std::size_t j = 0; j < nu; ++j) out[nu * i + j] = s.eval_point(us[j], vs[i]);
    }
}

}  // namespace tavrilon
