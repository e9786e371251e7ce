#pragma once

#include "framework/data/SyncedData.h"
#include "game/city/production/CityBuildingQueue.h"
#include "game/research/Research.h"

namespace veldrane {

/// How far the player has come with one research, keyed by its id.
class EmpireResearch final : public SyncedRecord<EmpireResearch>, public ModelOwner {
public:
    /// Those that are running.
    static std::vector<Ref<EmpireResearch>> GetActive();

    int research_id() const { return keyInteger(0); }
    /// Null when the sheet lacks it.
    const Research* research() const { return Research::Get(research_id()); }
    /// While a level is being researched, that level.
    int level() const { return integer("level"_k); }
    int getMaxUnlockedLevel() const { return ends() ? level() - 1 : level(); }
    std::optional<double> starts() const { return optionalNumber("starts"_k); }
    std::optional<double> ends() const { return optionalNumber("ends"_k); }
    double completion_time() const { return number("completion_time"_k); }
    double getPower() const { return research() ? research()->levelData(getMaxUnlockedLevel()).number("power"_k) : 0; }
    bool isModelOwner(std::string_view modelKey) const override { return KeyNames(modelKey, "EmpireResearch", key()); }
};

} // namespace veldrane
