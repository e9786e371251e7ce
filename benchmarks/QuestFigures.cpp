/*
 * Times the listing of story quests per definition, so that a cost growing in step with the number
 * of quests gives a ratio near 1 and a faster growth shows above it.
 */
#include "Figure.h"
#include "base/Json.h"
#include "game/quests/model/EmpireQuest.h"
#include "support/PlainPlayer.h"
#include "support/Records.h"
#include "support/TestClient.h"

#include <fmt/core.h>

namespace veldrane::bench {
namespace {

constexpr const char* kCategories[] = {"quest_category_build", "quest_category_research", "quest_category_train",
                                       "quest_category_craft"};

/// The seconds per definition of one listing of `count` story quests, a fifth of them completed and some claimed.
double secondsPerDefinition(int count) {
    TestClient client({.game = true});
    syncPlainPlayer();
    std::string sheet = "[";
    // 7919 shares no factor with 200 or 2,000, so the priorities are distinct and out of order:
    // with 200 quests, indices 0, 1 and 2 get 0, 119 and 38.
    for (int index = 0; index < count; ++index)
        sheet += fmt::format(R"({}{{"id": {}, "uid": "bench_quest_{}", "category": "{}", "priority": {}}})",
                             index ? "," : "", 50'000 + index, index, kCategories[index % 4], (index * 7919) % count);
    sheet += "]";
    defineSheet("Quest", sheet);
    Value records = Value::map();
    // Indices 0, 10, 20 are completed and claimed; 5, 15, 25 are completed only.
    for (int index = 0; index < count; index += 5)
        records.set(std::to_string(50'000 + index), {{"status", 2}, {"claimed", index % 10 == 0 ? 1 : 0}});
    syncRecords(fmt::format(R"({{"empire_quest": {}}})", json::encode(records)));
    // An untimed first listing keeps one-time work out of the measurement.
    EmpireQuest::GetEmpireQuests();
    return secondsPerCall([] { EmpireQuest::GetEmpireQuests(); }) / count;
}

const Figure list("quests.list", 1.5, [] { return sizeRatio(secondsPerDefinition, 2'000, 200); });

} // namespace
} // namespace veldrane::bench
