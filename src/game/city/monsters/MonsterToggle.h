#pragma once

#include "base/NotBuilt.h"
#include "framework/data/StaticData.h"
#include "framework/data/SyncedData.h"

namespace veldrane {

class MonsterRank final : public StaticRecord<MonsterRank> {};

/// A kind of monster that a city can keep.
class MonsterToggle final : public StaticRecord<MonsterToggle> {
public:
    const MonsterRank* getMaxRank() const {
        NOT_BUILT("MonsterToggle::getMaxRank");
        return nullptr;
    }
};

/// Keyed by city and kind.
class CityMonsterToggle final : public SyncedRecord<CityMonsterToggle> {};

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
