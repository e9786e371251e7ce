/*
 * Answers which banners the city has equipped, which slots it shows and has unlocked, how far each
 * type's boost has come, and which presets are saved. Slots, boosts and presets are separate
 * synced records, read afresh on each call. A boost's state joins two of them: the type must sit
 * in a slot, and its activation row is then compared with the server's time. Seeing a slot and
 * having it unlocked are separate questions, the first settled by features and the second by hero
 * bonuses as well.
 */
#include "game/buildings/special/CityBanner.h"

#include "base/Strings.h"
#include "framework/data/GameFeatureProvince.h"
#include "framework/data/SheetConstants.h"
#include "framework/engine/Localizator.h"
#include "framework/settings/GameSettings.h"
#include "framework/ui/widgets/CommonPopups.h"
#include "game/city/City.h"
#include "game/crafting/CraftDefinitions.h"
#include "platform/app/ServerTime.h"

#include <algorithm>
#include <numeric>

namespace veldrane {

namespace {

constexpr int kSlotsBeforeGates = 2;

bool hasSpecialSlot() {
    return GameFeatureProvince::isActive("SpecialBannerFeature");
}

// Each entry of the list gates one slot, starting with slot 3. The last active gate decides, even
// if an earlier one is off: with "A,B" and only B active the answer is 4, and slot 3 shows too.
// Without a list, all the ordinary slots show.
int highestVisibleSlot() {
    const std::string gates = SheetConstants::Get("CITY", "BANNER_SLOT_LIMIT_FEATURES", "");
    if (gates.empty())
        return CityBannerPreset::kMaxBannerSlots;
    int highest = kSlotsBeforeGates;
    int slot = kSlotsBeforeGates;
    for (const std::string& gate : strings::split(gates, ",", strings::EmptyParts::Skip)) {
        ++slot;
        if (GameFeatureProvince::isActive(strings::trim(gate)))
            highest = slot;
    }
    return highest;
}

double timeUntil(double moment) {
    return std::max(0.0, moment - serverTime());
}

} // namespace

// A row whose slot is empty has no banner and is passed over. The wanted type is lowered once,
// each row's type as it is compared.
bool CityBanner::IsEquippedByType(std::string_view type) {
    const std::vector<Ref<CityBanner>> rows = GetAll();
    return std::any_of(rows.begin(), rows.end(), [wanted = strings::lower(type)](const Ref<CityBanner>& row) {
        return row->banner() && strings::lower(row->banner()->type()) == wanted;
    });
}

const CraftBanner* CityBanner::GetInSlot(int slotId) {
    for (const Ref<CityBanner>& row : GetAll()) {
        if (row->slot_id() == slotId && row->banner())
            return row->banner();
    }
    return nullptr;
}

bool CityBanner::IsSlotUnlocked(int slotId) {
    const Ref<City> city = City::current();
    // The special slot is settled first, by its own feature and bonus, so its number never meets
    // the count below.
    if (slotId == SPECIAL_SLOT_ID)
        return hasSpecialSlot() && city->getHeroBonus(SheetConstants::Get("CITY", "SPECIAL_SLOT_UNLOCK_BONUS", "")) > 0;
    const bool hasExtraSlots = GameFeatureProvince::isActive("CityBannerExtraSlotsFeature");
    // Slot 1 needs no bonus. An extra bonus of 2 unlocks slots 1 to 3; without the feature the
    // bonus counts for nothing.
    return slotId <= 1 + (hasExtraSlots ? city->getHeroBonus("extra_banner_slots") : 0);
}

// With a highest slot of 3 and the special feature on, this gives 1, 2, 3, 5. There are at least
// two slots in the list, which `GetMaxSlots` needs for its `back()`.
std::vector<int> CityBanner::GetVisibleSlots() {
    std::vector<int> slots(highestVisibleSlot());
    std::iota(slots.begin(), slots.end(), DEFAULT_SLOT_ID);
    if (hasSpecialSlot())
        slots.push_back(SPECIAL_SLOT_ID);
    return slots;
}

bool CityBanner::CanFavorite() {
    return hasSpecialSlot() &&
           City::current()->getBonusValue(SheetConstants::Get("CITY", "FAVORITE_BANNER_BONUS", "")) > 0;
}

const CraftBanner* CityBanner::banner() const {
    const std::optional<int> id = optionalInteger("banner_id"_k);
    return id ? CraftBanner::Get(*id) : nullptr;
}

CityBannerActivation::Status CityBannerActivation::GetStatus(const CraftBanner* banner) {
    return banner ? GetStatusByType(banner->type()) : INACTIVE;
}

// Being equipped is tested first, so a type taken out of its slot is INACTIVE even while its boost
// still has time left.
CityBannerActivation::Status CityBannerActivation::GetStatusByType(std::string_view type) {
    if (type.empty() || !CityBanner::IsEquippedByType(type))
        return INACTIVE;
    const Ref<CityBannerActivation> row = GetActivationByType(type);
    if (!row)
        return CAN_ACTIVE;
    if (row->isActive())
        return ACTIVE;
    const double now = serverTime();
    // Start times are included and end times are not. With a boost that ends at 100 and a cooldown
    // at 160, the state is COOLDOWN from 100 and CAN_ACTIVE from 160.
    return row->deactivate_time() <= now && now < row->cooldown_time() ? COOLDOWN : CAN_ACTIVE;
}

// Lowers the type to match the key, so callers may pass any case.
Ref<CityBannerActivation> CityBannerActivation::GetActivationByType(std::string_view type) {
    return type.empty() ? nullptr : Get(City::current()->id(), strings::lower(type));
}

double CityBannerActivation::GetBoostRemainingTime(std::string_view type) {
    const Ref<CityBannerActivation> row = GetActivationByType(type);
    return row ? timeUntil(row->deactivate_time()) : 0;
}

// Counts to the end of the cooldown, so during a boost it includes the rest of that boost. At 70,
// with ends at 100 and 160, the boost has 30 left and this gives 90.
double CityBannerActivation::GetCooldownRemainingTime(std::string_view type) {
    const Ref<CityBannerActivation> row = GetActivationByType(type);
    return row ? timeUntil(row->cooldown_time()) : 0;
}

bool CityBannerActivation::isActive() const {
    const double now = serverTime();
    return activate_time() <= now && now < deactivate_time();
}

void CityBannerPreset::Confirmation(std::string_view message, std::function<void()> onConfirmed) {
    // With the option off the action runs at once, before this returns, so `onConfirmed` must hold
    // a callable. Otherwise it runs only on the first button.
    if (!GameSettings::IsBinaryOptionOn("banner_preset_confirm"))
        return onConfirmed();
    CommonPopups::Message({
        .title = "banner_preset_title",
        .description = message,
        .buttons = {{.text = "btn_ok", .callback = std::move(onConfirmed)},
                    {.text = "btn_cancel", .styleClass = "cancel"}},
    });
}

// Ordered by preset id; if two share an id, the later one read stays.
std::map<int, Ref<CityBannerPreset>> CityBannerPreset::GetPresets() {
    std::map<int, Ref<CityBannerPreset>> presets;
    for (const Ref<CityBannerPreset>& preset : GetAll())
        presets[preset->getId()] = preset;
    return presets;
}

// Ignores the slot gates, so it can be higher than `CityBanner::GetMaxSlots`.
int CityBannerPreset::GetMaxSlot() {
    return hasSpecialSlot() ? CityBanner::SPECIAL_SLOT_ID : kMaxBannerSlots;
}

int CityBannerPreset::getBannerCount() const {
    int count = 0;
    for ([[maybe_unused]] const auto& kept : field("banners"_k).fields())
        ++count;
    return count;
}

std::string CityBannerPreset::getDescription() const {
    return nonEmptyText("preset_name"_k).value_or(localize("preset_default_name", {{"id", getId()}}));
}

} // namespace veldrane
