#pragma once
// Degree elevation: one direction raised by `amount` degrees with the shape
// unchanged. A row is walked span by span; each span's Bezier segment is
// raised by the elevation matrix and joined to the poles already written,
// removing the multiplicity the Bezier form has in excess at the junction.
// A periodic row is unrolled into an open stretch, elevated, and cut back to
// one period.

#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <vector>

#include "bspline/bspline_errors.hpp"
#include "bspline/editing/editing.hpp"
#include "bspline/shape_block.hpp"

namespace tavrilon::editing {

// The open stretch through which a periodic row is elevated.
struct Unrolled {
    std::vector<double> flat;   // its open flat knots
    KnotVector elevated;        // the knots of the elevated stretch
    std::ptrdiff_t first_pole;  // stretch pole i is source pole (first_pole + i) mod n
    std::size_t pole_count;
    std::size_t offset;  // first pole of the periodic result among the elevated stretch's
};

// The stretch as the sweep reads it: the knots held anywhere.
struct StretchView {
    std::span<const double> flat;      // open flat knots; empty: the rows come out NaN
    std::span<const double> elevated;  // flat knots of the elevated stretch
    std::size_t elevated_poles = 0;
    std::ptrdiff_t first_pole = 0;
    std::size_t pole_count = 0;
    std::size_t offset = 0;
};

// Where a periodic row's stretch lies (a finite period): its knots are the
// periodic extension's first_knot .. first_knot + knot_count - 1.
struct StretchShape {
    std::ptrdiff_t first_pole = 0;
    std::size_t pole_count = 0;
    std::size_t offset = 0;
    std::size_t knot_count = 0;
    std::int64_t first_knot = 0;
};
StretchShape stretch_shape(const KnotVector& knots, std::size_t amount);
// The stretch's knots written to out (knot_count entries).
void stretch_knots(const KnotVector& knots, const StretchShape& shape, double* out);

// What an elevation does before any pole is touched.
struct ElevationPlan {
    KnotVector knots;  // the result's knot vector
    std::optional<Unrolled> unrolled;
    std::size_t amount = 0;
    std::size_t kept_front = 0;  // leading poles of each row left equal to the source's
    std::size_t kept_back = 0;
};

// An open flat knot sequence raised by t: clamped, each end q + 1 times, each
// distinct interior knot t more times.
ElevationPlan clamped_plan(std::span<const double> flat, std::size_t degree, std::size_t amount);
// The knots of clamped_plan handed to put(copies, value) run by run, in order.
template <class Put>
void clamped_knots(std::span<const double> k, std::size_t p, std::size_t t, Put&& put) {
    const std::size_t L = k.size();
    const std::size_t q = p + t;
    const double a = k[p];
    const double b = k[L - 1 - p];
    put(q + 1, a);
    double last = a;
    for (std::size_t i = p + 1; i + 2 + p <= L; ++i) {
        const double v = k[i];
        if (!(a < v && v < b)) continue;
        if (!(v == last)) put(t, v);
        put(1, v);
        last = v;
    }
    put(q + 1, b);
}
// Their count.
std::size_t clamped_size(std::span<const double> flat, std::size_t degree, std::size_t amount) noexcept;
// Leading and trailing poles of each row that an open elevation leaves equal
// to the source's (the ElevationPlan's kept_front and kept_back).
std::size_t kept_front(std::span<const double> flat, std::size_t degree) noexcept;
std::size_t kept_back(std::span<const double> flat, std::size_t degree) noexcept;
// A periodic knot vector raised by t, with its unrolled stretch.
ElevationPlan periodic_plan(const KnotVector& knots, std::size_t amount);
// Row i of the (p + t + 1) x (p + 1) matrix raising a Bezier segment of degree
// p by t; `out` zero-filled, only the band written.
void elevation_matrix(std::size_t degree, std::size_t amount, std::span<double> out);

struct Elevation {
    std::size_t amount = 0;

    std::expected<EditResult, DegreeElevationError> apply(const KnotVector& knots, std::span<const Point3D> poles,
                                                          PoleLayout layout) const;
    // Clamped ends keep their poles and weights bit for bit.
    std::expected<EditResult, DegreeElevationError> apply_rational(const KnotVector& knots,
                                                                   std::span<const Point3D> poles,
                                                                   std::span<const double> weights,
                                                                   PoleLayout layout) const;
};

// Elevation of a curve (one row), open or periodic, its flat knots, poles and
// weights written straight into one block: the same values as Elevation, bit
// for bit.
std::expected<ShapeBlock, DegreeElevationError> elevate_into_block(const KnotVector& knots,
                                                                   std::span<const Point3D> poles,
                                                                   std::span<const double> weights, std::size_t amount);

}  // namespace tavrilon::editing
