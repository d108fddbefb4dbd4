#pragma once
// Local minima of the distance between two curves.

#include <algorithm>
#include <utility>
#include <vector>

#include "values/fp.hpp"

namespace tavrilon {

// One local minimum: the parameter on each curve and the distance between the
// two points.
struct CurveCurveExtremum {
    double first_param = 0.0;
    double second_param = 0.0;
    double distance = 0.0;
    friend bool operator==(const CurveCurveExtremum&, const CurveCurveExtremum&) = default;
};

// Stable sort ascending by distance in the total order.
inline void sort_by_distance(std::vector<CurveCurveExtremum>& extrema) {
    std::stable_sort(extrema.begin(), extrema.end(), [](const CurveCurveExtremum& x, const CurveCurveExtremum& y) {
        return total_order_less(x.distance, y.distance);
    });
}

// The local minima of the distance between two curves, ascending by distance
// (by_distance sorts the minima a search found).
class CurveCurveExtrema {
public:
    static CurveCurveExtrema by_distance(std::vector<CurveCurveExtremum> extrema) {
        sort_by_distance(extrema);
        return CurveCurveExtrema(std::move(extrema));
    }

    const std::vector<CurveCurveExtremum>& minima() const& noexcept { return minima_; }
    // From a temporary: the list itself, so that it outlives the result.
    std::vector<CurveCurveExtremum> minima() && noexcept { return std::move(minima_); }
    std::vector<CurveCurveExtremum> into_minima() && noexcept { return std::move(minima_); }

private:
    explicit CurveCurveExtrema(std::vector<CurveCurveExtremum> minima) noexcept : minima_(std::move(minima)) {}

    std::vector<CurveCurveExtremum> minima_;
};

}  // namespace tavrilon
