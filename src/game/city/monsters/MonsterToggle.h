#pragma once

#include "base/NotBuilt.h"
#include "framework/data/StaticData.h"
#include "framework/data/SyncedData.h"

namespace veldrane {

class MonsterRank final : public StaticRecord<MonsterRank> {};

/// A kind of monster that a city can keep.
class MonsterToggle final : public StaticRecord<MonsterToggle> {
public:
    static constexpr std::string_view kBuildingUid = "building_u_bestiary";

    const MonsterRank* getMaxRank() const {
        NOT_BUILT("MonsterToggle::getMaxRank");
        return nullptr;
    }
};

/// Keyed by city and kind.
class CityMonsterToggle final : public SyncedRecord<CityMonsterToggle> {
public:
    int current_level() const { return integer("current_level"_k); }
    bool is_favorite() const { return flag("is_favorite"_k); }
};

/// The taps of the bestiary's list. Each carries the kind as `monster_toggle`.
namespace MonsterListEvents {
inline constexpr std::string_view EGG_CLICK = "onEggClick";
inline constexpr std::string_view MONSTER_CLICK = "onMonsterClick";
inline constexpr std::string_view FAVORITE_CLICK = "onFavoriteClick";
} // namespace MonsterListEvents

class MonsterLevelManager {
public:
    explicit MonsterLevelManager(Ref<CityMonsterToggle> monster) : _monster(std::move(monster)) {}

    /// Calls `send` if the monster can take experience, and otherwise `onError` after saying why.
    void addExpClicked(std::function<void()> send, std::function<void()> /*onError*/) const {
        NOT_BUILT("MonsterLevelManager::addExpClicked");
        send();
    }

private:
    Ref<CityMonsterToggle> _monster;
};

} // namespace veldrane
