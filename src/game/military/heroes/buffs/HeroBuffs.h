#pragma once

#include "framework/core/containers/Counts.h"
#include "framework/data/StaticData.h"
#include "framework/data/SyncedData.h"

namespace veldrane {

/// A hero blessing: the bonus whose value unlocks it and scales it, and what it grants.
class BuffHero final : public StaticRecord<BuffHero> {
public:
    static constexpr std::string_view BLESSING_UID = "pi_blessing_power";

    std::string ref_uid() const { return text("ref_uid"_k); }
    CountMap benefit() const { return counts("benefit"_k); }

    struct Unlocked {
        const BuffHero* data = nullptr;
        double value = 0;
    };
    /// Each blessing whose unlocking bonus is not 0 for the current city's hero.
    static std::vector<Unlocked> GetUnlockedBuffsWithValues();
    /// "+5% Attack " for each benefit that names a bonus.
    static std::string GetBuffDescription(const CountMap& benefits);
    /// What the blessing grants now, scaled by its bonus; empty without a city or a value.
    CountMap getBenefitsSnapshot() const;
};

/// A buff on a hero, with its state and end.
class HeroBuff final : public SyncedRecord<HeroBuff> {
public:
    enum STATE { INACTIVE = 0, ACTIVE = 1, EXPIRED = 2 };

    int state() const { return integer("state"_k); }
    int buff_id() const { return integer("buff_id"_k); }
    CountMap benefits() const { return counts("benefits"_k); }
    double expire_ts() const { return number("expire_ts"_k); }

    struct Active {
        int buff_id = 0;
        CountMap benefits;
        double expire_ts = 0;
    };
    static std::vector<Active> GetActiveBuffs();
};

/// A hero buff that the player holds, with the players it was given to.
class HeroBuffOwned final : public SyncedRecord<HeroBuffOwned> {
public:
    int buff_id() const { return integer("buff_id"_k); }
    /// Other players' names: text, never markup.
    std::vector<std::string> target_names() const { return texts("target_names"_k); }

    /// The first with that buff id, given as a number or as text; null when none has it.
    static Ref<HeroBuffOwned> GetByBuffId(const Value& buffId);
    std::string getPlayerNameString() const;
};

} // namespace veldrane
