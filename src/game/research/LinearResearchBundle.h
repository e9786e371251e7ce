#pragma once

#include "base/NotBuilt.h"
#include "framework/data/Fields.h"

namespace veldrane {

/// A bundle of linear research levels.
class LinearResearchBundle {
public:
    static constexpr std::string_view OPERATION_ADD = "ADD";
    static constexpr std::string_view OPERATION_SET = "SET";

    /// The level, when the contents are one such bundle with one level.
    static Fields GetSingleLinearResearchData(const CountMap& /*contents*/) {
        NOT_BUILT("LinearResearchBundle::GetSingleLinearResearchData");
        return {};
    }
};

} // namespace veldrane
