#include "intersect/marching/grid_points.hpp"

#include <array>
#include <cstddef>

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
        if (const Sphere* sp = s.get_if<Sphere>()) {
            const Trig tu = trig_of(us);
            const Trig tv = trig_of(vs);
            const double r = sp->radius();
            for (std::size_t i = 0; i < nv; ++i) {
                const double rc = r * tv.c[i];
                for (std::size_t j = 0; j < nu; ++j) {
                    out[nu * i + j] = frame_point(sp->frame(), rc * tu.c[j], rc * tu.s[j], r * tv.s[i]);
                }
            }
            return;
        }
        if (const Torus* to = s.get_if<Torus>()) {
            const Trig tu = trig_of(us);
            const Trig tv = trig_of(vs);
            for (std::size_t i = 0; i < nv; ++i) {
                const double k = to->major_radius() + to->minor_radius() * tv.c[i];
                for (std::size_t j = 0; j < nu; ++j) {
                    out[nu * i + j] = frame_point(to->frame(), k * tu.c[j], k * tu.s[j], to->minor_radius() * tv.s[i]);
                }
            }
            return;
        }
        if (const Cylinder* cy = s.get_if<Cylinder>()) {
            const Trig tu = trig_of(us);
            const double r = cy->radius();
            for (std::size_t i = 0; i < nv; ++i) {
                for (std::size_t j = 0; j < nu; ++j) {
                    out[nu * i + j] = frame_point(cy->frame(), r * tu.c[j], r * tu.s[j], vs[i]);
                }
            }
            return;
        }
        if (const Cone* co = s.get_if<Cone>()) {
            const Trig tu = trig_of(us);
            const auto [sa, ca] = sin_cos(co->semi_angle());
            for (std::size_t i = 0; i < nv; ++i) {
                const double k = co->ref_radius() + vs[i] * sa;
                for (std::size_t j = 0; j < nu; ++j) {
                    out[nu * i + j] = frame_point(co->frame(), k * tu.c[j], k * tu.s[j], vs[i] * ca);
                }
            }
            return;
        }
    }
    for (std::size_t i = 0; i < nv; ++i) {
        for (std::size_t j = 0; j < nu; ++j) out[nu * i + j] = s.eval_point(us[j], vs[i]);
    }
}

}  // namespace tavrilon
