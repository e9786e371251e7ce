#pragma once

#include "framework/data/StaticData.h"

namespace veldrane {

/// A place to fish: what it costs to open, for how long, and what the player must have done first.
class FishingLocationDef final : public StaticRecord<FishingLocationDef> {
public:
    /// The location types of fishing events.
    static constexpr int REGULAR_EVENT = 1;
    static constexpr int EXPERT_EVENT = 2;
    /// The server's type of the location that every player may fish at.
    static constexpr int TYPE_DEFAULT_FISHING_LOCATION = 0;

    /// The one entry of a cost map; no uid for a free location.
    struct EntryCost {
        std::optional<std::string> uid;
        double amount = 0;
    };

    double priority() const { return number("priority"_k); }
    /// Seconds of access that one unlock gives; 0 for good.
    double duration() const { return number("duration"_k); }
    int type() const { return integer("type"_k); }
    CountMap unlock_requirements() const { return counts("unlock_requirements"_k); }
    bool hasEntryCost() const { return !field("entry_cost"_k).empty(); }

    /// By ascending priority; equal ones keep the sheet's order.
    static std::vector<const FishingLocationDef*> GetAllSorted();

    /// The first pair of the entry cost, in the sheet's order.
    EntryCost getEntryCost() const;
    /// The icon of the entry cost's currency, else of the item of that uid; empty when neither has one.
    std::string getEntryCostImage() const;
    /// The unlock requirements are met.
    bool isUnlocked() const;
    /// Free and open for good.
    bool isAlwaysAvailable() const;
};

} // namespace veldrane
