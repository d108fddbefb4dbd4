#pragma once
// Numbers in __repr__: the shortest digits that read back to the same double
// (the digits of Python's float repr), laid out without an exponent and without
// a trailing ".0"; "NaN", "inf", "-inf", "-0".

#include <initializer_list>
#include <string>
#include <string_view>

namespace tavrilon::py {

void append_float(std::string& out, double value);
std::string format_float(double value);

// Builds "Name(a, b, c)" style texts.
class ReprBuilder {
public:
    explicit ReprBuilder(std::string_view name) : text_(name) { text_ += '('; }
    ReprBuilder& num(double v) {
        separate();
        append_float(text_, v);
        return *this;
    }
    ReprBuilder& raw(const char* s) {
        separate();
        text_ += s;
        return *this;
    }
    // "key=" then the number, for keyword-style reprs.
    ReprBuilder& named(const char* key, double v) {
        separate();
        text_ += key;
        text_ += '=';
        append_float(text_, v);
        return *this;
    }
    // "key=(a, b, ...)", for points inside keyword-style reprs.
    ReprBuilder& named_tuple(const char* key, std::initializer_list<double> values) {
        separate();
        text_ += key;
        text_ += "=(";
        bool first = true;
        for (const double v : values) {
            if (!first) text_ += ", ";
            first = false;
            append_float(text_, v);
        }
        text_ += ')';
        return *this;
    }
    std::string done() {
        text_ += ')';
        return std::move(text_);
    }

private:
    void separate() {
        if (!first_) text_ += ", ";
        first_ = false;
    }
    std::string text_;
    bool first_ = true;
};

}  // namespace tavrilon::py
