#pragma once

#include "framework/data/StaticData.h"

namespace veldrane {

class SourceContext;
struct TroopKinds;

/// Troops that a bonus limits together, in every state: idle, injured, healing, deployed, training and converting.
class TroopCapGroup final : public StaticRecord<TroopCapGroup> {
public:
    struct Info {
        double capacity = 0;
        double count = 0;
    };

    static TroopKinds CreateIncludeAllOpt();
    /// Nothing counts without a current city or for an unknown group, which is logged.
    static Info GetInfo(std::string_view capGroupUid, const TroopKinds* include = nullptr,
                        const SourceContext* context = nullptr);
    static Info GetInfoExcludingInjured(std::string_view capGroupUid);

    std::string group_cap_bonus() const { return text("group_cap_bonus"_k); }
};

} // namespace veldrane
