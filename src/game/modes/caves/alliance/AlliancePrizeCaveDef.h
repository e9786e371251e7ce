#pragma once

#include "framework/data/StaticData.h"

#include <optional>
#include <string>

namespace veldrane {

class AlliancePrizeCaveMonsterDef;

/// An alliance prize cave: its levels, each with its monsters and ground, what a run costs and what opens it.
class AlliancePrizeCaveDef final : public StaticRecord<AlliancePrizeCaveDef> {
public:
    /// Where the end time of a cave event lives.
    static constexpr int kRegularEvent = 1;
    static constexpr int kExpertEvent = 2;

    struct RunCost {
        std::optional<std::string> uid;
        double amount = 0;
    };

    std::string cave_name() const { return text("cave_name"_k); }
    std::string music() const { return text("music"_k); }
    CountMap run_costs() const { return counts("run_costs"_k); }
    CountMap unlock_requirements() const { return counts("unlock_requirements"_k); }
    /// The entry of a level, from 1: `monsters` (uid to slot), `map`, `cam_position`, `cam_target`.
    Fields level(int number) const { return levelData(number); }
    int levelTotal() const { return levelCount(); }

    /// The monster whose slot in that level is the one given; the level may come as a number or as text.
    const AlliancePrizeCaveMonsterDef* getMonsterAtSlot(const Value& levelId, int slot) const;
    RunCost getCaveRunCost() const;
    /// The currency's icon, else the item's, else empty.
    std::string getCaveCostImage() const;
    bool meetUnlockRequirements() const;
    /// The monsters of levels 1 to `level` together.
    int getMonsterCountUpToCaveLevel(int level) const;
    /// Negative once the event has ended; 0 for no event or an unknown one.
    static double GetEventRemainingTime(int eventId, int eventKind);

protected:
    /// The levels are a plain list, from 1.
    bool numbersItsLevels() const override { return false; }
};

} // namespace veldrane
