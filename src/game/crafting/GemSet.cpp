/*
 * Works out which gem set a group of socketed gems completes and what bonuses it gives, and keeps
 * the player's gem presets. Set lookup goes from gem types through a shared map to a set uid, then
 * to the GemSet, whose getBonuses checks requirements and scales the values. Presets turn the gem
 * ids sent by the server into CraftGem pointers on each accepted update.
 */
#include "game/crafting/GemSet.h"

#include "base/Sort.h"
#include "framework/data/GameFeatureProvince.h"
#include "framework/engine/Localizator.h"
#include "framework/settings/GameSettings.h"
#include "framework/ui/widgets/CommonPopups.h"
#include "game/city/City.h"
#include "game/crafting/CraftDefinitions.h"
#include "game/crafting/CraftItemQuality.h"
#include "game/rules/requirements/Requirements.h"

namespace veldrane {

namespace {

struct GemSetIndex {
    std::map<std::string, GemSet::Membership, std::less<>> byType;
};

double cityBonus(std::string_view uid) {
    const Ref<City> city = City::current();
    // An empty uid counts as no bonus, so a set that names no modifier is left unscaled.
    return city && !uid.empty() ? city->getCityBonus(uid) : 0;
}

bool passes(const CountMap& requirements) {
    return !Requirements::checkRequirements(requirements).failure;
}

} // namespace

const std::map<std::string, GemSet::Membership, std::less<>>& GemSet::getGemSetMap() {
    auto& byType = Runtime::get<GemSetIndex>().byType;
    if (byType.empty()) {
        for (const GemSet* set : GetAll()) {
            for (const auto& [type, count] : set->counts("gems"_k))
                byType[type] = {static_cast<int>(count), set->uid()};
        }
    }
    return byType;
}

std::optional<std::string> GemSet::getSetUid(const GemSlots& gems) {
    if (!GameFeatureProvince::isActive("GemSetBonusFeature"))
        return std::nullopt;
    // A set needs kMaxGemSlots gems, so fewer filled slots can never complete one.
    if (gems.size() < static_cast<std::size_t>(CraftGem::kMaxGemSlots))
        return std::nullopt;
    // This has to be a copy, because the loop counts it down and the shared map must keep its full
    // counts.
    std::map<std::string, Membership, std::less<>> remaining = getGemSetMap();
    std::map<std::string, int, std::less<>> perSet;
    const int legendary = CraftItemQuality::getLegendaryQualityValue();
    for (const auto& [slot, gem] : gems) {
        if (!gem || gem->quality() < legendary)
            continue;
        const auto found = remaining.find(gem->type());
        if (found == remaining.end() || found->second.gem_count <= 0)
            continue;
        // Each gem uses up one of the places its type has in the set. If a set wants two of type A
        // and two of type B, then A, A, A, B counts only three, and no set is found.
        --found->second.gem_count;
        if (++perSet[found->second.set_uid] == CraftGem::kMaxGemSlots)
            return found->second.set_uid;
    }
    return std::nullopt;
}

const GemSet* GemSet::getSet(const GemSlots& gems) {
    const std::optional<std::string> uid = getSetUid(gems);
    return uid ? GetByUID(*uid) : nullptr;
}

bool GemSet::hasGemSetBonuses(const GemSlots& gems) {
    const GemSet* set = getSet(gems);
    return set && !set->getBonuses().empty();
}

// The comparer reads both pointers unchecked, so the list must hold no null entries.
void GemSet::Sort(std::vector<const CraftGem*>& gems) {
    stableSort(gems, [](const CraftGem* a, const CraftGem* b) {
        if (a->gem_type() != b->gem_type())
            return a->gem_type() < b->gem_type();
        return a->id() < b->id();
    });
}

std::vector<const GemSet*> GemSet::GetSortedSets(std::function<bool(const GemSet*, const GemSet*)> less) {
    std::vector<const GemSet*> sets = GetAll();
    if (!less)
        less = [](const GemSet* a, const GemSet* b) { return a->number("release"_k) > b->number("release"_k); };
    stableSort(sets, less);
    return sets;
}

CountMap GemSet::getBonuses() const {
    if (!passes(counts("bonuses_requirements"_k)))
        return {};
    CountMap bonuses = counts("bonuses"_k);
    const double multiplier = number("multiplier"_k);
    if (multiplier > 1 && passes(counts("multiplier_requirements"_k)))
        Counts::multiply(bonuses, multiplier);
    if (const double modifier = cityBonus("gemset_bonus_modifier"); modifier > 0)
        Counts::multiply(bonuses, 1 + modifier);
    // The factors compound. A bonus of 10 with multiplier 2, a city modifier of 0.5 and a set
    // modifier of 0.1 becomes 10 x 2 x 1.5 x 1.1 = 33.
    Counts::multiply(bonuses, 1 + cityBonus(text("modifier"_k)));
    return bonuses;
}

void GemPreset::Confirmation(std::string_view message, std::function<void()> confirmed) {
    if (!GameSettings::IsBinaryOptionOn("gem_preset_confirm"_k)) {
        // Called without a check here and in the popup, so the caller must pass a function that is
        // not empty.
        confirmed();
        return;
    }
    CommonPopups::Message({.title = "gem_preset_title",
                           .description = std::string(message),
                           .buttons = {{.text = "btn_ok"}, {.text = "btn_cancel", .styleClass = "cancel"}},
                           .callback = [confirmed = std::move(confirmed)](int index) {
                               // The index follows the order of the buttons above, where 0 is
                               // btn_ok. Reordering them would make cancel confirm.
                               if (index == 0)
                                   confirmed();
                           }});
}

std::string GemPreset::getDescription() const {
    if (std::optional<std::string> name = nonEmptyText("name"_k))
        return *name;
    return localize("preset_default_name", {{"id", getId()}});
}

bool GemPreset::_update(const Delta& what) {
    if (!SyncedData::_update(what))
        return false;
    // The layout is rebuilt whole, so gems taken out of a slot do not linger. An update that is
    // not accepted returns earlier and keeps the old layout.
    _gems.clear();
    for (const auto& [slot, gemId] : field("gems"_k).fields()) {
        // An id without a definition is skipped, so a preset holding only such ids reports
        // isEmpty().
        if (const CraftGem* gem = CraftGem::Get(gemId.integer()))
            _gems[Value(slot).integer()] = gem;
    }
    return true;
}

Value GemPreset::getField(Key key) const {
    if (key == "id"_k)
        return getId();
    // Gives the resolved gems by slot, not the ids that the synced field holds.
    if (key == "gems"_k) {
        Value gems = Value::map();
        for (const auto& [slot, gem] : _gems)
            gems.set(Key(std::to_string(slot)), Value(gem));
        return gems;
    }
    return SyncedRecord::getField(key);
}

} // namespace veldrane
