#pragma once

#include "base/Signal.h"
#include "framework/core/Promise.h"
#include "framework/data/SyncedData.h"
#include "framework/net/NetRequest.h"
#include "game/app/GlobalsVariant.h"
#include "game/military/heroes/CustomHeroDefinition.h"

#include <array>
#include <map>
#include <optional>

namespace veldrane {

class City;
class EmpireCraftItem;
class HeroPortrait;
class HeroSkillCategory;
class SkillGraph;
class HeroPreset;
class NamedBonus;

/// The equipment slots, numbered as the server numbers them.
namespace HeroEquipment {
inline constexpr int HERO_EQUIPMENT_HELMET = 1;
inline constexpr int HERO_EQUIPMENT_ARMOR = 2;
inline constexpr int HERO_EQUIPMENT_FEET = 3;
inline constexpr int HERO_EQUIPMENT_WEAPON = 4;
inline constexpr int HERO_EQUIPMENT_ACCESSORY1 = 5;
inline constexpr int HERO_EQUIPMENT_ACCESSORY2 = 6;
inline constexpr int HERO_EQUIPMENT_ACCESSORY3 = 7;
inline constexpr int kCount = 7;

struct Slot {
    int id;
    /// The server's item slot type.
    std::string_view slotName;
    /// The key in the hero's `equipment` map.
    std::string_view equipmentKey;
    std::string_view emptyIcon;
    std::string_view unlockBonus;
};

inline constexpr std::array<Slot, kCount> kSlots{{
    {1, "helm", "helmet", "head_icon.png", "gear_slot_unlock_helmet"},
    {2, "armor", "armor", "chest_icon.png", "gear_slot_unlock_armor"},
    {3, "feet", "feet", "feet_icon.png", "gear_slot_unlock_foot"},
    {4, "weapon", "weapon", "weapon_icon.png", "gear_slot_unlock_weapon"},
    {5, "accessory", "accessory1", "accessory_icon.png", "gear_unlock_accessory_1"},
    {6, "accessory", "accessory2", "accessory_icon.png", "gear_unlock_accessory_2"},
    {7, "accessory", "accessory3", "accessory_icon.png", "unlock_extra_accessory"},
}};

/// Null outside 1 to 7.
inline const Slot* Find(int slotId) {
    return slotId >= 1 && slotId <= kCount ? &kSlots[static_cast<std::size_t>(slotId - 1)] : nullptr;
}
} // namespace HeroEquipment

/// One of the player's heroes, keyed by hero id, which is also the id of its kind. `Hero::current()` is the active one.
/// Another player's hero is shown through a bare object of the same class, made by CreateOtherPlayersHero().
class Hero final : public SyncedRecord<Hero> {
public:
    static constexpr int NORMAL = 0;
    static constexpr int CAPTURED = 1;
    static constexpr int DEAD = 2;
    static constexpr int INACTIVE = 0;
    static constexpr int ACTIVE = 1;
    static constexpr std::string_view MALE = "m";
    static constexpr std::string_view FEMALE = "f";
    static constexpr int DEFAULT_ID = 1;
    static constexpr std::string_view DEFAULT_HERO_DEFINITION_UID = "herodef_default";
    static constexpr std::string_view kHeroLevelUpNotification = "HeroLevelUp";
    static constexpr std::string_view CAPTURED_NOTIF = "hero_captured";

    Hero() = default;
    explicit Hero(Unregistered bare) : SyncedRecord(bare), _bare(true) {}
    ~Hero() override;

    // The record and the current hero.
    static void SetCurrentHero(const Ref<Hero>& hero);
    static void _clearClass();
    static Ref<Hero> GetDefaultHero() { return Get(DEFAULT_ID); }
    /// Nothing for an id that the player does not own.
    static Ref<Hero> GetByCustomDefinitionId(std::optional<int> definitionId);
    /// That of the current hero, or null.
    static const CustomHeroDefinition* GetCustomDefinition();
    static const StaticData* GetPrizeCaveModelData();
    /// A hero of another player, from the data the server packs for it; it is neither registered nor current.
    static Ref<Hero> CreateOtherPlayersHero(const Value& data);
    /// Whether this one is such a bare object.
    bool isBare() const { return _bare; }

    int id() const { return _id; }
    int city_id() const { return integer("city_id"_k); }
    std::string name() const { return text("name"_k); }
    /// A hero's name as the player reads it: the name of its kind in the player's language while it bears it, and a
    /// name that its owner gave as written, never taken for a text key.
    static std::string DisplayName(std::string_view name);
    std::string displayName() const { return DisplayName(name()); }
    /// As stored; see getLevel().
    int level() const { return integer("level"_k); }
    double experience() const { return number("experience"_k); }
    int status() const { return integer("status"_k); }
    bool isActive() const { return integer("is_active"_k) == ACTIVE; }
    double user_id() const { return number("user_id"_k); }
    double empire_id() const { return number("empire_id"_k); }
    int customDefinitionId() const { return _id; }
    const CustomHeroDefinition* customDefinition() const { return CustomHeroDefinition::Get(customDefinitionId()); }
    const StaticData* customAssets() const;
    bool isDefault() const { return _id == DEFAULT_ID; }

    bool isAvailable() const { return status() == NORMAL; }
    bool isCaptured() const { return status() == CAPTURED; }
    bool isDead() const { return status() == DEAD; }
    /// At home, not on a march.
    bool inCity() const;
    /// One flag for every hero: set while a march request is in flight.
    static void setPending(bool pending);
    static bool isPending();
    bool isHeroChargingSlotted() const;

    // Levels.
    /// The level data of the own kind at the stored level, so a level past the table reads as its last.
    int getLevel() const;
    struct LevelProgress {
        double progress = 0;
        /// Nothing at the top level.
        std::optional<double> needed;
        double percent = 0;
        bool nextLevelLocked = false;
    };
    LevelProgress levelProgress() const;
    struct XpBounds {
        double start_xp = 0;
        double end_xp = 0;
    };
    XpBounds getXpBounds(std::optional<int> level = {}) const;
    /// Uncached: the shared table's row, overlaid by the table of that uid.
    static Fields GetHeroLevelData(int level, std::string_view customXpUid = {});
    static int GetMaxHeroLevelData(std::string_view customXpUid = {});

    // Skill points.
    double getTotalSkillPoints(int skillType) const;
    double getAvailSkillPoints(int skillType) const;
    double availableSkillPointsByType(int skillType) const;
    double availableHeroSkillPoints() const;
    double availableMonsterSkillPoints() const;
    double availableAscendedSkillPoints() const;
    double availablePersistentSkillPoints() const;
    double availableSkillPoints() const;
    /// Points left to assign in a preset's fields; a preset is any record with `assigned_points_` fields.
    double availableSkillPointsWithPreset(const Fields* preset, int skillType) const;
    double availPresetSkillPointsByType(int presetSlotId, int skillType) const;
    double availSkillPresetSkillPointsByType(int skillPresetSlotId, int skillType) const;
    double getSpentSkillPoints(int skillType) const;
    double spentHeroSkillPoints() const;
    double spentMonsterSkillPoints() const;
    double spentPersistentSkillPoints() const;
    std::vector<Ref<SyncedData>> getSkills(std::optional<int> skillType = {}) const;
    bool hasSkillType(std::string_view typeName) const;
    /// Another player's hero answers from its raw fields, without bonuses.
    static double GetTotalPoints(const Hero& hero, int skillType);
    static double GetAvailablePoints(const Hero& hero, int skillType);
    static bool HasPersistentSkills(int heroId);

    // Skill graphs, made on first request for each source and kept until purged.
    Ref<SkillGraph> skillGraph(std::optional<int> gearPresetSlot = {}, std::optional<int> skillPresetSlot = {});
    void skillGraphPurge();
    static int GetAscendedLevel(int heroId, std::string_view ascendedType);
    static bool CanShowAscendedUI(const Hero* hero);
    /// Nothing without a kind.
    static std::optional<std::vector<std::string>> GetRelevantSkillCategoryUIDs(int heroId);
    static std::vector<const HeroSkillCategory*> NonEmptyVisibleCategoriesForHero(int heroId);
    /// A preview of the kind at its last level with every skill at its top; kept for the run.
    static Ref<Hero> GetMaxOverrideHero(int heroId);

    // Appearance and equipment.
    static std::optional<std::string> GetHeroAvatar(const HeroPortrait* row, std::string_view gender);
    static std::optional<std::string> GetHeroPortrait(const HeroPortrait* row, std::string_view gender);
    static std::optional<std::string> GetHeroModel(const HeroPortrait* row, std::string_view gender);
    static std::optional<std::string> GetHeroAnimation(const HeroPortrait* row, std::string_view gender);
    static std::optional<std::string> GetHeroScene(const HeroPortrait* row, std::string_view gender);
    static std::optional<std::string> GetHeroFullBody(const HeroPortrait* row, std::string_view gender);
    /// For that hero, else the current one; nothing without a hero.
    static std::optional<std::string> GetIcon(const Hero* hero, bool big);
    static bool SlotIsUnlocked(int slotId, int heroId);
    static void CheckEquipment();
    static void CheckEquipmentItem(EmpireCraftItem& item);
    static Promise<> UnequipItem(const Ref<EmpireCraftItem>& item, RequestOwner owner = {});
    int getPortraitId() const;
    std::string getGender() const;
    /// The slot id as a number or as text; nothing for an empty slot.
    Ref<EmpireCraftItem> getEquippedItem(const Value& slotId) const;
    /// In slot order; another player's hero gives the pieces that came with it.
    std::vector<Ref<EmpireCraftItem>> getAllEquipment() const;
    struct SetLevel {
        std::optional<std::string> uid;
        int count = 0;
    };
    SetLevel getEquippedSetLevel(bool checkResearch, bool customLevelling) const;

    // Level-up and hero cards.
    /// The difference as if the hero had risen to its present state from nothing.
    Value createCurrentDiff() const;
    /// The level-up not yet announced, or nothing.
    Value pendingDiff() const { return _diff; }
    using CardCallback = std::function<void(const Value&)>;
    void rankUpByHeroCard(int cardId, CardCallback onSuccess = {}, CardCallback onError = {}, bool noQueue = false);
    void useHeroCardLevelUp(int cardId, CardCallback onSuccess = {}, CardCallback onError = {}, bool noQueue = false);
    void useHeroCardFavoriteToggle(int cardId, CardCallback onSuccess = {}, CardCallback onError = {},
                                   bool noQueue = false);
    void useSignatureItemLevelUp(int cardId, CardCallback onSuccess = {}, CardCallback onError = {},
                                 bool noQueue = false);

    // Bonuses and power.
    /// The empire's total, the current city's and the hero's own.
    double getBonus(std::string_view uid) const;
    /// The hero's own value; 0 while it is not available.
    double getHeroBonus(std::string_view uid) const;
    double getOwnBonus(std::string_view uid) const { return getHeroBonus(uid); }
    struct BonusEntry {
        const NamedBonus* bonus = nullptr;
        double value = 0;
        std::string localized_value;
    };
    std::vector<BonusEntry> getBonusList(std::optional<std::string_view> slotType = {}) const;
    /// At the stored level; 0 for a dead hero.
    double getPower() const { return getPowerAtLevel(level()); }
    double getPowerAtLevel(int level) const;
    int getStarLevel(std::optional<int> level = {}) const;
    int getMaxHeroLevel() const;
    CountMap getBenefits(std::optional<int> level = {}, bool includeAdditive = false) const;
    std::optional<int> getLowestLevelWithBenefit(std::string_view uid, double target) const;
    CountMap getGarrisonBenefits() const;
    /// The city's total, by default the heroes' city, and the own bonus of each hero.
    static double GetHeroesBonus(const std::vector<Ref<Hero>>& heroes, std::string_view uid, Ref<City> city = nullptr);
    static Ref<City> GetCapitalCity(const std::vector<Ref<Hero>>& heroes);
    static double GetPower(int heroId, int level);
    static int GetMaxHeroLevel(int definitionId);
    static CountMap getBenefitsFromHeroId(int heroId, int level, bool includeAdditive = false);

    // Energy and streaks; energy is kept times 3600.
    double getEnergyCap() const;
    bool canExceedEnergyCap() const;
    bool isGarrisonEnergyRegenUnlocked() const;
    double getEnergyRegenRate(bool chargingPreview = false) const;
    double getCurrentEnergyX3600() const;
    double getCurrentEnergy() const { return getCurrentEnergyX3600() / 3600; }
    double getUsedEnergy() const;
    std::optional<double> getSecondsUntilMaxEnergy(bool chargingPreview = false) const;
    std::string getEnergyChargingKey() const;
    struct Streak {
        double count = 0;
        double time = 0;
    };
    Streak getCurrentAttackStreak(const Fields& tile) const;
    std::string getHeroStatusText() const;
    double hemlock_cooldown() const { return number("hemlock_cooldown"_k); }
    bool shouldApplyHemlockCooldown() const;
    static bool IsOnProspectorTile();
    std::string getPresetkey(double presetSlotId) const;

    // Level unlocks and creature attack.
    bool isNextLevelLocked() const;
    CountMap getNextLevelUnlockCosts() const;
    void showUnlockLevelPopup() const;
    bool canApplyCarryOverXP() const;
    static std::string GetHeroLevelIconBg(int level);
    int getAttackCostAgainst(const Fields& definition) const;
    double getAttackCapAgainstCreature(const Fields& creature) const;
    double getBaseCreatureAttack(std::optional<int> level = {}) const;
    static std::optional<std::string> GetElementTypeUnitAttackIcon(int heroId, int level = 1);
    static bool CanUnlock(int heroId);
    bool isFreeToSlot() const;

    /// The fields, with those derived here.
    Value getField(Key key) const override;

private:
    friend class SyncedRecord<Hero>;

    void init() override;
    bool _update(const Delta& what) override;
    void recordLevelUp(const Delta& what);
    void announceStatus(const Delta& what) const;
    void checkLevelUp();
    void _updateHeroParams();
    void writeAppearance(Key key, Value value);
    void sendCardRequest(std::string_view action, int cardId, Value prediction, CardCallback onSuccess,
                         CardCallback onError, bool noQueue);

    bool _bare = false;
    int _id = 0;
    Value _diff;
    /// Whether the pending rise is the player's own doing: the client's expectation of an act, or a change that came
    /// while a request was being answered.
    bool _diffAsked = false;
    /// Another player's hero: the pieces it wears, in the order the server listed them.
    std::vector<Ref<EmpireCraftItem>> _otherEquipment;
    Ref<SkillGraph> _plainGraph;
    std::map<int, Ref<SkillGraph>> _presetGraphs;
};

/// The level data of a kind (by default the current hero's) at that level, lowered to the kind's last; cached.
Fields GetHeroLevel(int level, const CustomHeroDefinition* definition);
Fields GetHeroLevel(int level);
int GetMaxHeroLevel(const CustomHeroDefinition* definition);
int GetMaxHeroLevel();
int GetCurrentHeroLevel();

} // namespace veldrane
