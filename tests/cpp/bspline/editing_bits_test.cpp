/*
 * Runs insertion, removal, elevation and cutting over a catalogue of curves and folds everything
 * they return into one 64-bit digest per curve and family of operations. Each family function
 * feeds its results, refusals included, to a Digest in a fixed order, and the test looks up the
 * expected value under "curve name/family name". A digest therefore depends on the input curve,
 * the parameter values written in the family function and the order of its calls; changing any of
 * these calls for new pinned values even when the kernels are untouched.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <type_traits>
#include <vector>

#include "bspline/editing/cutting.hpp"
#include "bspline/editing/elevation.hpp"
#include "bspline/editing/insertion.hpp"
#include "bspline/editing/removal.hpp"
#include "curves/bspline_editing.hpp"
#include "editing_support.hpp"
#include "param_name.hpp"

// Every editing result on the catalogue, hashed bit for bit: a kernel that is
// restructured for speed must give the very same knots, poles and weights.
// The pinned digests were taken from the straightforward implementation; the
// periodic removals with a seam of two or more copies were taken again once
// the end of the period removed a seam copy exactly as its start does.

namespace tavrilon {
namespace {

using namespace testing_support;

// Running hash with one add overload per result type; the composite ones break their value down
// until only integers and doubles remain. Lists are preceded by their length and optional parts by
// a flag, so values that move from one list to its neighbour still change the digest.
class Digest {
public:
    // Folds in the eight bytes from the lowest up, xor first and multiply second, as FNV-1a does.
    // Taking the bytes by shifting makes the result independent of the machine's byte order, and
    // the multiplication wraps modulo 2^64 by design.
    void add(std::uint64_t v) {
        for (int i = 0; i < 8; ++i) {
            h_ ^= (v >> (8 * i)) & 0xff;
            h_ *= 0x100000001b3ULL;
        }
    }
    // Hashes the representation, not the value: a change in the last bit shows, and 0.0 and -0.0
    // count as different.
    void add(double d) { add(std::bit_cast<std::uint64_t>(d)); }
    void add(const Point3D& q) {
        add(q.x);
        add(q.y);
        add(q.z);
    }
    void add(const KnotVector& kv) {
        // The explicit std::uint64_t matters: a bare bool would convert equally well to the
        // integer and the double overload, and the call would be ambiguous.
        add(std::uint64_t{kv.degree()});
        add(std::uint64_t{kv.is_periodic()});
        add(std::uint64_t{kv.pole_count()});
        add(std::uint64_t{kv.first_multiplicity()});
        add(std::uint64_t{kv.flat().size()});
        for (double k : kv.flat()) add(k);
    }
    void add(const CartesianPoles& cp) {
        add(std::uint64_t{cp.poles.size()});
        for (const Point3D& q : cp.poles) add(q);
        // The flag separates a result without weights from one whose weights all happen to be 1.
        add(std::uint64_t{cp.weights.has_value()});
        if (cp.weights) {
            add(std::uint64_t{cp.weights->size()});
            for (double w : *cp.weights) add(w);
        }
    }
    void add(const BSplineCurve3D& c) {
        add(c.knot_vector());
        // Repacks the curve's poles and weights so that they go through the CartesianPoles
        // overload and are hashed by the same rules.
        add(CartesianPoles{std::vector<Point3D>(c.poles().begin(), c.poles().end()), c.weights()});
    }
    template <class T, class E>
    void add(const std::expected<T, E>& r) {
        // A refusal is a pinned result too. The error's numeric value goes in, so failing for
        // another reason changes the digest, and so does renumbering the error enum.
        add(std::uint64_t{r.has_value()});
        if (r) {
            add(*r);
        } else {
            add(static_cast<std::uint64_t>(r.error()));
        }
    }
    template <class A, class B>
    void add(const std::pair<A, B>& pr) {
        add(pr.first);
        // Integral second members are widened to 64 bits here to avoid an ambiguous overload;
        // anything else goes to the overload for its type.
        if constexpr (std::is_integral_v<B>) {
            add(static_cast<std::uint64_t>(pr.second));
        } else {
            add(pr.second);
        }
    }
    void add(const editing::EditResult& r) {
        add(r.knots);
        add(r.poles);
    }
    void add(const std::vector<editing::Piece>& pieces) {
        add(std::uint64_t{pieces.size()});
        for (const editing::Piece& p : pieces) {
            add(p.knots);
            add(p.poles);
        }
    }
    void add(const std::optional<editing::Removed>& r) {
        // An empty optional adds just the zero flag, while a successful removal also adds the
        // edited result and its count.
        add(std::uint64_t{r.has_value()});
        if (r) {
            add(r->edited);
            add(std::uint64_t{r->count});
        }
    }
    std::uint64_t value() const { return h_; }

private:
    // A nonzero start is needed: from zero, leading zero bytes would leave the state at zero and
    // go unnoticed.
    std::uint64_t h_ = 0xcbf29ce484222325ULL;
};

std::vector<double> interior_knots(const BSplineCurve3D& c) {
    std::vector<double> out;
    const Domain d = c.bounds();
    for (double k : c.knots()) {
        // A periodic curve keeps the knots on both ends of its domain, so the seam gets removed
        // too; otherwise the ends are left out. With bounds [0, 1] and knots 0, 0.5, 1 the
        // periodic curve yields all three, the other only 0.5. Knots outside the domain are
        // dropped in both cases.
        if (c.is_periodic() ? (d.start <= k && k <= d.end) : (d.start < k && k < d.end)) out.push_back(k);
    }
    return out;
}

std::uint64_t insertion_digest(const BSplineCurve3D& c) {
    Digest h;
    const std::vector<double> br = c.knot_vector().breaks();
    // The lists cover a single new knot, a doubled one, several spans at once, both ends of the
    // domain, and a value near the middle that is already a break, whose multiplicity then grows.
    std::vector<std::vector<double>> lists{
        {inside_span(c, 0, 0.37)},
        {inside_span(c, 1, 0.5), inside_span(c, 1, 0.5)},
        {inside_span(c, 0, 0.2), inside_span(c, 0, 0.7), inside_span(c, 2, 0.5), inside_span(c, 5, 0.25)},
        {br.front()},
        {br.back()},
        {br.front(), br.front(), br.back()},
        {br[br.size() / 2]},
        {br[br.size() / 2], br[br.size() / 2], inside_span(c, 3, 0.9)},
    };
    // Each list is copied so that it can be sorted: the literals above mix breaks and span points
    // without regard to order.
    for (std::vector<double> list : lists) {
        std::sort(list.begin(), list.end());
        h.add(refine_knots(c, list));
    }
    // The count of 30 goes far past the degree of the low-degree curves. Whatever comes back, a
    // curve or an error, is hashed.
    for (std::uint32_t times : {1u, 2u, 3u, 30u}) {
        h.add(insert_knot(c, inside_span(c, 2, 0.3), times));
        h.add(insert_knot(c, br[br.size() / 2], times));
        h.add(insert_knot(c, br.front(), times));
    }
    return h.value();
}

std::uint64_t removal_digest(const BSplineCurve3D& c) {
    Digest h;
    const std::vector<double> knots = interior_knots(c);
    // Every call starts again from the unmodified curve, so removals do not build on one another
    // here. The last argument ranges from 1e9 down to 0.0 to pin both generous and strict
    // settings.
    for (double u : knots) {
        h.add(remove_knot(c, u, 1, 1e9));
        h.add(remove_knot(c, u, static_cast<std::uint32_t>(c.degree()), 1e-3));
        h.add(remove_knot(c, u, 2, 0.5));
        h.add(remove_knot(c, u, 1, 0.0));
    }
    // Here the whole list goes in with one call, unlike the single removals above.
    h.add(remove_knots(c, knots, 1.0));
    h.add(remove_knots(c, knots, 1e9));
    const double v = inside_span(c, 1, 0.43);
    // Removes knots that were just inserted, first both copies and then only one of them, under a
    // tight 1e-9. The check guards the dereference: if the insertion is refused, nothing is hashed
    // for this part.
    const auto inserted = insert_knot(c, v, 2);
    if (inserted) {
        h.add(remove_knot(*inserted, v, 2, 1e-9));
        h.add(remove_knot(*inserted, v, 1, 1e-9));
    }
    return h.value();
}

std::uint64_t elevation_digest(const BSplineCurve3D& c) {
    Digest h;
    for (std::uint64_t t : {0, 1, 2, 4}) {
        // Degrees above the limit are skipped, not hashed as errors. A cubic, limit permitting, is
        // raised to 3, 4, 5 and 7, where t = 0 pins the case that asks for no elevation. Moving
        // MAX_BSPLINE_DEGREE can thus change the digests of high-degree curves.
        if (c.degree() + t <= MAX_BSPLINE_DEGREE) h.add(elevate_degree(c, t));
    }
    return h.value();
}

std::uint64_t cut_digest(const BSplineCurve3D& c) {
    Digest h;
    const std::vector<double> br = c.knot_vector().breaks();
    for (double f : {0.5, 0.01, 0.99}) {
        for (std::size_t s = 0; s < 4; ++s) h.add(split_at(c, inside_span(c, s, f)));
    }
    // Visits the breaks strictly between the domain ends. Each is tried exactly, then at the
    // neighbouring double above and below, where a span lookup or a snap to the knot is most
    // likely to change its answer.
    for (std::size_t i = 1; i + 1 < br.size(); ++i) {
        h.add(split_at(c, br[i]));
        h.add(split_at(c, std::nextafter(br[i], br[i] + 1.0)));
        h.add(split_at(c, std::nextafter(br[i], br[i] - 1.0)));
    }
    h.add(extract(c, inside_span(c, 0, 0.3), inside_span(c, 2, 0.6)));
    h.add(extract(c, br.front(), br.back()));
    h.add(extract(c, br.front(), inside_span(c, 1, 0.5)));
    h.add(extract(c, inside_span(c, 1, 0.5), br.back()));
    if (c.is_periodic()) {
        const double period = *c.period();
        for (double shift : {-3.0, 1.0, 1e6}) {
            // The end lies one period further on than the start's shift, so the range runs from
            // span 2 over the seam into span 1 with its end still after its start.
            h.add(extract(c, inside_span(c, 2, 0.4) + shift * period, inside_span(c, 1, 0.7) + (shift + 1) * period));
            // A range of 0.3 periods across the seam: on [0, 10] with shift 1 it runs from 19 to
            // 22. The shift of 1e6 periods makes rounding in the reduction to the base period
            // visible.
            h.add(extract(c, br.back() - 0.1 * period + shift * period, br.back() + 0.2 * period + shift * period));
        }
    }
    for (const BSplineCurve3D& piece : to_bezier_pieces(c)) h.add(piece);
    h.add(reversed(c));
    return h.value();
}

// The kernels on a 3-row grid over the curve's knots, in both layouts.
std::uint64_t grid_digest(const BSplineCurve3D& c) {
    Digest h;
    const KnotVector& kv = c.knot_vector();
    const std::size_t n = kv.pole_count();
    // The fixed seed makes the grid repeatable. Points and weights are drawn alternately from the
    // same generator, so reordering the draws would alter the grid digests.
    Random rng(77);
    std::vector<Point3D> grid;
    std::vector<double> w;
    for (std::size_t i = 0; i < 3 * n; ++i) {
        grid.push_back(rng.point(4.0));
        w.push_back(rng.uniform(0.4, 2.5));
    }
    std::vector<Point3D> t(3 * n);
    std::vector<double> tw(3 * n);
    // Builds the transposed copy, with the 3-wide direction running fastest. For n = 4 the entry
    // iu = 2, iv = 1 moves from 2 * 4 + 1 = 9 in grid to 1 * 3 + 2 = 5 in t. Weights move along
    // with their poles.
    for (std::size_t iu = 0; iu < 3; ++iu) {
        for (std::size_t iv = 0; iv < n; ++iv) {
            t[iv * 3 + iu] = grid[iu * n + iv];
            tw[iv * 3 + iu] = w[iu * n + iv];
        }
    }
    const std::vector<double> br = kv.breaks();
    // The first value is repeated on purpose, so one knot is inserted twice in a single edit.
    std::vector<double> values{inside_span(c, 0, 0.3), inside_span(c, 0, 0.3), inside_span(c, 2, 0.6)};
    std::sort(values.begin(), values.end());
    const std::vector<double> removals = interior_knots(c);
    std::vector<double> cuts{inside_span(c, 0, 0.2), inside_span(c, 1, 0.5), inside_span(c, 2, 0.8)};
    std::sort(cuts.begin(), cuts.end());
    // Sorting first brings equal values together, so after this the cuts are strictly increasing.
    cuts.erase(std::unique(cuts.begin(), cuts.end()), cuts.end());
    for (bool rational : {false, true}) {
        for (bool along_u : {false, true}) {
            const std::span<const Point3D> poles = along_u ? std::span<const Point3D>(t)
                                                           : std::span<const Point3D>(grid);
            // Stays empty in the non-rational rounds, which tells the kernels that there are no
            // weights.
            std::span<const double> weights;
            if (rational) weights = along_u ? std::span<const double>(tw) : std::span<const double>(w);
            // The layout must match the array chosen above: grid goes with the along-v layout, t
            // with the along-u one. Both feed the same digest and are not compared with each
            // other.
            const PoleLayout layout = along_u ? PoleLayout::grid_along_u(3) : PoleLayout::grid_along_v(3);
            h.add(editing::edit(editing::Insertion{values}, kv, poles, weights, layout));
            h.add(editing::edit(editing::Elevation{2}, kv, poles, weights, layout));
            h.add(editing::remove_knots(kv, poles, weights, layout, removals, 1e9));
            h.add(editing::remove_knots(kv, poles, weights, layout, removals, 0.3));
            // A cut list needs two values to bound a piece; with fewer, this step adds nothing to
            // the digest.
            if (cuts.size() >= 2) h.add(editing::cut(kv, poles, weights, layout, cuts));
        }
    }
    return h.value();
}

// The name is the second half of the key in the pinned table, so renaming a family orphans its
// rows.
struct Family {
    const char* name;
    std::uint64_t (*digest)(const BSplineCurve3D&);
};

const Family FAMILIES[] = {
    {"insert", insertion_digest}, {"remove", removal_digest}, {"elevate", elevation_digest},
    {"cut", cut_digest},          {"grid", grid_digest},
};

// name/family -> digest.
const std::map<std::string, std::uint64_t>& pinned() {
    // Built once on the first call and then shared by all test cases. Rows are only ever looked up
    // by key, so one whose curve has left the catalogue stays behind without failing anything.
    static const std::map<std::string, std::uint64_t> table{
        {"clamped_cubic/insert", 0x58212c0364d8be16ULL},
        {"clamped_cubic/remove", 0xc660b275844708c5ULL},
        {"clamped_cubic/elevate", 0x60524335b5f17261ULL},
        {"clamped_cubic/cut", 0xe40255147824c959ULL},
        {"clamped_cubic/grid", 0x99cfdc1146caf3f1ULL},
        {"clamped_cubic_rational/insert", 0x7556d8e4b694fa28ULL},
        {"clamped_cubic_rational/remove", 0x6b165268a1231d32ULL},
        {"clamped_cubic_rational/elevate", 0xe867177b10960817ULL},
        {"clamped_cubic_rational/cut", 0xef2c611532615664ULL},
        {"clamped_cubic_rational/grid", 0x1d1399b2df238d79ULL},
        {"unclamped_cubic/insert", 0x3f605d6e57b31cd0ULL},
        {"unclamped_cubic/remove", 0x3b7217e53b474ee5ULL},
        {"unclamped_cubic/elevate", 0x7395cc6961d62445ULL},
        {"unclamped_cubic/cut", 0xee03967a02e0818eULL},
        {"unclamped_cubic/grid", 0xfdb6f69c89111d2dULL},
        {"unclamped_quadratic_rational/insert", 0xfab6838e4909a647ULL},
        {"unclamped_quadratic_rational/remove", 0x696e9a61825d558bULL},
        {"unclamped_quadratic_rational/elevate", 0x29566b67a0371afdULL},
        {"unclamped_quadratic_rational/cut", 0x6c98fa93ce33e511ULL},
        {"unclamped_quadratic_rational/grid", 0x3db98baf01174bb5ULL},
        {"degree_1/insert", 0xa643adeb75b1f4b3ULL},
        {"degree_1/remove", 0x827f48bbb105fa99ULL},
        {"degree_1/elevate", 0x9f0d6384602ef12eULL},
        {"degree_1/cut", 0x7761aa9ac0a0e4e0ULL},
        {"degree_1/grid", 0xbea065e757d10839ULL},
        {"degree_1_rational_unclamped/insert", 0x43cbbdbda2b7d381ULL},
        {"degree_1_rational_unclamped/remove", 0x95f5e29b03083a15ULL},
        {"degree_1_rational_unclamped/elevate", 0x6a5b9f7807b06ab6ULL},
        {"degree_1_rational_unclamped/cut", 0x8962ce4b349fc797ULL},
        {"degree_1_rational_unclamped/grid", 0xf33c6cf9ad5d4b1ULL},
        {"degree_2_clamped/insert", 0xecc4a48be78aa6afULL},
        {"degree_2_clamped/remove", 0xc5f6caa785bfa4adULL},
        {"degree_2_clamped/elevate", 0x80e2b23ba1e1818bULL},
        {"degree_2_clamped/cut", 0x7343e7c4e1020498ULL},
        {"degree_2_clamped/grid", 0x2e27b4e593702c5dULL},
        {"periodic_cubic_m0_1/insert", 0x195e4445c1c262dfULL},
        {"periodic_cubic_m0_1/remove", 0x950784b9a86aac7cULL},
        {"periodic_cubic_m0_1/elevate", 0xf4cd4243353bbdceULL},
        {"periodic_cubic_m0_1/cut", 0x308e7cb1ae6cec0fULL},
        {"periodic_cubic_m0_1/grid", 0x9263e6f6bc044005ULL},
        {"periodic_cubic_m0_2/insert", 0x21a17490d4bf1d0dULL},
        {"periodic_cubic_m0_2/remove", 0x8a2dd907bbb3c2a4ULL},
        {"periodic_cubic_m0_2/elevate", 0x5e358a6db042a658ULL},
        {"periodic_cubic_m0_2/cut", 0x2100bbf061ff8e4cULL},
        {"periodic_cubic_m0_2/grid", 0xe1690cec60a69c09ULL},
        {"periodic_quadratic_rational/insert", 0x8198ee9cc6651381ULL},
        {"periodic_quadratic_rational/remove", 0xb3954a2e78783c01ULL},
        {"periodic_quadratic_rational/elevate", 0x90197ded5186c007ULL},
        {"periodic_quadratic_rational/cut", 0x3646e22911bd3279ULL},
        {"periodic_quadratic_rational/grid", 0x20fcf43cecf21191ULL},
        {"periodic_degree_1/insert", 0xb3c2eac9699005b6ULL},
        {"periodic_degree_1/remove", 0xc36630c2248c1ce9ULL},
        {"periodic_degree_1/elevate", 0xbdaa3152c4161675ULL},
        {"periodic_degree_1/cut", 0xe2bebe3dd2533fb0ULL},
        {"periodic_degree_1/grid", 0x2df717f122434251ULL},
        {"periodic_quartic_rational_three_poles/insert", 0x39099b22a5b734a3ULL},
        {"periodic_quartic_rational_three_poles/remove", 0x5af5efe7bf33b451ULL},
        {"periodic_quartic_rational_three_poles/elevate", 0x7c8c5f50aba5046ULL},
        {"periodic_quartic_rational_three_poles/cut", 0x45ec018396b8d3cbULL},
        {"periodic_quartic_rational_three_poles/grid", 0xc10b621ef60bc4a9ULL},
        {"degree_5_clamped/insert", 0xfb31ca0034a30b2ULL},
        {"degree_5_clamped/remove", 0x827a3ca692f93fb0ULL},
        {"degree_5_clamped/elevate", 0xd8829331550a32cbULL},
        {"degree_5_clamped/cut", 0x813cdd9cabe57b86ULL},
        {"degree_5_clamped/grid", 0xa4b632f806af8325ULL},
        {"degree_7_rational/insert", 0x47d233302cee16a3ULL},
        {"degree_7_rational/remove", 0x55bcbc3cb4d523c4ULL},
        {"degree_7_rational/elevate", 0xd64a92893feba74ULL},
        {"degree_7_rational/cut", 0x4a01dfa29b0e861bULL},
        {"degree_7_rational/grid", 0x6d95a36b8e153d15ULL},
        {"degree_9_clamped_rational/insert", 0x9694e8d5b511aa54ULL},
        {"degree_9_clamped_rational/remove", 0xb8330b60cc79a075ULL},
        {"degree_9_clamped_rational/elevate", 0xb05e28696064f24ULL},
        {"degree_9_clamped_rational/cut", 0x949ec2e19596ffULL},
        {"degree_9_clamped_rational/grid", 0xc2f4060094f7bc1ULL},
        {"degree_9_periodic/insert", 0xde368a4f7d43f042ULL},
        {"degree_9_periodic/remove", 0x2ab4b39010d82c00ULL},
        {"degree_9_periodic/elevate", 0xb514046328445d81ULL},
        {"degree_9_periodic/cut", 0xa326c23d52360562ULL},
        {"degree_9_periodic/grid", 0xe40aef523a0327dULL},
        {"degree_25_bezier/insert", 0xe0fd81326698e530ULL},
        {"degree_25_bezier/remove", 0x970c8463f470bb54ULL},
        {"degree_25_bezier/elevate", 0x4618a11f896caab1ULL},
        {"degree_25_bezier/cut", 0xe5fb471388e4e343ULL},
        {"degree_25_bezier/grid", 0xc1dcccd5798d25f1ULL},
        {"degree_25_rational/insert", 0xe04544b99bceb20aULL},
        {"degree_25_rational/remove", 0xdbf20e954681f8bdULL},
        {"degree_25_rational/elevate", 0x487872f41c637c6bULL},
        {"degree_25_rational/cut", 0x7f3d019a8cfcd2eULL},
        {"degree_25_rational/grid", 0x124392494a592201ULL},
        {"periodic_cubic_m0_p/insert", 0xd0bd59b5a63a573cULL},
        {"periodic_cubic_m0_p/remove", 0x9b4e071a3f3adcb1ULL},
        {"periodic_cubic_m0_p/elevate", 0x7337a9356879589aULL},
        {"periodic_cubic_m0_p/cut", 0xc7991871d2ebbf4cULL},
        {"periodic_cubic_m0_p/grid", 0xd368855498a343e9ULL},
        {"periodic_quadratic_m0_p_rational/insert", 0xb7fcd46c2c42ba74ULL},
        {"periodic_quadratic_m0_p_rational/remove", 0xe3eba42afae2a2abULL},
        {"periodic_quadratic_m0_p_rational/elevate", 0x830f5209706e7157ULL},
        {"periodic_quadratic_m0_p_rational/cut", 0x5de68cd394a3fcdeULL},
        {"periodic_quadratic_m0_p_rational/grid", 0x359c15623497095dULL},
        {"degree_5_periodic_rational/insert", 0x8d1c9dae0c554fe9ULL},
        {"degree_5_periodic_rational/remove", 0x4a8f9381ac772ed3ULL},
        {"degree_5_periodic_rational/elevate", 0x1d6b3b8634bf1f2aULL},
        {"degree_5_periodic_rational/cut", 0x5642054308e11a5bULL},
        {"degree_5_periodic_rational/grid", 0xd7658f4f72e56429ULL},
        {"degree_2_unclamped_end/insert", 0xb7e99f0fd1e74e31ULL},
        {"degree_2_unclamped_end/remove", 0x206ff544e0b62922ULL},
        {"degree_2_unclamped_end/elevate", 0xc8a66c919a712ca4ULL},
        {"degree_2_unclamped_end/cut", 0xcbfe9f968168214bULL},
        {"degree_2_unclamped_end/grid", 0xbf4a51ff7c2a5569ULL},
    };
    return table;
}

class EditingBits : public ::testing::TestWithParam<CatalogueCase> {};

TEST_P(EditingBits, MatchPinnedDigests) {
    const BSplineCurve3D c = catalogue_curve(GetParam(), 31);
    // All families run within one test case per curve. Both failure paths below are non-fatal, so
    // a mismatch in one family does not hide the others.
    for (const Family& f : FAMILIES) {
        const std::string key = GetParam().name + "/" + f.name;
        const std::uint64_t got = f.digest(c);
        const auto at = pinned().find(key);
        if (at == pinned().end()) {
            // Prints the missing row in the table's own syntax, ready to be pasted into it once
            // the result is known to be right.
            ADD_FAILURE() << "no pinned digest: {\"" << key << "\", 0x" << std::hex << got << "ULL},";
        } else {
            EXPECT_EQ(got, at->second) << key << " now 0x" << std::hex << got;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Catalogue, EditingBits, ::testing::ValuesIn(editing_catalogue()), ParamName{});

}  // namespace
}  // namespace tavrilon
