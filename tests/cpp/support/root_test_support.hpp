#pragma once
// Helpers shared by the root-solver tests: polynomials from chosen roots,
// pretty-printing of root lists and of the polynomial of a failing case.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <ostream>
#include <span>
#include <sstream>
#include <string>
#include <vector>

#include "math/real_roots.hpp"

namespace tavrilon {

// The coefficients and tolerance of a case, at full precision.
inline std::string described(std::span<const double> c, double tol) {
    std::ostringstream os;
    os.precision(17);
    os << "coefficients {";
    for (std::size_t i = 0; i < c.size(); ++i) os << (i > 0 ? ", " : "") << c[i];
    os << "}, tol " << tol;
    return os.str();
}

// The unit in the last place of the double nearest |x|.
inline long double ulp(long double x) {
    const double d = static_cast<double>(std::fabs(x));
    return std::nextafter(d, std::numeric_limits<double>::infinity()) - d;
}

inline std::ostream& operator<<(std::ostream& os, const RealRoot& r) {
    return os << "(" << r.value << ", " << r.multiplicity << ")";
}

inline std::ostream& operator<<(std::ostream& os, const RealRootList& list) {
    os << "[";
    for (const RealRoot& r : list) os << r << " ";
    return os << "]";
}

namespace test {

// Coefficients, lowest degree first, of lead·Π(x - r)·Π(x^2 + b x + c), expanded
// in extended precision and rounded once.
inline std::vector<double> poly_from_factors(double lead, const std::vector<double>& roots,
                                             const std::vector<std::pair<double, double>>& quadratics = {}) {
    std::vector<long double> c{static_cast<long double>(lead)};
    for (double r : roots) {
        std::vector<long double> next(c.size() + 1, 0.0L);
        for (std::size_t j = 0; j < c.size(); ++j) {
            next[j + 1] += c[j];
            next[j] -= static_cast<long double>(r) * c[j];
        }
        c = next;
    }
    for (const auto& [b, cc] : quadratics) {
        std::vector<long double> next(c.size() + 2, 0.0L);
        for (std::size_t j = 0; j < c.size(); ++j) {
            next[j + 2] += c[j];
            next[j + 1] += static_cast<long double>(b) * c[j];
            next[j] += static_cast<long double>(cc) * c[j];
        }
        c = next;
    }
    std::vector<double> out;
    for (long double v : c) out.push_back(static_cast<double>(v));
    return out;
}

inline RealRootList roots_list(std::initializer_list<RealRoot> items) {
    RealRootList out;
    for (const RealRoot& r : items) out.push(r);
    return out;
}

// Same multiplicities, values within `tol` each.
inline ::testing::AssertionResult roots_near(const RealRootList& got, const RealRootList& want, double tol) {
    bool ok = got.size() == want.size();
    for (std::size_t i = 0; ok && i < got.size(); ++i) {
        ok = got[i].multiplicity == want[i].multiplicity && std::fabs(got[i].value - want[i].value) <= tol;
    }
    if (ok) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "got " << got << " want " << want;
}

}  // namespace test
}  // namespace tavrilon
