/*
 * Feeds server records straight into the client's synced data to set up one known player.
 * syncPlainPlayer lays the base, and the other functions then add or change rows of the same city.
 */
#include "support/PlainPlayer.h"

#include "base/Errors.h"
#include "framework/data/StaticData.h"
#include "game/city/CityResource.h"
#include "support/Records.h"

namespace veldrane {

namespace {

// Must match the city's key in syncPlainPlayer, since the resource, building and bonus keys are
// built from it.
constexpr int kCityId = 1;

// An unknown uid throws, so a misspelt one stops the test at once.
int idOf(std::string_view uid) {
    const StaticData* row = StaticData::FetchByUID(uid);
    if (!row)
        throw ScriptError("no sheet has " + std::string(uid));
    return row->id();
}

} // namespace

void syncPlainPlayer(double ofEachResource) {
    syncRecords(R"({
        "user": {"1": {"favor": 1000, "install_ts": 1700000000}},
        "empire": {"1": {"id": 1, "empire_id": 1, "user_id": 1, "name": "Wren", "home_province_id": 1}},
        "city": {"1": {"name": "Ashford", "state": 1, "map": {"province_id": 1, "chunk_id": 2, "tile_id": 3}}},
        "stats": {"1": {"login_count": 2}},
        "Province": {"1": {"province_id": 1, "name": "Mirefield", "status": 0, "isolation_id": 1}}
    })");
    // Currencies come from the static sheets, which must be loaded by then.
    for (const StaticData* currency : StaticData::FindClass("Currency")->records())
        syncResource(currency->uid(), ofEachResource);
}

void syncResource(std::string_view currencyUid, double amount) {
    syncRecord("CityResource", SyncedData::MakeKey(kCityId, idOf(currencyUid)),
               {{"amount", amount * CityResource::kAmountScale}});
}

void syncBuilding(int slot, std::string_view uid, int level, const Value& moreFields) {
    Value fields{{"building_id", idOf(uid)}, {"level", level}};
    for (const auto& [name, value] : moreFields.fields())
        fields.set(name, value);
    syncRecord("building", SyncedData::MakeKey(kCityId, slot), fields);
}

void syncCityBonuses(const Value& bonuses) {
    // A value that is not a table, such as a default one, clears the bonuses.
    syncRecord("citybonus", SyncedData::MakeKey(kCityId), bonuses.isTable() ? bonuses : Value::map());
}

} // namespace veldrane
