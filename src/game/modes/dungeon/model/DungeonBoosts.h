#pragma once

#include "framework/data/SyncedData.h"

#include <optional>
#include <string>
#include <vector>

namespace veldrane {

class FavorItem;

/// One boost that runs in the explorer dungeon until the hero has taken `expire_move` moves in all.
struct DungeonBoost {
    std::string item_uid;
    double expire_move = 0;

    bool operator==(const DungeonBoost&) const = default;
};

/// The boosts that run in the explorer dungeon, in the order they were used; the last is the one the HUD shows.
class DungeonBoosts final : public SyncedRecord<DungeonBoosts> {
public:
    std::vector<DungeonBoost> boosts() const;
    std::optional<DungeonBoost> getLastBoost() const;
    /// The last boost's item, when a new boost would push it out.
    const FavorItem* getBoostItemToReplace() const;

    static std::optional<DungeonBoost> getLastUsedBoost();
    /// How many boosts can run together.
    static int getBoostLimit();

private:
    void init() override { setCurrent(this); }
};

} // namespace veldrane
