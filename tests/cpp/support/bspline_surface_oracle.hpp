/*
 * Builds B-spline surfaces from a table of direction pairs and evaluates them independently of the
 * library's own evaluation. Each table row joins two direction descriptions; their pole counts
 * size a grid of random poles and weights, from which the library's factory makes the surface.
 * That surface can go to the reference evaluator, whose point and partials serve as expected
 * values at sampled parameters. Seeds are explicit, so a failing case can be rebuilt exactly.
 */
#pragma once
// Helpers shared by the B-spline surface tests: the independent tensor-product
// evaluator applied to a surface, and a catalogue of surfaces of every kind
// with poles drawn from a fixed seed.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "bspline_test_support.hpp"
#include "de_boor_oracle.hpp"
#include "surfaces/bspline/bspline_surface.hpp"
#include "test_support.hpp"

namespace tavrilon::testing_support {

// Point and partials of a surface from the shared independent evaluator.
struct SurfaceJet {
    Point3D point;
    Vector3D su, sv, suu, suv, svv;
};

inline SurfaceJet reference_surface(const BSplineSurface& s, double u, double v) {
    const auto& w = s.weights();
    const SurfaceReference r = oracle_surface(s.u_knot_vector(), s.v_knot_vector(), s.poles(),
                                              w ? std::span<const double>(*w) : std::span<const double>(), u, v);
    // Filled by position, and the five partials share one type, so reordering the fields of either
    // struct would swap derivatives without a compile error.
    return {r.point, r.du, r.dv, r.duu, r.duv, r.dvv};
}

// A direction of the catalogue: degree, distinct knots, multiplicities, periodic.
struct DirectionCase {
    std::size_t degree;
    std::vector<double> knots;
    std::vector<std::uint32_t> mults;
    bool periodic;

    // A periodic direction counts its seam knot once: multiplicities 1, 1, 2, 1, 1 sum to 6 and
    // give 5 poles. An open cubic with 4, 1, 1, 4 gives 10 - 3 - 1 = 6. The open case needs a sum
    // of at least degree + 1, or the unsigned subtraction wraps.
    std::size_t pole_count() const {
        std::size_t sum = 0;
        for (auto m : mults) sum += m;
        return periodic ? sum - mults.front() : sum - degree - 1;
    }
};

struct SurfaceCase {
    std::string name;
    DirectionCase u;
    DirectionCase v;
    bool rational;
    // Found by GoogleTest through argument-dependent lookup, so failures show the row's name.
    friend void PrintTo(const SurfaceCase& c, std::ostream* os) { *os << c.name; }
};

// Keep the weight bounds positive: the reference evaluator divides by the weighted sum of the
// basis functions.
inline BSplineSurface catalogue_surface(const SurfaceCase& c, std::uint64_t seed, double weight_lo = 0.3,
                                        double weight_hi = 3.0) {
    Random rng(seed);
    const std::size_t nu = c.u.pole_count();
    const std::size_t nv = c.v.pole_count();
    std::vector<std::vector<Point3D>> poles(nu);
    std::vector<std::vector<double>> weights(nu);
    for (std::size_t a = 0; a < nu; ++a) {
        for (std::size_t b = 0; b < nv; ++b) {
            // A wavy sheet, so that projections have a well-defined foot.
            const Point3D q = rng.point(0.6);
            poles[a].push_back({static_cast<double>(a) + q.x, static_cast<double>(b) + q.y, q.z * 2.0});
            // Drawn for non-rational cases too, so the rational flag doesn't shift the random
            // sequence and the same seed yields the same poles either way.
            weights[a].push_back(rng.uniform(weight_lo, weight_hi));
        }
    }
    auto s = BSplineSurface::make(c.u.degree, c.v.degree, poles, c.rational ? std::optional(weights) : std::nullopt,
                                  c.u.knots, c.u.mults, c.v.knots, c.v.mults, c.u.periodic, c.v.periodic);
    // Throwing with the row's name makes an invalid table entry identifiable.
    if (!s) throw std::runtime_error(c.name + ": " + std::string(message(s.error())));
    return *s;
}

inline std::vector<std::uint32_t> ones(std::size_t n) { return std::vector<std::uint32_t>(n, 1); }

inline const std::vector<SurfaceCase>& surface_catalogue() {
    static const DirectionCase lin{1, {0, 1, 2.5, 3}, {2, 1, 1, 2}, false};
    // The double knot at 1.5 equals the degree, so the surface is only guaranteed continuous there
    // and first derivatives may jump.
    static const DirectionCase quad{2, {0, 0.5, 1.5, 2}, {3, 1, 2, 3}, false};
    static const DirectionCase cub{3, {-1, 0, 1, 2}, {4, 1, 1, 4}, false};
    // Nine simple knots give 9 - 3 - 1 = 5 poles, and the domain is only [3, 5], from flat knot 3
    // to flat knot 5.
    static const DirectionCase cub_unclamped{3, iota_knots(9), ones(9), false};
    static const DirectionCase quad_unclamped{2, {0, 1, 2, 3, 4, 5, 6}, {2, 1, 1, 2, 1, 1, 2}, false};
    static const DirectionCase quart{4, {0, 1, 2}, {5, 2, 5}, false};
    static const DirectionCase quint{5, {0, 0.25, 1}, {6, 1, 6}, false};
    static const DirectionCase nine{9, {0, 1}, {10, 10}, false};
    static const DirectionCase nine_split{9, {0, 0.4, 1}, {10, 3, 10}, false};
    static const DirectionCase per_quad{2, {0, 0.5, 1.25, 2, 3}, {1, 1, 2, 1, 1}, true};
    static const DirectionCase per_cub{3, iota_knots(7), ones(7), true};
    // The first multiplicity of 2 shifts the pole numbering: in the reference's unrolled form,
    // basis function 0 carries pole (0 + 1 - 2) mod 7 = 6.
    static const DirectionCase per_cub_m2{3, {0, 1, 2, 3, 4, 5}, {2, 1, 2, 1, 1, 2}, true};
    // Fewer poles than a span needs: indices wrap past the count.
    static const DirectionCase per_short{3, {0, 1, 2}, {1, 1, 1}, true};
    // The last field alone decides whether weights are used; some rational rows, such as
    // nine_cubic, don't say so in their names.
    static const std::vector<SurfaceCase> cases{
        {"bilinear", lin, lin, false},
        {"linear_cubic", lin, cub, false},
        {"quadratic_cubic_rational", quad, cub, true},
        {"cubic_quadratic", cub, quad, false},
        {"bicubic_rational", cub, cub, true},
        {"unclamped_cubic_quadratic", cub_unclamped, quad_unclamped, true},
        {"quartic_quintic", quart, quint, false},
        {"quintic_linear_rational", quint, lin, true},
        {"nine_cubic", nine, cub, true},
        {"cubic_nine_split", cub, nine_split, false},
        {"periodic_u", per_cub, quad, false},
        {"periodic_v_rational", cub, per_quad, true},
        {"periodic_both", per_cub_m2, per_quad, true},
        {"periodic_short_u", per_short, lin, false},
        {"periodic_nine_v", lin, DirectionCase{9, iota_knots(11), ones(11), true}, true},
    };
    return cases;
}

// Sample parameters of a direction: every break, the ends, interior points and
// (for open directions) points outside the domain.
inline std::vector<double> sample_parameters(const KnotVector& kv, Random& rng, int interior) {
    std::vector<double> out = kv.breaks();
    const Domain d = kv.domain();
    for (int i = 0; i < interior; ++i) out.push_back(rng.uniform(d.start, d.end));
    const double w = d.end - d.start;
    // Both outside points are added for periodic directions as well, where the reference wraps
    // them instead of clamping: on [0, 3], -0.9 becomes 2.1.
    out.push_back(d.start - 0.3 * w);
    out.push_back(d.end + 0.3 * w);
    return out;
}

// Multiplying a tolerance by this makes it absolute for vectors shorter than 1 and relative for
// longer ones, so a zero derivative still leaves a usable bound.
inline double scale_of(const Vector3D& v) { return std::max(1.0, magnitude(v)); }

}  // namespace tavrilon::testing_support
