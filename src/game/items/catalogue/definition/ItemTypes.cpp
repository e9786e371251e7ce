/*
 * Classifies items by type, by the currency they grant and by hero rules, to tell how an item may
 * be used or shown. The answers combine fixed type lists with currency records, data sheets and
 * active features, and nothing is stored here between calls. Questions that take a uid first
 * resolve it to a record and answer no, or nothing, when it is unknown.
 */
#include "game/items/catalogue/definition/ItemTypes.h"

#include "base/Strings.h"
#include "framework/core/containers/Collections.h"
#include "framework/data/GameFeatureProvince.h"
#include "game/crafting/BattleGear.h"
#include "game/crafting/CraftDefinitions.h"
#include "game/items/currency/Currency.h"
#include "game/items/currency/LegacyCurrency.h"
#include "game/military/heroes/Hero.h"
#include "platform/app/ServerTime.h"

#include <algorithm>

namespace veldrane::ItemTypes {

namespace {

constexpr std::array kGrantTypes = {FavorItem::kTypeXp,
                                    FavorItem::kTypeFavor,
                                    FavorItem::kTypeGlory,
                                    FavorItem::kTypeLoyalty,
                                    FavorItem::kTypeCredit,
                                    FavorItem::kTypeHalloweenAmmoAx,
                                    FavorItem::kTypeHalloweenAmmoSilver,
                                    FavorItem::kTypeHalloweenAmmoStake,
                                    FavorItem::kTypeHolidayAmmo,
                                    FavorItem::kTypeValentinesAmmo,
                                    FavorItem::kTypeStPatricksAmmo,
                                    FavorItem::kTypePantheon,
                                    FavorItem::kTypeLustrousSpinel};

// Scans the rows on each call and stops at the first match. `sheet` must name an existing sheet,
// as the result of `FindClass` is used directly.
bool anyRowHas(std::string_view sheet, Key field, std::string_view text) {
    return std::ranges::any_of(StaticData::FindClass(sheet)->records(),
                               [&](const StaticData* row) { return row->field(field).view() == text; });
}

} // namespace

bool IsRssUsableType(std::string_view type) {
    const auto isGranted = [&](const auto* currency) { return currency && currency->getFavorType() == type; };
    // An empty type is refused first, since a currency without a favor type would match it.
    return !type.empty() &&
           (collections::contains(kGrantTypes, type) || std::ranges::any_of(Currency::GetAll(), isGranted) ||
            std::ranges::any_of(LegacyCurrency::GetFavorCurrencies(), isGranted));
}

bool IsVipPointType(std::string_view type) {
    return !type.empty() && anyRowHas("VipPointType", "favor_item_type"_k, type);
}

bool IsHeroPresetItemType(std::string_view type) {
    return type == FavorItem::kTypeHeroPresetReset || type == FavorItem::kTypeHeroPresetUpdate ||
           type == FavorItem::kTypeHeroPresetEquip;
}

bool IsAllowedByType(const TypeSet& types, bool isAllowList, std::string_view type) {
    // For a set holding only "Food", an allow list passes "Food" and refuses "Wood"; a list of the
    // forbidden does the reverse.
    return types.empty() || types.contains(type) == isAllowList;
}

bool IsPrizeCaveCurrencyItem(const FavorItem& item) {
    const auto* currency = Currency::GetByFavorItemType(item.type());
    // The default currency counts even when no row of the sheet names it.
    return currency && (currency->uid() == LegacyCurrency::DEFAULT_SPEED_DUNGEON_CURRENCY ||
                        anyRowHas("PrizeCave", "currency"_k, currency->uid()));
}

std::string GetResourceNameKey(const FavorItem* item) {
    const auto* currency = item ? Currency::GetByFavorItemType(item->type()) : nullptr;
    return currency ? currency->getName() : std::string();
}

bool isDungeonUsable(std::string_view itemUid) {
    const FavorItem* item = FavorItem::GetByUID(itemUid);
    return item && collections::contains(FavorItem::DungeonUsableTypes, item->type());
}

bool isAnyTruceType(std::string_view itemUid) {
    const FavorItem* item = FavorItem::GetByUID(itemUid);
    return item && item->type() == FavorItem::kTypeTruce;
}

bool needForeground(std::string_view uid) {
    return CraftCore::GetByUID(uid) || CraftPiece::GetByUID(uid);
}

// Gives nothing in three cases: unknown gear, no record for its tier, or a tier record without a
// number.
std::optional<int> getBattleGearTier(std::string_view uid) {
    const BattleGear* gear = BattleGear::GetByUID(uid);
    const StaticData* tier = gear ? StaticData::FetchByUID(gear->getTierUid()) : nullptr;
    return tier ? tier->optionalInteger("tier"_k) : std::nullopt;
}

TypesByResource GetResourceTypes() {
    TypesByResource types;
    for (const Currency* currency : Currency::GetAll()) {
        // Currencies without an item type are left out; for a repeated internal name the last one
        // counts.
        if (!currency->getFavorType().empty())
            types[currency->getInternalName()] = currency->getFavorType();
    }
    return types;
}

TypesByResource GetResourceUseAllTypes() {
    TypesByResource types = GetResourceTypes();
    for (const LegacyCurrency* currency : LegacyCurrency::GetAll()) {
        const std::string type = currency->getFavorType();
        // Legacy currencies are keyed by their type in lower case, so "Ale" would be stored under
        // "ale". An entry that already has this key is replaced.
        if (currency->allow_open_all() && !type.empty())
            types[strings::lower(type)] = type;
    }
    return types;
}

std::vector<std::string> GetAllianceStoreBuffTypes() {
    // Dark energy leads the list whatever the currencies are, so it appears twice if one of them
    // grants it. `isDisplayReversed` only tests membership, where a repeat does no harm.
    std::vector<std::string> types{std::string(FavorItem::kTypeDarkEnergy)};
    for (const Currency* currency : Currency::GetAll()) {
        if (!currency->getFavorType().empty())
            types.push_back(currency->getFavorType());
    }
    return types;
}

bool isItemUsageLocked(const FavorItem& item) {
    if (item.type() != FavorItem::kTypeSuicide)
        return false;
    const Ref<Hero> hero = Hero::current();
    // The cooldown is compared as an end time: at 1000 the item is locked while server time is 999
    // and free from 1000 on. Without a current hero it is not locked.
    return hero && hero->hemlock_cooldown() > serverTime() && hero->shouldApplyHemlockCooldown();
}

bool IsUsableByHero(const FavorItem& item) {
    if (item.type() != FavorItem::kTypeHeroSkillPoint && item.type() != FavorItem::kTypePersistentSkillPoint)
        return true;
    // Only the two kinds of skill point get this far. One without a sub type suits any hero, and
    // the feature lifts the tie for the rest.
    if (item.subType().empty() || GameFeatureProvince::isActive("ChooseHeroForHeroSkillFI"))
        return true;
    // Without a definition the item is refused, as there is no uid to match its sub type.
    const auto* kind = Hero::GetCustomDefinition();
    return kind && kind->uid() == item.subType();
}

bool IsUsableByBeast(const FavorItem& item) {
    return item.type() == FavorItem::kTypeBeastSkillPoint;
}

bool IsUsable(const FavorItem& item) {
    return IsUsableByHero(item) || IsUsableByBeast(item);
}

} // namespace veldrane::ItemTypes
