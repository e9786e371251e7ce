#include "Figure.h"
#include "framework/data/StaticRegistry.h"
#include "game/rules/bonuses/NamedBonus.h"

#include <algorithm>
#include <limits>

namespace veldrane::bench {
namespace {

constexpr int kOnTarget = 10;

double secondsToApply(int bonusCount) {
    const Runtime runtime;
    NamedBonus::Subclass();
    StaticData::Subclass("SampleTarget");

    Value bonuses = Value::list();
    Value rows = Value::list();
    CountMap values;
    for (int i = 0; i < bonusCount; ++i) {
        const std::string number = std::to_string(i);
        rows.push({{"id", i + 1}, {"uid", "target_row_" + number}, {"level", i % 2}});
        bonuses.push({{"id", i + 1},
                      {"uid", "bonus_" + number},
                      {"target", "quantity_" + std::to_string(i / kOnTarget)},
                      {"target_params", "target_row_" + number},
                      {"formula", "percentage"}});
        if (i < kOnTarget)
            values["bonus_" + number] = 0.1;
    }
    StaticRegistry::GetInstance().setSheets({{"SampleTarget", rows}, {"NamedBonus", bonuses}});

    const MockBonusSource source(values);
    const BonusParams params = {{"level", 1}};
    volatile double result = 0;
    return secondsPerCall([&] { result = NamedBonus::ApplyDynamicBonuses(source, 100, "quantity_0", params); });
}

const Figure growth("bonus.growth", 1.5, [] {
    double few = std::numeric_limits<double>::infinity();
    double many = few;
    for (int round = 0; round < 3; ++round) {
        few = std::min(few, secondsToApply(kOnTarget));
        many = std::min(many, secondsToApply(10'000));
    }
    return many / few;
});

} // namespace
} // namespace veldrane::bench
