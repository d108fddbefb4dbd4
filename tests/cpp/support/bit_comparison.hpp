/*
 * Compares results through a chain of calls that ends in result(). The overloads for points,
 * vectors and frames break down into comparisons of single doubles, and the first mismatch is kept
 * while later ones are ignored. The order of the calls therefore decides which difference is
 * reported.
 */
#pragma once
// Bit-for-bit comparison of results field by field, naming the first field
// that differs: -0 and +0 differ, a NaN equals only the same NaN.

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <sstream>
#include <string>

#include "values/frame.hpp"
#include "values/point.hpp"
#include "values/vector.hpp"

namespace tavrilon::testing_support {

// Collects the first difference between values compared field by field.
class BitComparison {
public:
    // Compares the bit patterns because == would call -0 and +0 equal and a NaN different from
    // itself. The message prints 17 significant digits, enough to tell any two distinct finite
    // doubles apart.
    BitComparison& field(const std::string& name, double got, double want) {
        if (failed_ || std::bit_cast<std::uint64_t>(got) == std::bit_cast<std::uint64_t>(want)) return *this;
        std::ostringstream os;
        os.precision(17);
        os << name << " is " << got << " where the reference has " << want;
        failed_ = true;
        message_ = os.str();
        return *this;
    }
    BitComparison& field(const std::string& name, Point3D got, Point3D want) {
        return field(name + ".x", got.x, want.x).field(name + ".y", got.y, want.y).field(name + ".z", got.z, want.z);
    }
    BitComparison& field(const std::string& name, Vector3D got, Vector3D want) {
        return field(name + ".x", got.x, want.x).field(name + ".y", got.y, want.y).field(name + ".z", got.z, want.z);
    }
    // Names nest, so a frame called "f" can report "f origin.x".
    BitComparison& field(const std::string& name, const Frame3D& got, const Frame3D& want) {
        return field(name + " origin", got.origin, want.origin)
            .field(name + " x", got.x_direction, want.x_direction)
            .field(name + " y", got.y_direction, want.y_direction)
            .field(name + " z", got.z_direction, want.z_direction);
    }
    // Compares sizes as integers, where field would convert them to double. Called before the
    // elements, it reports a length mismatch first.
    BitComparison& count(const std::string& name, std::size_t got, std::size_t want) {
        if (failed_ || got == want) return *this;
        failed_ = true;
        message_ = name + " " + std::to_string(got) + " where the reference has " + std::to_string(want);
        return *this;
    }
    ::testing::AssertionResult result() const {
        // A chain that compared nothing also succeeds.
        if (!failed_) return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << message_;
    }

private:
    // Once set it is never cleared, so use a new object for each comparison.
    bool failed_ = false;
    std::string message_;
};

}  // namespace tavrilon::testing_support
