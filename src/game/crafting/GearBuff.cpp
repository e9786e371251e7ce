/*
 * Decides which gear a buff fits, which of its levels are unlocked and what they give, and keeps
 * track of buffs applied to crafted items. One BuffIndex per runtime is shared by both classes:
 * GearBuff adds its slot type on update, and EmpireCraftItemBuff files itself by item and buff id.
 * CanBuff and GetBuffs read that index instead of going through the records. An applied buff must
 * therefore refile on every update and leave the index on deletion.
 */
#include "game/crafting/GearBuff.h"

#include "base/Sort.h"
#include "game/city/City.h"
#include "game/crafting/EmpireCraftItem.h"
#include "game/rules/requirements/Requirements.h"
#include "platform/app/ServerTime.h"

#include <algorithm>
#include <fmt/core.h>

namespace veldrane {

namespace {

constexpr std::string_view ALL_SLOT_TYPES = "all";
constexpr int MAX_ENCHANTMENT_LIMIT = 255;

struct BuffIndex {
    std::set<std::string, std::less<>> slotTypes;
    std::map<int, EmpireCraftItemBuff::ByBuff> byItem;
    // Gives GetBuffs something to return by reference for an item with no buffs, without adding an
    // entry for it.
    const EmpireCraftItemBuff::ByBuff none;
};

BuffIndex& index() {
    return Runtime::get<BuffIndex>();
}

} // namespace

void GearBuff::_update() {
    // A buff without a slot type is stored under "all", the key that CanBuff tests first. Types
    // are only added here, never taken out.
    index().slotTypes.insert(std::string(isAllSlotTypes() ? ALL_SLOT_TYPES : std::string_view(slotType())));
}

const std::set<std::string, std::less<>>& GearBuff::slotTypes() {
    return index().slotTypes;
}

bool GearBuff::CanBuff(const EmpireCraftItem& craftItem) {
    const auto& types = slotTypes();
    return types.contains(ALL_SLOT_TYPES) || types.contains(craftItem.getType());
}

bool GearBuff::isLevelUnlocked(const Fields& level) {
    return level.exists() && !Requirements::checkRequirements(level.counts("requirements"_k)).failure;
}

bool GearBuff::isUnlocked() const {
    return isLevelUnlocked(levelData(1));
}

Fields GearBuff::getUnlockedLevel() const {
    Fields best;
    // Every position is tried, since a locked level does not rule out a later one. If levels 1 and
    // 3 are unlocked but 2 is not, level 3 wins.
    for (int position = 1; position <= levelCount(); ++position) {
        const Fields level = levelData(position);
        if (isLevelUnlocked(level) && (!best.exists() || level.number("level"_k) > best.number("level"_k)))
            best = level;
    }
    return best;
}

// A level asked for by number is returned whether or not it is unlocked; only the fallback checks
// requirements.
Fields GearBuff::levelAt(std::optional<int> level) const {
    return level ? levelData(*level) : getUnlockedLevel();
}

bool GearBuff::matchesSlotType(std::string_view slotType) const {
    return isAllSlotTypes() || this->slotType() == slotType;
}

bool GearBuff::isAllSlotTypes() const {
    const std::string type = slotType();
    return type.empty() || type == ALL_SLOT_TYPES;
}

CountMap GearBuff::getBenefits(std::optional<int> level) const {
    return levelAt(level).counts("benefits"_k);
}

CountMap GearBuff::getApplicationCosts(std::optional<int> level) const {
    return levelAt(level).counts("application_costs"_k);
}

double GearBuff::getDuration(std::optional<int> level) const {
    return levelAt(level).number("duration"_k);
}

const StaticData* GearBuff::getCategory() const {
    const StaticClass* categories = StaticData::FindClass("GearBuffCategory");
    return categories ? categories->GetByUID(text("category"_k)) : nullptr;
}

int GearBuff::getEnchantmentLimit() const {
    const int limit = integer("enchantment_limit"_k);
    // Zero means no limit, so it returns before the bonus and the clamp, which would turn it into
    // 1 or more.
    if (limit == 0)
        return 0;
    const Ref<City> city = City::current();
    const std::string bonus =
        fmt::format("gearbuff_{}_limit", isAllSlotTypes() ? ALL_SLOT_TYPES : std::string_view(slotType()));
    const double total = limit + (city ? city->getHeroBonus(bonus) : 0);
    // A limit of 250 with a bonus of 10 is cut to 255, a negative bonus cannot push the result
    // below 1, and 7.5 becomes 7.
    return static_cast<int>(std::clamp(total, 1.0, double(MAX_ENCHANTMENT_LIMIT)));
}

std::vector<Ref<EmpireCraftItemBuff>> GearBuff::getSortedEmpireCraftItemBuffInstances() const {
    std::vector<Ref<EmpireCraftItemBuff>> buffs = EmpireCraftItemBuff::GetAll();
    // Filters by buff id only, so buffs whose time has run out are still in the list if their
    // records are.
    std::erase_if(buffs, [this](const Ref<EmpireCraftItemBuff>& buff) { return buff->gear_buff_id() != id(); });
    stableSort(buffs, [](const Ref<EmpireCraftItemBuff>& a, const Ref<EmpireCraftItemBuff>& b) {
        return a->end_time() < b->end_time();
    });
    return buffs;
}

// Applied buffs

const EmpireCraftItemBuff::ByBuff& EmpireCraftItemBuff::GetBuffs(const EmpireCraftItem& item) {
    const BuffIndex& all = index();
    const auto found = all.byItem.find(item.slot_id());
    return found == all.byItem.end() ? all.none : found->second;
}

bool EmpireCraftItemBuff::_update(const Delta& what) {
    // The base update runs first so that file() reads the new slot and buff ids.
    const bool taken = SyncedData::_update(what);
    file();
    return taken;
}

void EmpireCraftItemBuff::_delete() {
    // Leaves the index before the base deletion, so GetBuffs no longer hands out this record.
    unfile();
    SyncedData::_delete();
}

void EmpireCraftItemBuff::file() {
    const std::pair<int, int> place{slot_id(), gear_buff_id()};
    // A buff that moved to another item or another buff leaves its old place.
    if (_filed && *_filed != place)
        unfile();
    // A record already at this place is replaced, as the index holds one buff of each id per item.
    index().byItem[place.first][place.second] = this;
    _filed = place;
}

void EmpireCraftItemBuff::unfile() {
    if (!_filed)
        return;
    auto& byItem = index().byItem;
    if (const auto item = byItem.find(_filed->first); item != byItem.end()) {
        const auto entry = item->second.find(_filed->second);
        // Another record may have taken this place since. If A and then B were filed under item 7
        // and buff 3, deleting A must leave B there.
        if (entry != item->second.end() && entry->second.get() == this)
            item->second.erase(entry);
    }
    _filed.reset();
}

Ref<EmpireCraftItem> EmpireCraftItemBuff::getEmpireCraftItem() const {
    return EmpireCraftItem::Get(std::to_string(slot_id()));
}

double EmpireCraftItemBuff::getTimeRemaining() const {
    // A buff that ended at 100 has 0 left at server time 130, not -30, and so counts as inactive.
    return std::max(0.0, end_time() - serverTime());
}

std::optional<std::string> EmpireCraftItemBuff::getEffect() const {
    const GearBuff* buff = getGearBuff();
    return buff ? std::optional(buff->getEffect()) : std::nullopt;
}

std::optional<std::string> EmpireCraftItemBuff::getDisplayName() const {
    const GearBuff* buff = getGearBuff();
    return buff ? std::optional(buff->getDisplayName()) : std::nullopt;
}

} // namespace veldrane
