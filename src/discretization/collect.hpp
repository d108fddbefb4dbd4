#pragma once
// Assembling a polyline from the runs a step rule emits. A run is a stretch of
// the range cut into equal parameter steps that share one deviation bound; the
// collector appends the start of every step and the bounds of every segment,
// and `collect_runs` closes the polyline at the exact ends of the range.
//
// A step rule that walks its curve learns the total count only at the end. So
// that a total beyond MAX_SEGMENTS is refused before its points are built, the
// collector stores at most SEGMENTS_BEFORE_COUNTING segments and only counts
// the rest; `collect_runs` then walks again to build a larger result at its
// known size.

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <new>

#include "discretization/criteria.hpp"
#include "discretization/discretization.hpp"
#include "values/internal_failure.hpp"
#include "values/oversized_request.hpp"

namespace tavrilon::discretization {

// The largest number of segments a result may hold; a larger count (up to the
// 2^64 - 1 of a count search that found no count) cannot be held in memory and
// is refused with OversizedRequest (a std::bad_alloc) before anything is
// allocated for it.
inline constexpr std::uint64_t MAX_SEGMENTS = MAX_RESULT_ITEMS;

// Segments a collector stores before it only counts (about 50 MB of result).
inline constexpr std::uint64_t SEGMENTS_BEFORE_COUNTING = std::uint64_t{1} << 20;

// The largest count of equal steps over [first, last] (first < last) whose
// parameters still increase strictly once rounded: each step at least four
// units in the last place of the larger end. Only ranges a few units in the
// last place wide limit a count.
inline std::uint64_t distinct_steps(double first, double last) noexcept {
    const double end = std::fabs(first) > std::fabs(last) ? std::fabs(first) : std::fabs(last);
    // The next double above a finite end is one bit pattern up.
    const double unit = end >= 0.0 && end < std::numeric_limits<double>::max()
                            ? std::bit_cast<double>(std::bit_cast<std::uint64_t>(end) + 1) - end
                            : std::nextafter(end, INFINITY) - end;
    const double steps = std::floor((last - first) / (4.0 * unit));
    if (!(steps >= 1.0)) return 1;
    if (steps >= 18446744073709551616.0) return std::numeric_limits<std::uint64_t>::max();
    return static_cast<std::uint64_t>(steps);
}

// `count` equal steps over [first, last], every segment within the two bounds.
struct SegmentRun {
    double first = 0.0;
    double last = 0.0;
    std::uint64_t count = 0;
    double chord_deviation = 0.0;
    double angle_deviation = 0.0;
};

template <class P>
class RunCollector {
public:
    // Appends the run: the parameter and point of each step start (not the run's
    // end, which the next run or the closing step supplies) and count copies of
    // each bound. point_at(f, t) is the curve point at step fraction f and
    // parameter t.
    template <class PointAt>
    void add(const SegmentRun& run, PointAt&& point_at) {
        const Steps steps = append(run);
        if (steps.parameters != nullptr) write_steps(run, steps.parameters, steps.points, point_at);
    }

    // Where the parameters and points of a run's steps go.
    struct Steps {
        double* parameters = nullptr;
        P* points = nullptr;
    };

    // Counts the run and appends its bounds; returns the room for its count
    // parameters and points (nothing for a run of count 0, or once the
    // collector only counts), valid until the next call, to be filled by
    // write_steps. A total beyond MAX_SEGMENTS is refused at once.
    Steps append(const SegmentRun& run) {
        ++runs_;
        const std::uint64_t n = run.count;
        if (n == 0) return {};
        if (n > MAX_SEGMENTS - counted_) throw OversizedRequest(TOO_MANY_SEGMENTS);
        const std::uint64_t held = counted_;
        counted_ += n;
        if (n > storable_) {
            storable_ = 0;
            return {};
        }
        storable_ -= n;
        make_room(static_cast<std::size_t>(held + n) + 1);
        const auto count = static_cast<std::size_t>(n);
        const std::size_t start = result_.points.size();
        result_.parameters.resize(start + count);
        result_.points.resize(start + count);
        result_.chord_deviations.insert(result_.chord_deviations.end(), count, run.chord_deviation);
        result_.angle_deviations.insert(result_.angle_deviations.end(), count, run.angle_deviation);
        return {result_.parameters.data() + start, result_.points.data() + start};
    }

    // The parameter and point of each step start of the run: step k has the
    // fraction f = k·(1/count) and the parameter (last - first)·f + first.
    template <class PointAt>
    static void write_steps(const SegmentRun& run, double* parameters, P* points, PointAt&& point_at) {
        const auto count = static_cast<std::size_t>(run.count);
        const double step = 1.0 / static_cast<double>(run.count);
        const double span = run.last - run.first;
        for (std::size_t k = 0; k < count; ++k) {
            const double f = static_cast<double>(k) * step;
            const double t = span * f + run.first;
            parameters[k] = t;
            points[k] = point_at(f, t);
        }
    }

    // Room for `segments` more segments (and the closing point) in one step,
    // when the step rule knows them ahead of its runs. A total beyond what the
    // collector stores is left for `append` to count.
    void reserve(std::uint64_t segments) {
        if (segments > storable_ || !complete()) return;
        make_room(static_cast<std::size_t>(counted_ + segments) + 1);
    }

    std::uint64_t runs() const noexcept { return runs_; }
    // Every segment appended, stored or only counted.
    std::uint64_t segments() const noexcept { return counted_; }
    // Whether every segment appended is stored.
    bool complete() const noexcept { return counted_ == result_.chord_deviations.size(); }
    void clear() noexcept {
        result_.parameters.clear();
        result_.points.clear();
        result_.chord_deviations.clear();
        result_.angle_deviations.clear();
        runs_ = 0;
        counted_ = 0;
        storable_ = SEGMENTS_BEFORE_COUNTING;
    }
    // Empties the collector, releasing its room, and makes it store
    // `segments` segments (at most MAX_SEGMENTS), with room for exactly that
    // many.
    void store(std::uint64_t segments) {
        result_ = Discretization<P>{};
        runs_ = 0;
        counted_ = 0;
        storable_ = segments;
        reserve_points(static_cast<std::size_t>(segments) + 1);
    }
    Discretization<P>& result() noexcept { return result_; }

private:
    // Room for `points` points, growing geometrically.
    void make_room(std::size_t points) {
        if (result_.points.capacity() >= points) return;
        reserve_points(std::max(points, 2 * result_.points.capacity()));
    }

    void reserve_points(std::size_t points) {
        result_.parameters.reserve(points);
        result_.points.reserve(points);
        result_.chord_deviations.reserve(points - 1);
        result_.angle_deviations.reserve(points - 1);
    }

    Discretization<P> result_;
    std::uint64_t runs_ = 0;
    std::uint64_t counted_ = 0;
    // Segments that may still be stored; 0 once the collector only counts.
    std::uint64_t storable_ = SEGMENTS_BEFORE_COUNTING;
};

// The polyline of a curve over [first, last] (first < last): runs(criteria,
// minimum, collector) emits the runs of the curve's step rule with at least
// `minimum` segments each, and point(t) evaluates the curve. A closed curve
// whose first pass gave two segments or fewer is cut again with the minimum
// raised to ⌈3 / runs⌉, so it has three segments at least; its last point is an
// exact copy of its first. A result larger than the collector stores at first
// is cut again into room made for its counted size. The parameters start and
// end exactly at the range ends, and the end points are the curve's own.
template <class P, class Runs, class PointAtParameter>
Discretization<P> collect_runs(Runs&& runs, PointAtParameter&& point, bool closed,
                               const DiscretizationCriteria& criteria, double first, double last) {
    RunCollector<P> sink;
    std::uint64_t minimum = 1;
    runs(criteria, minimum, sink);
    if (closed && sink.segments() <= 2) {
        const std::uint64_t r = sink.runs();
        if (r == 0) throw InternalFailure("discretization: a closed curve produced no run");
        minimum = (3 + r - 1) / r;
        sink.clear();
        runs(criteria, minimum, sink);
    }
    if (!sink.complete()) {
        sink.store(sink.segments());
        runs(criteria, minimum, sink);
        if (!sink.complete()) throw InternalFailure("discretization: a second cut counted more segments");
    }
    if (sink.segments() == 0) throw InternalFailure("discretization: the curve produced no segment");
    Discretization<P>& d = sink.result();
    const P start = point(first);
    d.parameters.push_back(last);
    d.points.push_back(start);
    d.parameters.front() = first;
    d.points.front() = start;
    d.parameters.back() = last;
    if (!closed) d.points.back() = point(last);
    return std::move(d);
}

}  // namespace tavrilon::discretization
