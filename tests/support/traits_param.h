// SPDX-License-Identifier: GPL-3.0-or-later
// Tests of behaviour that differs by product, parameterised by the rows of
// the device traits table:
//
//   class Suite : public testing::TestWithParam<hwi::DeviceTraits> {};
//   TEST_P(Suite, Case) { const hwi::DeviceTraits& product = GetParam(); ... }
//   INSTANTIATE_TEST_SUITE_P(EveryProduct, Suite, testing::ValuesIn(hwi::kDeviceTraits),
//                            testing_support::productName);
//
// or, where only the model matters (its skins, its windows), by model:
//
//   INSTANTIATE_TEST_SUITE_P(EveryModel, Suite, testing::ValuesIn(testing_support::everyModel()),
//                            testing_support::modelName);
#pragma once

#include "hwi/DeviceTraits.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace hwi {

// How a row shows in a failure message: "Vanta 502b (device type 1)".
inline void PrintTo(const DeviceTraits& traits, std::ostream* out) {
    *out << traits.name << ' ';
    for (const wchar_t* c = traits.productIdText; *c; ++c)
        *out << static_cast<char>(*c);
    *out << " (device type " << traits.deviceType << ')';
}

inline void PrintTo(Model model, std::ostream* out) {
    *out << traitsOfModel(model).name;
}

} // namespace hwi

namespace testing_support {

// Whether a row found by a lookup is the parameter's row (a parameter is a
// copy of its row, so addresses differ).
inline bool isRow(const hwi::DeviceTraits* found, const hwi::DeviceTraits& param) {
    return found != nullptr && found->deviceType == param.deviceType &&
           found->productId == param.productId;
}

// The ASCII path text of a row as a narrow string: "502b".
inline std::string productIdText(const hwi::DeviceTraits& traits) {
    std::string text;
    for (const wchar_t* c = traits.productIdText; *c; ++c)
        text += static_cast<char>(*c);
    return text;
}

// The model's name and the product ID, so that the test's name says the
// product: "Vanta_502b".
inline std::string productName(const testing::TestParamInfo<hwi::DeviceTraits>& info) {
    return std::string(info.param.name) + "_" + productIdText(info.param);
}

// Every model, in the order of its value.
inline std::vector<hwi::Model> everyModel() {
    std::vector<hwi::Model> models;
    for (std::size_t m = 0; m < hwi::kModelCount; ++m)
        models.push_back(static_cast<hwi::Model>(m));
    return models;
}

// The device type a model's skins and tables are drawn for: its own product.
inline int deviceTypeOf(hwi::Model model) {
    return hwi::traitsOfModel(model).deviceType;
}

inline std::string modelName(const testing::TestParamInfo<hwi::Model>& info) {
    return hwi::traitsOfModel(info.param).name;
}

} // namespace testing_support
