#pragma once

#include "base/Runtime.h"
#include "framework/data/SyncedData.h"
#include "framework/ui/documents/UIDocument.h"

#include <functional>
#include <map>
#include <optional>
#include <string>

namespace veldrane {

class BeastSkill;
class Hero;
class HeroPreset;
class HeroSkillPreset;
class BeastSkillPreset;
class SkillGraph;
class SyncedBeastUnit;

/// The one face of a skill purchase screen, whoever owns the skill and wherever it is kept.
class HeroSkillPurchaseInterface {
public:
    using ChangeListener = std::function<void()>;

    virtual ~HeroSkillPurchaseInterface() = default;
    virtual double getAvailableSkillPoints() const = 0;
    /// Hears changes of the records this controller works on, until removeListener.
    virtual void addListener(ChangeListener listener) = 0;
    virtual void removeListener() = 0;
    /// The learned or preset record of the skill, or null.
    virtual Ref<SyncedData> getSkill() const = 0;
    virtual bool canLearnMasteredSkills() const = 0;
    virtual bool learnSkill(int levels) = 0;
    virtual bool canDowngradeSkill(int level) const = 0;
    /// Gives one level back.
    virtual bool downgradeSkill() = 0;
    /// Asks the server to meet the skill's requirements.
    virtual void unlockSkillRequirements(std::optional<bool> maxLevel, NetCallback callback) = 0;
    virtual Ref<SkillGraph> skillGraph() const = 0;
};

/// A hero's learned skill.
class HeroSkillPurchaseController : public HeroSkillPurchaseInterface {
public:
    HeroSkillPurchaseController(Ref<Hero> hero, int skillId, int skillType);

    double getAvailableSkillPoints() const override;
    void addListener(ChangeListener listener) override;
    void removeListener() override { _listening.disconnect(); }
    Ref<SyncedData> getSkill() const override;
    bool canLearnMasteredSkills() const override { return false; }
    bool learnSkill(int levels) override;
    bool canDowngradeSkill(int level) const override;
    bool downgradeSkill() override;
    void unlockSkillRequirements(std::optional<bool> maxLevel, NetCallback callback) override;
    Ref<SkillGraph> skillGraph() const override;

    const std::string& key() const { return _key; }
    const Ref<Hero>& hero() const { return _hero; }

protected:
    Ref<Hero> _hero;
    int _skillId;
    int _skillType;
    std::string _key;
    Connection _listening;
};

/// A hero's skill in a gear preset or, with a skill preset slot, in a skill preset.
class HeroSkillPresetPurchaseController final : public HeroSkillPurchaseController {
public:
    HeroSkillPresetPurchaseController(Ref<Hero> hero, int skillId, int skillType, Ref<HeroPreset> heroPreset,
                                      std::optional<int> skillPresetSlot);

    double getAvailableSkillPoints() const override;
    void addListener(ChangeListener listener) override;
    Ref<SyncedData> getSkill() const override;
    bool canLearnMasteredSkills() const override { return _skillPresetSlot.has_value(); }
    bool learnSkill(int levels) override;
    bool canDowngradeSkill(int level) const override;
    bool downgradeSkill() override;
    void unlockSkillRequirements(std::optional<bool> maxLevel, NetCallback callback) override;
    Ref<SkillGraph> skillGraph() const override;

private:
    Ref<HeroPreset> _heroPreset;
    std::optional<int> _skillPresetSlot;
    int _mappedPresetSlot = 0;
};

/// Where a beast skill is kept: its learned records or a preset's.
enum class BeastSkillStorage { Learned, Preset };

/// A beast's learned skill.
class BeastSkillPurchaseController : public HeroSkillPurchaseInterface {
public:
    BeastSkillPurchaseController(int beastId, const BeastSkill& skill, BeastSkillStorage storage);

    double getAvailableSkillPoints() const override;
    void addListener(ChangeListener) override {}
    void removeListener() override {}
    Ref<SyncedData> getSkill() const override;
    bool canLearnMasteredSkills() const override { return false; }
    bool canDowngradeSkill(int level) const override;
    bool learnSkill(int levels) override;
    bool downgradeSkill() override;
    void unlockSkillRequirements(std::optional<bool> maxLevel, NetCallback callback) override;
    Ref<SkillGraph> skillGraph() const override { return nullptr; }

    const std::string& key() const { return _key; }

protected:
    Ref<SyncedBeastUnit> unit() const;

    int _beastId;
    const BeastSkill& _skill;
    BeastSkillStorage _storage;
    std::string _key;
};

/// A beast's skill in one of its skill presets.
class BeastSkillPresetPurchaseController final : public BeastSkillPurchaseController {
public:
    BeastSkillPresetPurchaseController(int beastId, const BeastSkill& skill, int presetSlotId);
    double getAvailableSkillPoints() const override;

private:
    int _presetSlotId;
};

/// Lists the current hero's skill presets and equips one.
class HeroSkillPresetController final : public Singleton<HeroSkillPresetController> {
public:
    static constexpr int MAX_SKILL_PRESET_SLOTS = 10;

    /// Slots 1 to 10, each with the player's preset or a local empty one.
    const std::map<int, Ref<HeroSkillPreset>>& getAllPresets();
    /// Onto the hero preset of that slot when one above 0 is given, otherwise onto the hero.
    void equipPresetFromSlot(UIDocument* document, std::optional<int> heroPresetSlotId, int skillPresetSlotId,
                             NetCallback callback = {});

private:
    std::map<int, Ref<HeroSkillPreset>> hero_skill_presets;
};

/// Lists a beast's skill presets and equips one.
namespace BeastSkillPresetController {
inline constexpr int MAX_SKILL_PRESET_SLOTS = 10;
std::map<int, Ref<BeastSkillPreset>> GetAllPresets(const SyncedBeastUnit& beast);
void EquipPresetFromSlot(UIDocument* requester, const SyncedBeastUnit& beast, int slotId, NetCallback callback = {});
} // namespace BeastSkillPresetController

} // namespace veldrane
