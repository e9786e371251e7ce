#pragma once

#include "framework/data/StaticData.h"
#include "framework/data/SyncedData.h"

#include <map>
#include <set>

namespace veldrane {

class EmpireCraftItem;
class EmpireCraftItemBuff;

/// A timed enchantment for gear of one type, or of every type, with levels that requirements unlock.
class GearBuff final : public StaticRecord<GearBuff> {
public:
    /// Whether some buff takes gear of the item's type.
    static bool CanBuff(const EmpireCraftItem& craftItem);
    /// The slot types that some buff has; "all" for those without one.
    static const std::set<std::string, std::less<>>& slotTypes();

    bool isUnlocked() const;
    static bool isLevelUnlocked(const Fields& level);
    /// The unlocked level with the highest number; one that does not exist() when none is.
    Fields getUnlockedLevel() const;
    bool matchesSlotType(std::string_view slotType) const;
    bool isAllSlotTypes() const;
    /// Levels count from 1; without one, the unlocked level.
    CountMap getBenefits(std::optional<int> level = {}) const;
    CountMap getApplicationCosts(std::optional<int> level = {}) const;
    double getDuration(std::optional<int> level = {}) const;
    CountMap getUnlockedBenefits() const { return getBenefits(); }
    CountMap getUnlockedApplicationCosts() const { return getApplicationCosts(); }
    double getUnlockedDuration() const { return getDuration(); }
    std::string getEffect() const { return text("effect"_k); }
    const StaticData* getCategory() const;
    std::string getDisplayName() const { return text("display_name"_k); }
    std::string slotType() const { return text("slot_type"_k); }
    /// How many pieces may hold it at once; 0 for any number.
    int getEnchantmentLimit() const;
    /// The first to end first.
    std::vector<Ref<EmpireCraftItemBuff>> getSortedEmpireCraftItemBuffInstances() const;

protected:
    void _update() override;
    /// A level is named by its position in the list.
    bool numbersItsLevels() const override { return false; }

private:
    Fields levelAt(std::optional<int> level) const;
};

/// A gear buff on one of the player's crafted items.
class EmpireCraftItemBuff final : public SyncedRecord<EmpireCraftItemBuff> {
public:
    using ByBuff = std::map<int, Ref<EmpireCraftItemBuff>>;
    /// By gear buff id; empty when the item has none.
    static const ByBuff& GetBuffs(const EmpireCraftItem& item);

    int slot_id() const { return integer("slot_id"_k); }
    int gear_buff_id() const { return integer("gear_buff_id"_k); }
    double end_time() const { return number("end_time"_k); }
    int getEmpireCraftItemId() const { return slot_id(); }
    Ref<EmpireCraftItem> getEmpireCraftItem() const;
    double getTimeRemaining() const;
    bool isActive() const { return getTimeRemaining() > 0; }
    const GearBuff* getGearBuff() const { return GearBuff::Get(gear_buff_id()); }
    std::optional<std::string> getEffect() const;
    std::optional<std::string> getDisplayName() const;

protected:
    bool _update(const Delta& what) override;
    void _delete() override;

private:
    void file();
    void unfile();

    /// Where the index holds it now.
    std::optional<std::pair<int, int>> _filed;
};

} // namespace veldrane
