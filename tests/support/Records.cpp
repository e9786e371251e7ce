/*
 * Feeds hand-written records, sheet rows and constants into the client's registries, so that a
 * test can set up game data without leaving the process. Synced changes, feature switches
 * included, end in applyDeltas, while sheet changes end in setSheet. Adding a row or a constant
 * starts from what the registry holds at that moment, so earlier calls show through in later ones.
 */
#include "support/Records.h"

#include "base/Json.h"
#include "framework/data/GameFeatureCohort.h"
#include "framework/data/SheetConstants.h"
#include "framework/data/StaticRegistry.h"
#include "framework/data/SyncedRegistry.h"
#include "platform/app/Clock.h"

#include <algorithm>
#include <gtest/gtest.h>

namespace veldrane {

namespace {

// Text that does not decode is reported as a non-fatal failure, and the caller goes on with an
// empty Value.
Value parse(std::string_view text) {
    std::string error;
    const std::optional<Value> decoded = json::decode(text, &error);
    EXPECT_TRUE(decoded.has_value()) << error << " in " << text;
    return decoded.value_or(Value());
}

// Deltas nest as class key, then record key, then fields. An unknown class key is reported, but
// the whole set is still applied.
void applyDeltas(const Value& deltas) {
    SyncedRegistry& registry = SyncedRegistry::GetInstance();
    for (const auto& [serverKey, records] : deltas.fields())
        EXPECT_NE(registry.findByServerKey(serverKey), nullptr) << "no synced class has the key " << serverKey;
    registry.apply(deltas);
}

void setSheet(std::string_view className, const Value& sheet) {
    StaticRegistry::GetInstance().setSheets({{className, sheet}});
}

} // namespace

void syncRecord(std::string_view serverKey, std::string_view key, const Value& fields) {
    Value records;
    // Absent fields become an empty map, which keeps a record without fields apart from the false
    // that deleteRecord sends.
    records.set(key, fields.isAbsent() ? Value::map() : deepCopy(fields));
    applyDeltas({{serverKey, records}});
}

void deleteRecord(std::string_view serverKey, std::string_view key) {
    syncRecord(serverKey, key, false);
}

void syncRecords(std::string_view deltasJson) {
    applyDeltas(parse(deltasJson));
}

void defineSheet(std::string_view className, std::string_view sheetJson) {
    setSheet(className, parse(sheetJson));
}

void defineRow(std::string_view className, const Value& row) {
    const Value& present = StaticRegistry::GetInstance().declare(className).sheet();
    // The edits go to a deep copy, which setSheet then puts in place as a whole. A class whose
    // sheet is not a list yet starts with an empty one.
    const Value sheet = present.isList() ? deepCopy(present) : Value::list();
    std::vector<Value>& rows = sheet.table()->list();
    // Only one name is compared: a row with a new uid is appended even if its id is already taken.
    const Key name = row["uid"_k].isPresent() ? "uid"_k : "id"_k;
    const auto same = std::ranges::find_if(rows, [&](const Value& other) { return other[name] == row[name]; });
    if (same == rows.end())
        rows.push_back(deepCopy(row));
    else
        same->table()->merge(*deepCopy(row).table());
    setSheet(className, sheet);
}

void setConstant(std::string_view space, std::string_view key, std::string_view text) {
    // SetNamespace is given the full set of constants, so the present ones are copied first to
    // keep the other keys.
    Value constants = deepCopy(SheetConstants::Namespace(space).values());
    constants.set(key, text);
    SheetConstants::SetNamespace(space, constants);
}

void setFeature(std::string_view feature, bool on) {
    // On is written as the current server time, off as false.
    const Value since = on ? Value(platform::Clock::GetInstance().getServerTime()) : Value(false);
    syncRecord("GameFeatureCohort", GameFeatureCohort::kGlobalCohortUid, {{feature, since}});
}

Value craftedPiece(int slot, int itemId, int quality) {
    return Value{{"slot_id", slot},
                 {"item_id", itemId},
                 {"craft_type", 0},
                 {"quality", quality},
                 {"star_level", 0},
                 {"enchantment_level", 0},
                 {"gem1", 0},
                 {"gem2", 0},
                 {"gem3", 0},
                 {"gem4", 0},
                 {"equip_hero", 0},
                 {"equip_slot", 0},
                 {"self_destruct_ts", 0}};
}

} // namespace veldrane
