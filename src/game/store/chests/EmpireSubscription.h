#pragma once

#include "base/NotBuilt.h"
#include "framework/data/SyncedData.h"

namespace veldrane {

namespace SubscriptionFeature {

inline constexpr std::string_view BREAK_FAVOR_ITEM = "dbc_break_feature";
inline constexpr std::string_view BREAK_TREASURE = "dbc_break_v1_feature";

} // namespace SubscriptionFeature

class EmpireSubscription final : public SyncedRecord<EmpireSubscription> {
public:
    static bool IsFeatureActive(std::string_view /*featureUid*/) {
        NOT_BUILT("EmpireSubscription::IsFeatureActive");
        return false;
    }
};

} // namespace veldrane
