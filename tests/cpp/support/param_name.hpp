#pragma once
// Names parametrized test cases after the `name` field of their parameter.

#include <gtest/gtest.h>

#include <string>

namespace tavrilon::testing_support {

struct ParamName {
    template <class P>
    std::string operator()(const ::testing::TestParamInfo<P>& param_info) const {
        return param_info.param.name;
    }
};

}  // namespace tavrilon::testing_support
