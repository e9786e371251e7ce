#include "game/world/provinces/Province.h"

#include "base/Log.h"
#include "base/Numbers.h"
#include "framework/data/SheetConstants.h"
#include "framework/data/StaticData.h"
#include "framework/engine/Localizator.h"
#include "framework/net/NetController.h"
#include "game/buildings/model/Building.h"
#include "game/city/City.h"
#include "game/city/Empire.h"
#include "game/city/buffs/CityBuff.h"
#include "game/city/empire/SyncedUserVip.h"
#include "game/crafting/EmpireCraftItem.h"
#include "game/rules/bonuses/BonusModel.h"
#include "game/world/WorldMapTile.h"
#include "game/world/WorldScene.h"
#include "game/world/WorldUtils.h"
#include "platform/app/Clock.h"
#include "platform/app/ServerTime.h"

#include <unordered_map>

namespace veldrane {

/// The records that stand in for provinces the server has not sent: one for each id asked for, all carrying the data
/// of the first province that arrived, so that a holder of one never sees its id change under it.
struct ProvinceStandIns {
    /// The first province's fields, once it has come.
    Value pattern = Value::map();
    bool flagged = false;
    std::unordered_map<int, Ref<Province>> byId;

    Ref<Province> of(int provinceId) {
        Ref<Province>& standIn = byId[provinceId];
        if (!standIn) {
            standIn = make<Province>(SyncedData::Unregistered{});
            standIn->_standIn = true;
            fill(*standIn, provinceId);
        }
        return standIn;
    }

    void fill(Province& standIn, int provinceId) const {
        standIn._values.table()->merge(*pattern.table());
        if (flagged)
            standIn._values.set("is_dummy_province"_k, true);
        standIn._values.set("province_id"_k, provinceId);
    }

    /// Takes the first province's data, once.
    void learn(const Value& fields) {
        if (flagged)
            return;
        flagged = true;
        // A copy of its own, so that resetting the id below cannot reach the record that the
        // fields came from.
        pattern = deepCopy(fields);
        pattern.set("province_id"_k, 0);
        for (auto& [id, standIn] : byId)
            fill(*standIn, id);
    }
};

namespace {

// The entries hold only for the frame whose number is stored with them.
struct ProvinceFrameCache {
    std::uint64_t frame = 0;
    std::unordered_map<int, Ref<Province>> byId;
};

// Starts as failed, so the first verifySync() sends a request although none has been tried yet.
struct ProvinceSyncState {
    int status = Province::kSyncFailed;
};

// Emptied at the first use in a new frame, so nothing has to clear it when a frame ends.
ProvinceFrameCache& frameCache() {
    auto& cache = Runtime::get<ProvinceFrameCache>();
    const std::uint64_t frame = platform::Clock::GetInstance().getFrameNumber();
    if (cache.frame != frame) {
        cache.byId.clear();
        cache.frame = frame;
    }
    return cache;
}

std::optional<int> idOf(std::string_view text) {
    return Value(text).optionalInteger();
}

// Compares the update with the stored value, so it tells a change only while the update has not
// been applied. A key that the update does not carry is no change.
bool changes(const Delta& what, const Province& province, Key key) {
    return what.has(key) && what.field(key) != province.field(key);
}

} // namespace

// With a duration of 3600, a record already extended by 600 for this same start is owed 3000. If
// its last extension belongs to another start, the full 3600 is owed.
double BuffExtension::owedTo(const Fields& record) const {
    return duration - (record.number("last_ext_start_ts"_k) == start_time ? record.number("last_ext_duration"_k) : 0);
}

// Takes the id from the record's key, so that province_id() answers before any field has arrived.
void Province::init() {
    SyncedRecord::init();
    if (!key().empty())
        write("province_id"_k, keyInteger(0));
}

Ref<Province> Province::Get(int provinceId) {
    if (const Ref<Province> record = SyncedRecord::Get(provinceId))
        return record;
    if (!WorldUtils::GetProvinceXYTupleByID(provinceId))
        return {};
    return Runtime::get<ProvinceStandIns>().of(provinceId);
}

Ref<Province> Province::Get(std::string_view provinceId) {
    const std::optional<int> id = idOf(provinceId);
    return id ? Get(*id) : Ref<Province>();
}

Ref<Province> Province::getProvinceInfo(int provinceId) {
    ProvinceFrameCache& cache = frameCache();
    if (const auto found = cache.byId.find(provinceId); found != cache.byId.end())
        return found->second;
    Ref<Province> province = Get(provinceId);
    // Misses are not kept, so an id that fails now is looked up afresh later in the same frame.
    if (province)
        cache.byId.emplace(provinceId, province);
    return province;
}

Ref<Province> Province::getProvinceInfo(std::string_view provinceId) {
    const std::optional<int> id = idOf(provinceId);
    return id ? getProvinceInfo(*id) : Ref<Province>();
}

void Province::dropFrameCache() {
    if (auto* cache = Runtime::find<ProvinceFrameCache>())
        cache->byId.clear();
}

void Province::_classupdate() {
    dropFrameCache();
}

BuffExtension Province::getBuffExtension(int provinceId) {
    const Ref<Province> province = Get(provinceId);
    // A duration that is absent or 0 means no extension, whatever the two time stamps say.
    if (!province || !province->flag("buff_ext_duration"_k))
        return {};
    return {.start_time = province->number("buff_ext_start_ts"_k),
            .end_time = province->number("buff_ext_end_ts"_k),
            .duration = province->number("buff_ext_duration"_k)};
}

bool Province::ProtectedProvince(int provinceId) {
    const Ref<Province> province = Get(provinceId);
    return province && province->isProtected();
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

void Province::calculateTileInfo() {
    // The highest coordinates of the province's tiles: every tile has a column of its own, and its row is doubled
    // with the column's shift. In doubles: a province as wide as the server may say overflows an int.
    write("tile_max_x"_k, static_cast<double>(chunk_width()) * WorldUtils::CHUNK_TILES_WIDTH - 1);
    // With 2 chunks of 10 tile rows each, the doubled rows run from 0 to 2 * 10 * 2 - 1 = 39.
    write("tile_max_y"_k, static_cast<double>(chunk_height()) * WorldUtils::CHUNK_TILES_HEIGHT * 2 - 1);
}

std::string Province::wonderName() const {
    const StaticClass* names = StaticData::FindClass("WonderNames");
    const StaticData* name = names ? names->Get(integer("wonder_name_id"_k)) : nullptr;
    return name ? localize(name->text("name"_k)) : localize("tile_overlay_wonder");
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
    // Must be worked out before the update is applied below; afterwards the old and new values
    // would be equal and the visible tiles would not be refreshed.
    const bool truceChanged = changes(what, *this, "truce_ts"_k) || changes(what, *this, "adaptive_truce_ts"_k) ||
                              changes(what, *this, "adaptive_truce_start_ts"_k);
    if (!SyncedData::_update(what))
        return false;
    const Ref<Empire> empire = Empire::current();
    const Ref<Province> home = empire ? Get(empire->home_province_id()) : Ref<Province>();
    if (home && home->truce_ts() > serverTime())
        _predict(truce_ts(), Value(true));
    if (truceChanged) {
        if (const Ref<WorldScene> world = WorldScene::GetInstance())
            world->dirtyVisibleTiles();
    }
    // Comes after the update is applied, since the update may have brought a new chunk width or
    // height.
    calculateTileInfo();
    if (getBuffExtension(province_id()).duration > 0) {
        log::info("Province buff extension active, updating applicable extensions in Province.%s", province_id());
        CityBuff::updateAllExpirations(province_id());
        SyncedUserVip::updateExpiration(province_id());
        EmpireCraftItem::updateAllExpirations(province_id());
    }
    Runtime::get<ProvinceStandIns>().learn(values());
    dropFrameCache();
    return true;
}

// A super wonder is open while its contest end is not yet past: with an end of 1000 it is open at
// 990 and protected at 1001, and with no end set it is protected. Any other wonder goes by the
// tile's own protection end, so with 1000 there it is protected at 990 and free from 1000 on. A
// tile whose `province_id` member is 0 is placed by the id in its data.
bool Province::isProtectedWonder(const WorldMapTile& tile) {
    const int provinceId = tile.province_id != 0 ? tile.province_id : tile.data.integer("province_id"_k);
    const Ref<Province> province = Get(provinceId);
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
    if (province->isSuperWonderType())
        return province->superWonderName();
    return province->name();
}

std::string Province::GetProvinceNameByInfo(const Province* province) {
    if (!province)
        return {};
    if (province->isSuperWonderType())
        return province->superWonderName();
    return province->name() + " #" + std::to_string(province->province_id());
}

std::string Province::superWonderName() const {
    // The super wonders are named by their kind, not by their record; a regional one by its region as well, so that
    // it and the realm's own super wonder do not share a name.
    if (isRegionalSuperWonder())
        return getRegionalSuperWonderName();
    return localize("regional_super_wonder_name");
}

std::vector<Ref<Province>> Province::GetAllForIsolationGroupId(std::optional<int> isolationGroupId) {
    if (!isolationGroupId) {
        const Ref<Empire> empire = Empire::current();
        // Without a current empire, group 0 is used.
        isolationGroupId = empire ? empire->isolation_id() : 0;
    }
    std::vector<Ref<Province>> provinces;
    for (const Ref<Province>& province : GetAll()) {
        if (province->isolation_id() == *isolationGroupId)
            provinces.push_back(province);
    }
    return provinces;
}

// Counts what isHidden() does not exclude, which is wider than isVisible(): a province of
// kStatusPrivate is counted here.
int Province::GetVisibleCount(std::optional<int> isolationGroupId) {
    int count = 0;
    for (const Ref<Province>& province : GetAllForIsolationGroupId(isolationGroupId))
        count += province->isHidden() ? 0 : 1;
    return count;
}

Ref<Province> Province::CreateProvinceFromData(const Value& data) {
    // Data that is no table, or whose id is not a number, is refused before it can reach the store
    // under a wrong key.
    const std::optional<double> id = data.isTable() ? data["province_id"_k].optionalNumber() : std::nullopt;
    if (!id) {
        log::error("A province of another group came without its id");
        return {};
    }
    // Into the store like any record, so that its listeners hear of it and a look-up by id finds it; the lists of a
    // group keep to their own group by its isolation id.
    const std::string key = std::to_string(toInt(*id));
    Class().apply(key, data);
    const Ref<Province> province = SyncedRecord::Get(key);
    // Merged as a deep copy, so that the record does not share nested tables with the caller's
    // data.
    if (province)
        province->_values.table()->merge(*deepCopy(data).table());
    return province;
}

int Province::syncStatus() {
    return Runtime::get<ProvinceSyncState>().status;
}

// The argument counts the tries after the first: 2 allows three requests in all, and no argument
// allows one. The status stays pending between the tries, so verifySync() does not start a second
// chain meanwhile.
void Province::syncProvinces(const Value& retries) {
    const int left = retries.integer(0);
    Runtime::get<ProvinceSyncState>().status = kSyncPending;
    NetController::GetInstance().netRequest(
        {.controller = "province",
         .action = "request_province_data",
         .callback = [](const Value&) { Runtime::get<ProvinceSyncState>().status = kSyncFinished; },
         ._onError =
             [left](const NetError&) {
                 if (left > 0) {
                     log::error("Syncing provinces failed, retrying (%s attempts remaining)", left);
                     syncProvinces(left - 1);
                     return;
                 }
                 log::error("Error loading province data, giving up for now");
                 // Set only when no tries are left, which lets a later verifySync() begin again.
                 Runtime::get<ProvinceSyncState>().status = kSyncFailed;
             },
         ._noqueue = true});
}

void Province::verifySync() {
    if (syncStatus() == kSyncFailed)
        syncProvinces();
}

// Test, private, pending and ready provinces are not visible, nor is one whose status number is
// unknown here.
bool Province::isVisible() const {
    switch (status()) {
    case kStatusOpen:
    case kStatusLocked:
    case kStatusAncient:
    case kStatusDecaying:
    case kStatusSuperWonder:
    case kStatusBattleArena:
    case kStatusRegionalSuperWonder:
    case kStatusTreasureKingdom: return true;
    default: return false;
    }
}

std::string Province::getRegionalSuperWonderDirection() const {
    return isRegionalSuperWonder() ? localize("regional_superwonder_name_1") : std::string();
}

std::string Province::getRegionalSuperWonderName() const {
    if (!isRegionalSuperWonder())
        return {};
    return localize("regional_superwonder_name", {{"name", getRegionalSuperWonderDirection()}});
}

std::string_view Province::getWonderCategory() const {
    if (isRegionalSuperWonder())
        return "super_regional_empire";
    if (isSuperWonder())
        return "super_empire";
    if (isTreasureKingdom())
        return "treasure_kingdom";
    if (isBattleArena())
        return "outlander";
    return "normal";
}

// With a window from 100 to 200 this holds at 100 and no longer at 200. When start and end are
// equal it never holds.
bool Province::hasContentionStarted() const {
    const double now = serverTime();
    return number("sovereign_contention_start"_k) <= now && now < number("sovereign_contention_end"_k);
}

// The player's home province must be in the arena's list, and then the city's stronghold level
// must fit. The last return fills in the reason even when entry is allowed, so callers must test
// `allowed` and not whether the reason is empty.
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
    // Without a city the level counts as 0, which passes only if the arena's minimum is 0 or less.
    const int level = city ? city->highestLevelForBuilding(Building::kStrongholdUid) : 0;
    // Both limits are included: with 10 and 20, levels 10 and 20 may enter and 21 may not.
    return {number("min_stronghold"_k) <= level && level <= number("max_stronghold"_k),
            "popup_desc_battle_arena_stronghold_failed"};
}

bool Province::showCountdown() const {
    const double start = number("age_start_ts"_k);
    const double end = number("age_end_ts"_k);
    const double now = serverTime();
    // A stamp of 0 stands for an age that is not set, so both must be above 0 before the clock is
    // compared.
    return start > 0 && end > 0 && start < now && now < end;
}

// Divides by the 86400 seconds of a day and keeps the fraction: opened 129600 seconds ago gives
// 1.5. It is 0 without an opening time and negative while that time lies ahead.
double Province::getOpenAgeInDays() const {
    const std::optional<double> opened = optionalNumber("open_ts"_k);
    return opened ? (serverTime() - *opened) / 86400 : 0;
}

} // namespace veldrane
