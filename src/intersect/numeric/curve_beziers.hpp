#pragma once
// The Bezier pieces of a bounded curve argument, for the subdivision searches
// of the numeric curve intersections: the spans of a B-spline (whole, or
// trimmed to a range inside its domain) and a trimmed line as one degree-1
// piece. A piece is p + 1 homogeneous control points (w·x, w·y, w·z, w) over a
// parameter interval; with positive weights it lies in the convex hull of its
// Cartesian control points and its derivative is a positive combination of
// its control polygon legs, which is what the bounds below rely on.

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <optional>
#include <span>
#include <type_traits>
#include <vector>

#include "bspline/homogeneous.hpp"
#include "bspline/span_bezier.hpp"
#include "curves/bspline/span_tree.hpp"
#include "curves/curve_arg.hpp"
#include "intersect/numeric/param_domain.hpp"
#include "values/bounding_box_3d.hpp"
#include "values/point.hpp"

namespace tavrilon {

// The points a piece of degree Degree needs room for: Degree + 1 for a
// compile-time std::integral_constant degree, BEZIER_CAPACITY for a run-time
// one (basis::with_degree).
template <class Degree>
inline constexpr std::size_t PIECE_SLOTS = BEZIER_CAPACITY;
template <std::size_t P>
inline constexpr std::size_t PIECE_SLOTS<std::integral_constant<std::size_t, P>> = P + 1;

// Whether a curve is large enough to be searched without a span tree (its
// Bezier pieces converted on demand).
bool large_spline(const BSplineCurve3D& spline) noexcept;

// The piece raised to `degree` (none above BEZIER_CAPACITY − 1; a piece of
// that degree or more as it is), its curve and parametrisation unchanged.
Bezier raised_bezier(const Bezier& p, std::size_t degree) noexcept;

// What the bounds of a piece say: the box of its Cartesian control points,
// the chord from its first to its last point, how far the control points
// stray from the chord, and the box of the unit directions of its control
// polygon legs (zero legs left out; `legs` false when all legs are zero).
struct BezierBounds {
    BoundingBox3D box;
    BoundingBox3D dirs;
    Point3D first;
    Point3D last;
    double deviation = 0.0;
    // The unit mean leg direction; `spread` is 4 when a leg is at a right
    // angle or more to it (or there are no legs), else 0 with the cosine of
    // the widest leg in `cos_spread`.
    Vector3D axis;
    double spread = 4.0;
    double cos_spread = -1.0;
    bool legs = false;
    bool finite = false;
    // The shorter of the first and last legs.
    double end_leg = 0.0;

    double diagonal() const noexcept;
    // Without `directions` the box of leg directions is left empty (dirs
    // unset, legs still told).
    static BezierBounds of(const Bezier& piece, bool directions = true) noexcept;
};

// The pieces of a curve argument over its domain, in parameter order, with a
// tree of boxes over blocks of pieces, and the corners: parameters strictly
// inside the domain where the curve turns (its one-sided derivatives differ).
// A whole periodic curve has no ends: its seam, the first piece's start, is a
// corner when the curve turns there.
class CurveBeziers {
public:
    // Nothing for a curve that is neither a B-spline nor a trimmed line or
    // B-spline, for weights that are not all positive or points that are not
    // finite, and for a trimmed periodic B-spline whose range crosses the seam.
    // Without `directions` the tree's leg direction boxes and the corners are
    // left out (legs false, no corners) and the level-0 boxes of a B-spline
    // come from its supporting poles, which is cheaper. Without `legs` (the
    // crossings search, which reads the corners but no directions) a curve
    // without weights has its corners from its knots but no leg direction
    // boxes, its level-0 boxes as without `directions`.
    static std::optional<CurveBeziers> of(const CurveArg& curve, const ParamDomain& domain, bool directions = true,
                                          bool legs = true);

    std::size_t size() const noexcept { return count_; }
    Bezier bezier(std::size_t i) const noexcept;
    // The parameters where piece i starts and ends, without converting it.
    double bezier_lo(std::size_t i) const noexcept;
    double bezier_hi(std::size_t i) const noexcept;
    // The same written into `out`.
    void bezier_into(std::size_t i, Bezier& out) const noexcept;
    // The bounds of piece i (BezierBounds::of with directions), where the
    // level-0 boxes were made from them with `directions` and the curve has
    // a span tree: the pair and corner searches read them rather than
    // converting and bounding each piece again. Else nothing.
    const BezierBounds* bezier_bounds(std::size_t i) const noexcept { return bounds_.empty() ? nullptr : &bounds_[i]; }
    // A box holding piece i, cheaper than converting it: the box of its
    // supporting poles where the level-0 boxes come from them, its kept
    // bounds' box, else nothing. In line: the search asks it for every piece
    // of every block it opens.
    std::optional<BoundingBox3D> coarse_box(std::size_t i) const noexcept {
        if (!from_poles_) return bounds_.empty() ? std::nullopt : std::optional(bounds_[i].box);
        const Point3D* q = poles_.data() + knots_->first_pole(starts_[first_span_ + i]);
        BoundingBox3D box = BoundingBox3D::at(*q);
        for (std::size_t k = 1; k <= degree_; ++k) box.add_else_keep(*++q);
        return box;
    }
    const std::vector<double>& corners() const noexcept { return corners_; }
    // Whether the pieces trace a whole periodic curve (the last piece's end is
    // the first one's start).
    bool periodic() const noexcept { return periodic_; }

    // The tree: level 0 holds blocks of BLOCK pieces, each level above pairs
    // of nodes of the level below; every node has the box of its pieces and
    // the box of their leg directions.
    static constexpr std::size_t BLOCK = 8;
    struct Node {
        BoundingBox3D box;
        BoundingBox3D dirs;
        bool legs;
    };
    const std::vector<std::vector<Node>>& levels() const noexcept { return levels_; }

    // Curves with more spans than this are not given a span tree: their pieces
    // are converted when needed and their level-0 boxes come from the poles.
    static constexpr std::size_t LARGE_SPANS = 4096;

private:
    // The spans of a B-spline over [lo, hi] (false when the degree is too
    // high or the range leaves the domain), or a trimmed line's one piece.
    bool take_spline(const BSplineCurve3D& spline, double lo, double hi, bool trimmed);
    void take_segment(const Curve3D& line, double lo, double hi);
    // Level 0 of the tree, false when a point is not finite: one box per
    // block of the runs of poles its spans rest on; per span from its
    // supporting poles with their leg directions and the corners from the
    // knots; or per span from its piece's bounds with corners where the
    // one-sided derivatives differ (the seam of a whole periodic curve too).
    bool box_pole_runs(std::vector<Node>& level) const;
    bool box_spans_by_poles(std::vector<Node>& level);
    // The corners of a B-spline without weights, from its knots.
    void corners_from_knots();
    bool box_spans_by_beziers(std::vector<Node>& level, bool directions);
    // The levels above level 0, each pairing the nodes of the one below.
    void build_levels();

    const SpanTree* tree_ = nullptr;
    // A B-spline's knots, poles and weights, and its span starts (span i
    // runs between the knots of flat index starts_[i] and starts_[i] + 1).
    const KnotVector* knots_ = nullptr;
    std::span<const Point3D> poles_;
    std::span<const double> weights_;
    std::vector<std::size_t> starts_;
    std::size_t degree_ = 0;
    std::size_t first_span_ = 0;
    std::size_t count_ = 0;
    double lo_ = 0.0;
    double hi_ = 0.0;
    bool clip_ = false;
    Bezier single_{};
    bool from_poles_ = false;
    bool periodic_ = false;
    bool light_ = false;
    std::vector<std::vector<Node>> levels_;
    std::vector<double> corners_;
    std::vector<BezierBounds> bounds_;
};

// Bounds of the dot product of a vector in `dirs` with a vector in a − b.
std::array<double, 2> dot_bounds(const BoundingBox3D& dirs, const BoundingBox3D& a, const BoundingBox3D& b) noexcept;

}  // namespace tavrilon
