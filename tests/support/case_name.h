#pragma once
// Test names made from a case's own label: stable from one discovery to the
// next, and readable in ctest's list.

#include <cctype>
#include <string>

#include <gtest/gtest.h>

namespace testing_support {

/// The label with every character other than a letter or digit turned into '_'.
inline std::string CaseName(const std::string& label) {
    std::string name = label;
    for (char& c : name) {
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    }
    return name;
}

/// A name generator for INSTANTIATE_TEST_SUITE_P over cases with a label field.
struct LabelName {
    template <class Case>
    std::string operator()(const ::testing::TestParamInfo<Case>& info) const {
        return CaseName(info.param.label);
    }
};

/// The same for cases with a name field.
struct NameName {
    template <class Case>
    std::string operator()(const ::testing::TestParamInfo<Case>& info) const {
        return CaseName(info.param.name);
    }
};

}  // namespace testing_support
