#pragma once

#include "framework/data/StaticData.h"

namespace veldrane {

/// Troops that share one limit in a march. Each column names a bonus.
class DeploymentGroup final : public StaticRecord<DeploymentGroup> {
public:
    std::string ms_base() const { return text("ms_base"_k); }
    std::string ms_bonus() const { return text("ms_bonus"_k); }
    std::string city_def_rein_bonus() const { return text("city_def_rein_bonus"_k); }
};

} // namespace veldrane
