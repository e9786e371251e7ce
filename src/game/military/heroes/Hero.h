#pragma once

#include "base/NotBuilt.h"
#include "framework/data/SyncedData.h"
#include "game/app/GlobalsVariant.h"
#include "game/military/heroes/CustomHeroDefinition.h"

namespace veldrane {

class City;

/// One of the player's heroes, keyed by hero id. `Hero::current()` is the active one.
class Hero final : public SyncedRecord<Hero> {
public:
    static constexpr int NORMAL = 0;
    static constexpr int CAPTURED = 1;
    static constexpr int DEAD = 2;
    static constexpr int ACTIVE = 1;
    static constexpr int DEFAULT_ID = 1;

    static Ref<Hero> GetDefaultHero() { return Get(DEFAULT_ID); }
    static Ref<Hero> GetByCustomDefinitionId(int definitionId) { return Get(definitionId); }
    /// That of the current hero, or null.
    static const CustomHeroDefinition* GetCustomDefinition() {
        return current() ? current()->customDefinition() : nullptr;
    }
    /// The city's total, by default the current city's, and the own bonus of each hero that is available.
    static double GetHeroesBonus(const std::vector<Ref<Hero>>& heroes, std::string_view uid, Ref<City> city = nullptr);

    int id() const { return _id; }
    int city_id() const { return integer("city_id"_k); }
    std::string name() const { return text("name"_k); }
    int level() const { return integer("level"_k); }
    int status() const { return integer("status"_k); }
    const CustomHeroDefinition* customDefinition() const { return CustomHeroDefinition::Get(id()); }
    int spentHeroSkillPoints() const {
        NOT_BUILT("Hero::spentHeroSkillPoints");
        return 0;
    }
    bool isAvailable() const { return status() == NORMAL; }
    bool isCaptured() const { return status() == CAPTURED; }
    bool isDead() const { return status() == DEAD; }
    double hemlock_cooldown() const { return number("hemlock_cooldown"_k); }
    bool shouldApplyHemlockCooldown() const {
        NOT_BUILT("Hero::shouldApplyHemlockCooldown");
        return false;
    }

    struct LevelProgress {
        double progress = 0;
        /// Nothing at the top level.
        std::optional<double> needed;
        double percent = 0;
        bool nextLevelLocked = false;
    };
    LevelProgress levelProgress() const {
        NOT_BUILT("Hero::levelProgress");
        return {};
    }
    void showUnlockLevelPopup() const { NOT_BUILT("Hero::showUnlockLevelPopup"); }
    int getSpentSkillPoints(int /*skillTypeId*/) const {
        NOT_BUILT("Hero::getSpentSkillPoints");
        return 0;
    }
    double getUsedEnergy() const {
        NOT_BUILT("Hero::getUsedEnergy");
        return 0;
    }
    /// Whether the hero's energy may grow past its cap.
    bool canExceedEnergyCap() const;
    /// Rounded up.
    double getEnergyCap() const;
    /// The cap until the energy was first stored; while the hero charges, it grows at its rate up to the cap.
    double getCurrentEnergy() const;
    /// A hero of someone else's, from a record in the server's hero format.
    static Ref<Hero> CreateOtherPlayersHero(const Value& /*data*/) {
        NOT_BUILT("Hero::CreateOtherPlayersHero");
        return {};
    }
    /// One mark for all heroes: while it is set, none counts as in the city.
    static void setPending(bool pending);
    static bool isPending();
    double getPower() const;

    /// The empire's total, the current city's and the hero's own.
    double getBonus(std::string_view uid) const;
    /// 0 while the hero is not available.
    double getOwnBonus(std::string_view uid) const;

private:
    void init() override;
    bool _update(const Delta& what) override;

    const int _id = keyInteger(0);
};

inline int GetCurrentHeroLevel() {
    const Ref<Hero> hero = Hero::current();
    if (GlobalsVariant::kUseHeroSlots)
        return 1;
    return hero ? hero->level() : 0;
}

inline int GetMaxHeroLevel() {
    NOT_BUILT("GetMaxHeroLevel");
    return 1;
}

} // namespace veldrane
