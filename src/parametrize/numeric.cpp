/*
 * Samples a curve at evenly spaced parameters and projects each sample on its own, so nothing here
 * keeps u or v continuous where neighbouring samples fall on either side of a seam.
 */
#include "parametrize/numeric.hpp"

#include "values/fp.hpp"
#include "values/oversized_request.hpp"

namespace tavrilon {

std::size_t parametrize_sample_count(std::size_t n) {
    // At least two samples keep the divisor last at 1 or more.
    const std::size_t m = n >= 3 ? n : 2;
    if (m > MAX_RESULT_ITEMS) throw OversizedRequest(TOO_MANY_SAMPLES);
    return m;
}

std::vector<Point2D> parametrize_numeric(const CurveArg& curve, const Surface& surface, std::size_t n,
                                         const Tolerance& tol) {
    auto [a, b] = curve.bounds();
    if (!is_finite(a)) a = -10.0;
    if (!is_finite(b)) b = 10.0;
    const std::size_t m = parametrize_sample_count(n);
    std::vector<Point2D> out;
    out.reserve(m);
    const Curve3D& c = curve.curve();
    const double last = static_cast<double>(m - 1);
    for (std::size_t i = 0; i < m; ++i) {
        // Over [0, 2] with n = 5, t runs 0, 0.5, 1, 1.5, 2.
        const double t = (static_cast<double>(i) * (b - a)) / last + a;
        const SurfaceProjection p = surface.project_point(c.eval_point(t), tol);
        out.push_back({p.u, p.v});
    }
    return out;
}

}  // namespace tavrilon
