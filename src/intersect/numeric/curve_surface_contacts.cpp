#include "intersect/numeric/curve_surface_contacts.hpp"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <optional>

#include "intersect/numeric/curve_evaluator.hpp"
#include "intersect/numeric/param_domain.hpp"
#include "intersect/numeric/valley_merge.hpp"
#include "math/stationary_slack.hpp"
#include "values/fp.hpp"
#include "values/resolution.hpp"

namespace tavrilon {

namespace {

// The surface's normal direction (not unit) at a hit: on a plane, a sphere, a
// cylinder or a torus from the hit's point (within confusion of the surface),
// without the parametrisation's trigonometry; else from the partial
// derivatives at the hit's parameters.
Vector3D normal_at(const Surface& surface, const CurveSurfaceHit& h) {
    const Point3D p = h.point;
    if (const Plane* s = surface.get_if<Plane>()) return s->frame().z_direction;
    if (const Sphere* s = surface.get_if<Sphere>()) return p - s->center();
    const auto off_axis = [&](const Frame3D& f) {
        const Vector3D w = p - f.origin;
        return w - dot(w, f.z_direction) * f.z_direction;
    };
    if (const Cylinder* s = surface.get_if<Cylinder>()) return off_axis(s->frame());
    if (const Torus* s = surface.get_if<Torus>()) {
        const Vector3D radial = off_axis(s->frame());
        const double r = magnitude(radial);
        return (p - s->frame().origin) - (s->major_radius() / r) * radial;
    }
    const SurfaceD1 d = surface.eval_d1(h.u, h.v);
    return cross(d.su, d.sv);
}

// The sine, in units of confusion over the comparison radius, below which a
// hit may share a contact with a farther one.
constexpr double RUN_SINE = 16.0;
// Probes between two hits, the middle first (where a curve that leaves the
// surface is mostly farthest from it).
constexpr std::array<int, 7> PROBES{4, 2, 6, 1, 3, 5, 7};
constexpr double PROBE_STEPS = 8.0;

// A hit or an end of a proven stretch, with its sine with the surface once
// asked for.
struct Member {
    CurveSurfaceHit hit;
    bool level = false;
    double sine = -1.0;
};

class Contacts {
public:
    Contacts(const CurveArg& curve, const Surface& surface, const Tolerance& tol, double unit, double diagonal,
             std::vector<LyingStretch> stretches)
        : curve_(curve),
          surface_(surface),
          tol_(tol),
          domain_(ParamDomain::of(curve)),
          unit_(unit),
          radius_(std::sqrt(tol.confusion) * std::sqrt(diagonal / unit)),
          run_sine_(RUN_SINE * tol.confusion / radius_),
          stretches_(std::move(stretches)) {}

    // Whether members a and b (b after a by dt along the curve) are one contact.
    bool joined(Member& a, Member& b, double dt) {
        if (within_parametric(dt, a.hit.t, tol_.parametric)) return true;
        if (covered(a.hit.t, a.hit.t + dt)) return true;
        if (!(distance_in_unit(a.hit.point, b.hit.point, unit_) <= radius_)) {
            if (!(sine(a) <= run_sine_) || !(sine(b) <= run_sine_)) return false;
        }
        return near_between(a.hit, b.hit, dt);
    }

    // The member that reports the contact of `len` members from `from` (in
    // chain order, modulo their count): with a level stretch, the first
    // whose distance equals the least within rounding (not one just past
    // the surface's edge); else the nearest, the first of equals.
    std::size_t reported(const std::vector<Member>& members, std::size_t from, std::size_t len) const {
        const std::size_t n = members.size();
        if (len == 1) return from % n;
        bool level = false;
        std::size_t best = from % n;
        double least = INFINITY;
        for (std::size_t j = 0; j < len; ++j) {
            const std::size_t i = (from + j) % n;
            level = level || members[i].level;
            const double g = hit_gap(surface_, members[i].hit, unit_);
            if (g < least) {
                best = i;
                least = g;
            }
        }
        if (!level) return best;
        for (std::size_t j = 0; j < len; ++j) {
            const std::size_t i = (from + j) % n;
            const double g = hit_gap(surface_, members[i].hit, unit_);
            const double reach = unit_ * reach_of(members[i].hit.point);
            if (g - least <= std::max(SETTLED_SHARE * least, rounding_of(reach, least))) return i;
        }
        return best;
    }

    const ParamDomain& domain() const noexcept { return domain_; }

private:
    double sine(Member& m) {
        if (m.sine < 0.0) m.sine = hit_sine(eval(), surface_, m.hit);
        return m.sine;
    }

    // Whether one proven stretch holds the parameters from a to b (a ≤ b;
    // on a closed curve, a period on or back too).
    bool covered(double a, double b) const {
        const bool periodic = domain_.is_periodic();
        const double period = periodic ? domain_.period() : 0.0;
        return std::any_of(stretches_.begin(), stretches_.end(), [&](const LyingStretch& s) {
            for (const double shift : {0.0, period, -period}) {
                if (s.t_lo + shift <= a && b <= s.t_hi + shift) return true;
                if (!periodic) break;
            }
            return false;
        });
    }

    // Whether the curve stays within confusion of the surface at probes
    // between hits x and y. The surface point between their feet bounds the
    // distance from above; only where it is too far is the probe projected.
    bool near_between(const CurveSurfaceHit& x, const CurveSurfaceHit& y, double dt) {
        for (const int i : PROBES) {
            const double f = static_cast<double>(i) / PROBE_STEPS;
            const Point3D p = eval().point(x.t + dt * f);
            const Point3D between = surface_.eval_point(x.u + (y.u - x.u) * f, x.v + (y.v - x.v) * f);
            if (distance_in_unit(p, between, unit_) <= tol_.confusion) continue;
            SurfaceProjection q;
            if (!(off_surface(surface_, p, tol_, unit_, q) <= tol_.confusion)) return false;
        }
        return true;
    }

    // The evaluator, made when first asked for.
    const CurveEvaluator& eval() {
        if (!eval_) eval_.emplace(curve_);
        return *eval_;
    }

    const CurveArg& curve_;
    std::optional<CurveEvaluator> eval_;
    const Surface& surface_;
    const Tolerance& tol_;
    ParamDomain domain_;
    double unit_;
    double radius_;
    double run_sine_;
    std::vector<LyingStretch> stretches_;
};

// The stretches sorted and those that meet or overlap joined; a joined one is
// level when a part is (the distance may rise only where it leaves the
// surface's edge), and keeps the first inner point of its parts.
std::vector<LyingStretch> merged(std::vector<LyingStretch> s) {
    std::sort(s.begin(), s.end(), [](const LyingStretch& a, const LyingStretch& b) { return a.t_lo < b.t_lo; });
    std::vector<LyingStretch> out;
    for (const LyingStretch& x : s) {
        if (!out.empty() && x.t_lo <= out.back().t_hi) {
            LyingStretch& last = out.back();
            if (x.t_hi > last.t_hi) {
                last.t_hi = x.t_hi;
                last.u_hi = x.u_hi;
                last.v_hi = x.v_hi;
            }
            last.level = last.level || x.level;
            if (!(last.t_in == last.t_in)) {
                last.t_in = x.t_in;
                last.u_in = x.u_in;
                last.v_in = x.v_in;
            }
            continue;
        }
        out.push_back(x);
    }
    return out;
}

// The hits and the ends of the stretches, ascending by curve parameter (a
// closed curve's inside its period).
std::vector<Member> members_of(const CurveArg& curve, const ParamDomain& domain, const FoundContacts& found,
                               const std::vector<LyingStretch>& stretches) {
    std::vector<Member> out;
    out.reserve(found.hits.size() + 2 * stretches.size());
    for (const CurveSurfaceHit& h : found.hits) out.push_back({h, false, -1.0});
    for (const LyingStretch& s : stretches) {
        out.push_back({{s.u_lo, s.v_lo, s.t_lo, curve.eval_point(s.t_lo)}, s.level, -1.0});
        out.push_back({{s.u_hi, s.v_hi, s.t_hi, curve.eval_point(s.t_hi)}, s.level, -1.0});
        if (s.t_in == s.t_in) out.push_back({{s.u_in, s.v_in, s.t_in, curve.eval_point(s.t_in)}, s.level, -1.0});
    }
    if (domain.is_periodic()) {
        for (Member& m : out) m.hit.t = in_period(domain, m.hit.t);
    }
    std::stable_sort(out.begin(), out.end(), [](const Member& x, const Member& y) { return x.hit.t < y.hit.t; });
    return out;
}

}  // namespace

double hit_sine(const CurveEvaluator& curve, const Surface& surface, const CurveSurfaceHit& h) {
    const Vector3D normal = normal_at(surface, h);
    const Vector3D tangent = curve.point_tangent(h.t).first;
    return std::abs(dot(normal, tangent)) / (magnitude(normal) * magnitude(tangent));
}

double in_period(const ParamDomain& domain, double t) noexcept {
    const double w = domain.wrap(t);
    return w >= domain.start() + domain.period() ? domain.start() : w;
}

double length_unit(double largest) noexcept {
    if (!is_positive_finite(largest) || (largest >= 0x1p-200 && largest <= 0x1p200)) return 1.0;
    return std::ldexp(1.0, -std::ilogb(largest));
}

std::vector<CurveSurfaceHit> one_per_contact(const CurveArg& curve, const Surface& surface, FoundContacts found,
                                             const Tolerance& tol) {
    std::vector<LyingStretch> stretches = merged(std::move(found.stretches));
    Contacts contacts(curve, surface, tol, found.unit, found.diagonal, stretches);
    const ParamDomain& domain = contacts.domain();
    std::vector<Member> members = members_of(curve, domain, found, stretches);
    const std::size_t n = members.size();
    if (n == 0) return {};
    // joined[i]: member i and the next one (the first after the last on a
    // closed curve) are one contact.
    std::vector<bool> joined(n, false);
    for (std::size_t i = 0; i + 1 < n; ++i) {
        joined[i] = contacts.joined(members[i], members[i + 1], members[i + 1].hit.t - members[i].hit.t);
    }
    if (n > 1 && domain.is_periodic()) {
        joined[n - 1] = contacts.joined(members[n - 1], members[0],
                                        members[0].hit.t + domain.period() - members[n - 1].hit.t);
    }
    // The contacts from a member that follows a break (the first member when
    // there is none).
    std::size_t first = 0;
    if (joined[n - 1]) {
        for (std::size_t i = 1; i < n; ++i) {
            if (!joined[i - 1]) {
                first = i;
                break;
            }
        }
    }
    std::vector<CurveSurfaceHit> out;
    for (std::size_t k = 0; k < n;) {
        std::size_t len = 1;
        while (k + len < n && joined[(first + k + len - 1) % n]) ++len;
        out.push_back(members[contacts.reported(members, first + k, len)].hit);
        k += len;
    }
    if (first != 0) {
        std::sort(out.begin(), out.end(), [](const CurveSurfaceHit& x, const CurveSurfaceHit& y) { return x.t < y.t; });
    }
    return out;
}

}  // namespace tavrilon
