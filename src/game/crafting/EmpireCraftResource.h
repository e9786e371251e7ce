#pragma once

#include "framework/data/SyncedData.h"
#include "game/rules/requirements/RequirementResult.h"

#include <functional>

namespace veldrane {

/// The player's stock of one material, keyed by its id.
class EmpireCraftResource final : public SyncedRecord<EmpireCraftResource> {
public:
    /// What the player owns, by material type in lower case. A type whose stock is all spent keeps an empty list.
    static std::map<std::string, std::vector<OwnedMaterial>> GetTypeMap();

    int item_id() const { return integer("item_id"_k, keyInteger(0)); }
    double item_count() const { return number("item_count"_k); }
};

/// A gear set that the empire has unlocked, keyed by the set's id.
class EmpireCraftSet final : public SyncedRecord<EmpireCraftSet> {
public:
    /// The empire's record of the set of that uid, or null.
    static Ref<EmpireCraftSet> GetBySetUid(std::string_view setUid);
    /// Whether the set's bonuses below legendary quality hold for good.
    static bool UsePermanentPersistent(std::string_view setUid);
};

/// A set's level and experience, keyed by the set's id.
class EmpireSetGearExp final : public SyncedRecord<EmpireSetGearExp> {
public:
    std::string craft_set_id() const { return keyText(0); }
    int current_level() const { return integer("current_level"_k); }
    double total_xp() const { return number("total_xp"_k); }
};

/// A potion as the potion list gives it.
struct CraftPotion {
    int item_id = 0;
    int ingredient1 = 0;
    std::optional<int> quality;
    std::optional<int> slot_id;

    static CraftPotion FromValue(const Value& entry);
};

/// The player's potions, which the server gives on request.
namespace EmpireCraftPotion {

void GetAll(std::function<void(const Value&)> callback, std::function<void(const Value&)> onError = {});
int GetMaxNumPotionSlots();
std::string getName(const CraftPotion& potion);
std::string GetDescription(const CraftPotion& potion);
std::string GetImage(const CraftPotion& potion);
std::string GetBackground(const CraftPotion& potion);
std::vector<std::string> GetCategories(const CraftPotion& potion);
double GetDuration(const CraftPotion& potion);
std::string GetSortName(const CraftPotion& potion);
/// Higher quality, then name, then slot.
void Sort(std::vector<CraftPotion>& potions);

} // namespace EmpireCraftPotion

} // namespace veldrane
