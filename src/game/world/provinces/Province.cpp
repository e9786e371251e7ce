#include "game/world/provinces/Province.h"

#include "base/Log.h"
#include "framework/data/SheetConstants.h"
#include "framework/engine/Localizator.h"
#include "game/buildings/model/Building.h"
#include "game/city/City.h"
#include "game/city/Empire.h"
#include "game/city/buffs/CityBuff.h"
#include "game/city/empire/SyncedUserVip.h"
#include "game/crafting/EmpireCraftItem.h"
#include "game/rules/bonuses/BonusModel.h"
#include "game/world/WorldMapTile.h"
#include "game/world/WorldUtils.h"
#include "platform/app/ServerTime.h"

namespace veldrane {

double BuffExtension::owedTo(const Fields& record) const {
    return duration - (record.number("last_ext_start_ts"_k) == start_time ? record.number("last_ext_duration"_k) : 0);
}

BuffExtension Province::getBuffExtension(int provinceId) {
    const Ref<Province> province = Get(provinceId);
    if (!province || !province->flag("buff_ext_duration"_k))
        return {};
    return {.start_time = province->number("buff_ext_start_ts"_k),
            .end_time = province->number("buff_ext_end_ts"_k),
            .duration = province->number("buff_ext_duration"_k)};
}

int Province::wonder_chunk_id() const {
    return integer("wonder_chunk_id"_k, WorldUtils::DEFAULT_WONDER_CHUNK_ID);
}

int Province::wonder_tile_id() const {
    return integer("wonder_tile_id"_k, WorldUtils::DEFAULT_WONDER_TILE_ID);
}

int Province::chunk_width() const {
    return integer("chunk_width"_k, WorldUtils::DEFAULT_PROVINCE_CHUNK_WIDTH);
}

int Province::chunk_height() const {
    return integer("chunk_height"_k, WorldUtils::DEFAULT_PROVINCE_CHUNK_HEIGHT);
}

double Province::getWonderMapArea() const {
    return SheetConstants::GetNumber("WORLD", isSuperWonder() ? "SUPERWONDER_MAP_AREA" : "WONDER_MAP_AREA");
}

double Province::getBonus(std::string_view uid) const {
    return BonusModel::ValueIn(ProvinceBonus::Get(province_id()), uid);
}

double Province::getHomeBonus(std::string_view uid) const {
    return BonusModel::ValueIn(HomeProvinceBonus::Get(province_id()), uid);
}

bool Province::_update(const Delta& what) {
    if (!SyncedData::_update(what))
        return false;
    if (getBuffExtension(province_id()).duration > 0) {
        log::info("Province buff extension active, updating applicable extensions in Province.%s", province_id());
        CityBuff::updateAllExpirations(province_id());
        SyncedUserVip::updateExpiration(province_id());
        EmpireCraftItem::updateAllExpirations(province_id());
    }
    return true;
}

bool Province::isProtectedWonder(const WorldMapTile& tile) {
    const int provinceId = tile.data.has("province_id"_k) ? tile.data.integer("province_id"_k) : tile.province_id;
    const Ref<Province> province = getProvinceInfo(provinceId);
    if (province && province->isSuperWonderType()) {
        const std::optional<double> contestEnd = province->contest_end_time();
        return !contestEnd || getWonderContestedTime(*contestEnd) < 0;
    }
    return getWonderProtectionTime(tile.data.number("protection_end_time"_k)) > 0;
}

double getWonderContestedTime(double contestEndTime) {
    return contestEndTime - serverTime();
}

double getWonderProtectionTime(double protectionEndTime) {
    return protectionEndTime - serverTime();
}

std::optional<std::string> Province::getProvinceName(int provinceId) {
    const Ref<Province> province = Get(provinceId);
    if (!province)
        return std::nullopt;
    // The super wonders are named after their region, not by their record.
    if (province->isSuperWonderType())
        return localize("regional_super_wonder_name");
    return province->name();
}

} // namespace veldrane

namespace veldrane {

bool Province::hasContentionStarted() const {
    const double now = serverTime();
    return number("sovereign_contention_start"_k) <= now && now < number("sovereign_contention_end"_k);
}

Province::Admission Province::isUserAllowedInBattleArena() const {
    static constexpr std::string_view kCannot = "popup_desc_cannot_interact_battle_arena";
    const Value from = field("from_province_ids"_k);
    const Ref<Empire> empire = Empire::current();
    if (!from.isList() || !empire)
        return {false, std::string(kCannot)};
    bool listed = false;
    for (const Value& province : from.items())
        listed = listed || province.number() == empire->home_province_id();
    if (!listed)
        return {false, std::string(kCannot)};
    const Ref<City> city = City::current();
    const int level = city ? city->highestLevelForBuilding(Building::kStrongholdUid) : 0;
    return {number("min_stronghold"_k) <= level && level <= number("max_stronghold"_k),
            "popup_desc_battle_arena_stronghold_failed"};
}

} // namespace veldrane
