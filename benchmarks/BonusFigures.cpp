#include "Figure.h"
#include "framework/data/StaticRegistry.h"
#include "game/rules/bonuses/NamedBonus.h"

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

// Ten thousand rows and bonuses outgrow a core's own cache, so the larger side slows whenever other work on the
// machine crowds the shared one: the two sizes go first in turn over eight rounds and the least of each is kept.
const Figure growth("bonus.growth", 1.5, [] { return sizeRatio(secondsToApply, 10'000, kOnTarget, 8); });

} // namespace
} // namespace veldrane::bench
