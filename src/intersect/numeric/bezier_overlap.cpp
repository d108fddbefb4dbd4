#include "intersect/numeric/bezier_overlap.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>

#include "bspline/de_casteljau.hpp"
#include "math/binomials.hpp"
#include "math/stationary_slack.hpp"

namespace tavrilon {

namespace {

// The bound of the header for pieces of one degree, y read backwards when
// `reversed`: whether every M_k lies within `limit`.
bool ratios_within(const BezierPiece& x, const BezierPiece& y, bool reversed, double limit) noexcept {
    const std::size_t n = x.degree;
    std::array<double, PIECE_CAPACITY> binomial{};
    binomial_row(n, binomial);
    std::array<Point3D, PIECE_CAPACITY> p;
    std::array<Point3D, PIECE_CAPACITY> q;
    std::array<double, PIECE_CAPACITY> wp;
    std::array<double, PIECE_CAPACITY> wq;
    for (std::size_t i = 0; i <= n; ++i) {
        const HomogeneousPoint& hy = y.h[reversed ? n - i : i];
        if (!(x.h[i][3] > 0.0) || !(hy[3] > 0.0)) return false;
        p[i] = de_casteljau::cartesian(x.h[i]);
        q[i] = de_casteljau::cartesian(hy);
        wp[i] = binomial[i] * x.h[i][3];
        wq[i] = binomial[i] * hy[3];
    }
    const double limit2 = limit * limit;
    for (std::size_t k = 0; k <= 2 * n; ++k) {
        Vector3D sum{0.0, 0.0, 0.0};
        double weight = 0.0;
        for (std::size_t i = k > n ? k - n : 0; i <= std::min(k, n); ++i) {
            const double w = wp[i] * wq[k - i];
            sum = sum + w * (p[i] - q[k - i]);
            weight += w;
        }
        if (!(squared_magnitude(sum) <= limit2 * weight * weight)) return false;
    }
    return true;
}

bool within(double limit, Point3D p, Point3D q) noexcept { return squared_magnitude(p - q) <= limit * limit; }

}  // namespace

bool overlap_within(const BezierPiece& x, const BezierBounds& bx, const BezierPiece& y, const BezierBounds& by,
                    double confusion) noexcept {
    // The ends are M_0 and M_2n: first the direction they allow.
    const double reach = std::max(bx.box.largest_magnitude(), by.box.largest_magnitude());
    const double limit = confusion + rounding_of(reach, confusion);
    const bool ahead = within(limit, bx.first, by.first) && within(limit, bx.last, by.last);
    const bool back = within(limit, bx.first, by.last) && within(limit, bx.last, by.first);
    if (!ahead && !back) return false;
    if (std::max(x.degree, y.degree) >= PIECE_CAPACITY) return false;
    const auto test = [&](const BezierPiece& u, const BezierPiece& v) {
        return (ahead && ratios_within(u, v, false, limit)) || (back && ratios_within(u, v, true, limit));
    };
    if (x.degree < y.degree) return test(raised_bezier(x, y.degree), y);
    if (y.degree < x.degree) return test(x, raised_bezier(y, x.degree));
    return test(x, y);
}

}  // namespace tavrilon
