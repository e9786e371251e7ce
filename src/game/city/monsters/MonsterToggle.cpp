/*
 * Looks up monster kinds, their ranks and what their levels give. MonsterRank::Load() builds an
 * index from kind to tier to rank, and the rank lookups read nothing else, so it must run before
 * them and again when the ranks change. Questions about ownership or favourites go to the city's
 * monsters instead, and benefits come from a separate item that each level names.
 */
#include "game/city/monsters/MonsterToggle.h"

#include "framework/data/SheetConstants.h"
#include "game/city/monsters/CityMonsterToggle.h"
#include "game/items/catalogue/FavorItem.h"
#include "game/rules/bonuses/NamedBonus.h"

#include <algorithm>

namespace veldrane {

namespace {

struct RankIndex {
    // The transparent comparison lets a string_view be looked up without building a string.
    std::map<std::string, MonsterRank::Tiers, std::less<>> byMonster;
};

// Reads the constant when it is built, not on each call of getPriorityOrder().
struct DisplayOrder {
    double value = SheetConstants::GetNumber("MISC", "MONSTER_TOGGLE_DISPLAY_ORDER");
};

} // namespace

void MonsterRank::Load() {
    auto& index = Runtime::get<RankIndex>().byMonster;
    // Cleared first, so that a reload leaves no pointers to earlier ranks.
    index.clear();
    for (const MonsterRank* rank : GetAll()) {
        // Ranks that name no monster are left out. If two share a monster and a tier, the later
        // one replaces the earlier.
        if (!rank->monster_toggle_uid().empty())
            index[rank->monster_toggle_uid()][rank->tier()] = rank;
    }
}

MonsterRank::Tiers MonsterRank::GetTiersDataByToggleUid(std::string_view monster_toggle_uid) {
    const auto& index = Runtime::get<RankIndex>().byMonster;
    const auto found = index.find(monster_toggle_uid);
    return found == index.end() ? Tiers() : found->second;
}

const MonsterRank* MonsterRank::GetHighestMonsterRankByToggleUid(std::string_view monster_toggle_uid) {
    const Tiers tiers = GetTiersDataByToggleUid(monster_toggle_uid);
    // Uses the number of tiers as the key of the highest, which relies on tiers running from 1
    // without gaps. Tiers 1, 2 and 3 give 3, while 1, 2 and 4 look for 3 and give null. An unknown
    // monster has no tiers and gives null too.
    const auto highest = tiers.find(static_cast<int>(tiers.size()));
    return highest == tiers.end() ? nullptr : highest->second;
}

const MonsterToggle* MonsterRank::toggle() const {
    return MonsterToggle::GetByUID(monster_toggle_uid());
}

std::string MonsterRank::getName() const {
    return toggle() ? toggle()->getName() : "";
}

std::string MonsterRank::getImage() const {
    return toggle() ? toggle()->getImage() : "";
}

double MonsterToggle::getPriorityOrder() {
    return Runtime::get<DisplayOrder>().value;
}

std::vector<const MonsterToggle*> MonsterToggle::GetAllOfType(std::string_view toggle_type) {
    // A copy of the list, so erasing from it leaves the stored kinds alone.
    auto kinds = GetAll();
    std::erase_if(kinds, [&](const MonsterToggle* kind) { return kind->type() != toggle_type; });
    return kinds;
}

std::vector<const MonsterToggle*> MonsterToggle::GetAllFavoriteMonsters(std::string_view toggle_type) {
    std::vector<const MonsterToggle*> favorites;
    // Walks the city's monsters and not the sheet, so a kind that the city does not hold cannot
    // appear.
    for (const Ref<CityMonsterToggle>& monster : CityMonsterToggle::GetAllOfType(toggle_type)) {
        if (monster->isFavorite())
            favorites.push_back(monster->toggle());
    }
    return favorites;
}

// Items that are listed but held zero times do not count.
bool MonsterToggle::HasUnlockItems(std::string_view toggle_uid) {
    const auto items = GetFilteredFavorItems(FavorItem::itemsInType(FavorItem::kTypeMarchMonsterRecruit), toggle_uid);
    return std::any_of(items.begin(), items.end(), [](const FavorItem* item) { return item->getCount() > 0; });
}

std::vector<const FavorItem*> MonsterToggle::GetFilteredFavorItems(std::vector<const FavorItem*> items,
                                                                   std::string_view toggle_uid) {
    std::erase_if(items, [&](const FavorItem* item) { return !item->hasMonsterToggleUidInItem(toggle_uid); });
    return items;
}

MonsterLevel MonsterToggle::getCurrentMonsterToggleLevel() const {
    const Ref<CityMonsterToggle> monster = CityMonsterToggle::OfKind(*this);
    return monster ? monster->getMonsterToggleLevel() : MonsterLevel();
}

CountMap MonsterToggle::getLevelBenefits(int level) const {
    // The level names an item, and the item holds the benefits. If that item is not found, the
    // result is an empty map and not an error.
    const std::string itemUid = getMonsterToggleLevel(level).consumable_bonus_item();
    const StaticData* item = StaticData::Subclass("ConsumableBonusItem").GetByUID(itemUid);
    return item ? item->counts("benefits"_k) : CountMap();
}

double MonsterToggleTarget::ApplyBonuses(const BonusSource& city, std::string_view bonus_uid, double amount,
                                         std::string_view toggle_uid, const ExtraBonuses& extras) {
    // GetParams() takes the monster before the bonus, the reverse of this function. Both are
    // string views, so a swap would still compile.
    return NamedBonus::ApplyDynamicBonuses(city, amount, Target, GetParams(toggle_uid, bonus_uid), extras);
}

} // namespace veldrane
