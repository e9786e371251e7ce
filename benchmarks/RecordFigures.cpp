/*
 * Measures the stores of synced and static records against simple yardsticks. Applying a large
 * sync is set against decoding its JSON, a one-record sync among many records against one among
 * few, and a definition lookup by uid against a plain hash map. Each measurement makes its own
 * Runtime before it touches the registries, and the synced classes are registered before any
 * deltas for them are applied.
 */
#include "Figure.h"
#include "base/Json.h"
#include "framework/data/StaticData.h"
#include "framework/data/StaticRegistry.h"
#include "framework/data/SyncedData.h"
#include "framework/data/SyncedRegistry.h"

#include <algorithm>
#include <limits>
#include <random>
#include <unordered_map>

namespace veldrane::bench {
namespace {

// Splits the number into two key parts, so each number has its own key: 4217 gives 42 and 17.
std::string slotKey(int number) {
    return SyncedData::MakeKey(number / 100, number % 100);
}

// Fields depend only on the record's number, so asking for number 50 again repeats the values it
// was first loaded with.
Value deltasOf(std::string_view serverKey, int first, int count) {
    Value records = Value::map();
    for (int i = first; i < first + count; ++i) {
        records.set(slotKey(i), {{"building_id", i % 40},
                                 {"level", i % 25},
                                 {"action", "upgrade"},
                                 {"starts", 1'700'000'000 + i},
                                 {"ends", 1'700'003'600 + i},
                                 {"gen_uid", "cur_wood"}});
    }
    return {{serverKey, records}};
}

// The least time of each part is kept separately over ten rounds, so the two may come from
// different rounds. The text is encoded once, outside the timing.
double applyOverDecode() {
    const std::string text = json::encode(deltasOf("slot", 0, 50'000));
    double decoding = std::numeric_limits<double>::infinity();
    double applying = decoding;
    for (int round = 0; round < 10; ++round) {
        const Runtime runtime;
        SyncedData::_subclass("Slot", "slot", SyncMode::SyncRequired);
        const double start = processorTime();
        const Value deltas = json::decode(text).value();
        const double decoded = processorTime();
        SyncedRegistry::GetInstance().apply(deltas);
        applying = std::min(applying, processorTime() - decoded);
        decoding = std::min(decoding, decoded - start);
    }
    return applying / decoding;
}

double deltaGrowth() {
    const Runtime runtime;
    SyncedRegistry& registry = SyncedRegistry::GetInstance();
    SyncedData::_subclass("Few", "few", SyncMode::SyncRequired);
    SyncedData::_subclass("Many", "many", SyncMode::SyncRequired);
    registry.apply(deltasOf("few", 0, 100));
    registry.apply(deltasOf("many", 0, 100'000));
    // Both deltas name a record that is already loaded, so each side updates one and adds none;
    // only the number of records around it differs.
    const Value amongFew = deltasOf("few", 50, 1);
    const Value amongMany = deltasOf("many", 50'000, 1);
    return ratio([&] { registry.apply(amongMany); }, [&] { registry.apply(amongFew); });
}

double lookupOverHashMap() {
    const Runtime runtime;
    Value sheets = Value::map();
    std::vector<std::string> uids;
    // The 50,000 definitions fall into 150 classes of 333 or 334 rows, while the uids stay unique
    // across all of them.
    for (int i = 0; i < 50'000; ++i) {
        const std::string className = "Sheet" + std::to_string(i % 150);
        Value sheet = sheets[className];
        sheet.push({{"id", i}, {"uid", uids.emplace_back("definition_uid_" + std::to_string(i))}});
        sheets.set(className, sheet);
    }
    StaticRegistry::GetInstance().setSheets(sheets);
    std::unordered_map<std::string, const StaticData*> floor;
    for (const std::string& uid : uids)
        floor.emplace(uid, StaticData::FetchByUID(uid));
    // Both sides walk the same shuffled order, not the order of loading. The default seed keeps it
    // the same from run to run.
    std::ranges::shuffle(uids, std::mt19937());

    // The pointer itself is volatile, so every store must happen and the lookups cannot be
    // optimised away.
    [[maybe_unused]] const StaticData* volatile found = nullptr;
    return ratio(
        [&] {
            for (const std::string& uid : uids)
                found = StaticData::FetchByUID(uid);
        },
        [&] {
            for (const std::string& uid : uids)
                found = floor.find(uid)->second;
        });
}

const Figure apply("sync.apply", 2.0, applyOverDecode);
const Figure growth("sync.growth", 2.0, deltaGrowth);
const Figure lookup("static.lookup", 2.0, lookupOverHashMap);

} // namespace
} // namespace veldrane::bench
