/*
 * Lays out a double as plain decimal text: std::to_chars supplies the digits and exponent, and the
 * code places the decimal point itself. Special values return early, so the digit steps see only
 * finite, nonzero magnitudes.
 */
#include "py/binding/float_format.hpp"

#include <charconv>
#include <cmath>

namespace tavrilon::py {

void append_float(std::string& out, double value) {
    if (std::isnan(value)) {
        out += "NaN";
        return;
    }
    // signbit also catches -0.0, which a comparison with zero would miss; NaN has already
    // returned, so it never gets a sign.
    if (std::signbit(value)) out += '-';
    if (std::isinf(value)) {
        out += "inf";
        return;
    }
    if (value == 0.0) {
        out += '0';
        return;
    }
    // Shortest round-trip digits in scientific form: d[.ddd]e±XX.
    char buf[32];
    const auto res = std::to_chars(buf, buf + sizeof buf, std::fabs(value), std::chars_format::scientific);
    const std::string_view sci(buf, static_cast<std::size_t>(res.ptr - buf));
    const std::size_t epos = sci.find('e');
    std::string digits;
    for (char c : sci.substr(0, epos)) {
        if (c != '.') digits += c;
    }
    int exp10 = 0;
    // from_chars accepts a leading '-' but not '+', so the plus is skipped.
    std::from_chars(sci.data() + epos + 1 + (sci[epos + 1] == '+' ? 1 : 0), sci.data() + sci.size(), exp10);
    // value = 0.d1d2...dn x 10^e
    const int e = exp10 + 1;
    const int n = static_cast<int>(digits.size());
    // 0.00123 gives digits 123 and e = -2, hence two zeros after "0."; 150 gives 15 and e = 3,
    // hence one trailing zero.
    if (e <= 0) {
        out += "0.";
        out.append(static_cast<std::size_t>(-e), '0');
        out += digits;
    } else if (e < n) {
        out.append(digits, 0, static_cast<std::size_t>(e));
        out += '.';
        out.append(digits, static_cast<std::size_t>(e));
    } else {
        out += digits;
        out.append(static_cast<std::size_t>(e - n), '0');
    }
}

std::string format_float(double value) {
    std::string s;
    append_float(s, value);
    return s;
}

}  // namespace tavrilon::py
