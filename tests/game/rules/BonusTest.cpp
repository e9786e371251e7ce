/*
 * Checks how bonus amounts are picked, combined and applied to a base value. The calculator is fed
 * by hand, while the named bonuses take their amounts from a mock source and let sheet rows decide
 * which of them apply. The remaining checks sync records or post messages first and then read what
 * the models, the gate pool and the custom texts made of them, so the order of syncs and reads
 * matters.
 */
#include "framework/data/streams/Sink.h"
#include "framework/net/RTE.h"
#include "game/app/flow/ResumeController.h"
#include "game/military/heroes/PVETarget.h"
#include "game/rules/bonuses/BonusCustomTextController.h"
#include "game/rules/bonuses/BonusGatePool.h"
#include "game/rules/bonuses/BonusModel.h"
#include "game/rules/bonuses/NamedBonus.h"
#include "game/rules/bonuses/RequirementTracker.h"
#include "support/Records.h"
#include "support/TestClient.h"

#include <gtest/gtest.h>

namespace veldrane {
namespace {

using enum NamedBonusFormula;

class BonusTest : public testing::Test {
protected:
    TestClient client{{.game = true, .sampleSheets = false}};
};

// On a base of 100, two multiplicative bonuses of 1 divide in turn, 100 / 2 / 2 = 25, and one of
// -1 would make the divisor zero, so the value stays. Percentages add up first, 0.2 + 0.3 giving
// 150. Two reductions of 0.7 exceed the whole and stop at 0, while the capped ones stop at 10 and
// 25. In the last row halving and doubling cancel, which leaves 100 + 50 - 10.
TEST(BonusCalculatorTest, CombinesTheFormulasInOneOrder) {
    const struct {
        std::vector<std::pair<NamedBonusFormula, double>> bonuses;
        double expected;
    } cases[] = {
        {{}, 100},
        {{{kMultiplicative, 1}, {kMultiplicative, 1 / 0.5 - 1}}, 25},
        {{{kMultiplicative, -1}}, 100},
        {{{kPercentage, 0.2}, {kPercentage, 0.3}}, 150},
        {{{kReduction, 0.7}, {kReduction, 0.7}}, 0},
        {{{kCappedReduction, 2}}, 10},
        {{{CAPPED_REDUCTION_1, 2}}, 25},
        {{{kDeduction, 10}, {kMultiplicative, 1}, {kPercentage, 1}, {kAddition, 50}}, 140},
    };
    for (const auto& [bonuses, expected] : cases) {
        BonusCalculator calculator;
        for (const auto& [formula, bonus] : bonuses)
            calculator.add(formula, bonus);
        EXPECT_NEAR(calculator.applyTo(100), expected, 1e-9);
    }
}

// In doubles 100 * 1.1 lands a hair above 110, and a plain ceiling would make it 111. The
// tolerance must still be too small to swallow 0.001 on 60 or a half on 5e12.
TEST(BonusCalculatorTest, RoundsUpRealFractionsOnly) {
    EXPECT_EQ(BonusCalculator::RoundUp(100 * 1.1), 110);
    EXPECT_EQ(BonusCalculator::RoundUp(60.001), 61);
    EXPECT_EQ(BonusCalculator::RoundUp(5e12 + 0.5), 5e12 + 1);
    EXPECT_EQ(BonusCalculator::RoundUp(-3), 0);
}

class EvenLevelTarget final : public StaticRecord<EvenLevelTarget, NamedBonusTarget> {
public:
    bool match(Key, const Value& value) const override { return value.integer(1) % 2 == 0; }
};

TEST_F(BonusTest, AppliesTheBonusesWhoseRowsMatch) {
    EvenLevelTarget::Subclass();
    defineSheet("EvenLevelTarget", R"([{"uid": "even"}])");
    defineSheet("PVETarget", R"([{"uid": "low", "level": [1, "2"], "kind": ""}])");
    client.expectLog("unknown formula");
    // The row orphan points at a target that does not exist and garbled has an unreadable formula.
    // Both drop out, so their 1000s show up in no total below.
    defineSheet("NamedBonus", R"([
        {"uid": "always", "target": "cap", "formula": "addition"},
        {"uid": "when_low", "target": "cap", "formula": "addition", "target_params": "low"},
        {"uid": "when_even", "target": "cap", "formula": "deduction", "target_params": "even"},
        {"uid": "orphan", "target": "cap", "formula": "addition", "target_params": "gone"},
        {"uid": "garbled", "target": "cap", "formula": "?"},
        {"uid": "elsewhere", "target": "other", "formula": "addition"},
        {"uid": "flat"}])");
    const MockBonusSource source({{"always", 1},
                                  {"when_low", 10},
                                  {"when_even", 100},
                                  {"orphan", 1000},
                                  {"garbled", 1000},
                                  {"elsewhere", 1000},
                                  {"flat", 0.5}});

    EXPECT_EQ(NamedBonus::ApplyDynamicBonuses(source, 0, "cap", {{"level", 3}}), 1);
    EXPECT_EQ(NamedBonus::ApplyDynamicBonuses(source, 0, "cap", {{"level", 1}, {"kind", "orc"}}), 11);
    // Level 2 satisfies low and even besides the unconditional row: 1 + 10 - 100 = -89. The next
    // two calls split that sum by sign.
    EXPECT_EQ(NamedBonus::ApplyDynamicBonuses(source, 0, "cap", {{"level", 2}}), -89);
    EXPECT_EQ(NamedBonus::ApplyPositiveDynamicBonuses(source, 0, "cap", {{"level", 2}}), 11);
    EXPECT_EQ(NamedBonus::ApplyNegativeDynamicBonuses(source, 0, "cap", {{"level", 2}}), -100);
    // Extra bonuses apply although no row has the target none. The first takes 0.5 from the source
    // as a percentage, the second uses its own 2 instead of the source's amount: 10 * 1.5 - 2 =
    // 13.
    EXPECT_EQ(NamedBonus::ApplyDynamicBonuses(source, 10, "none", {}, {{"flat", kPercentage}, {"flat", kDeduction, 2}}),
              13);
    EXPECT_EQ(NamedBonus::GetByTarget("cap", {{"level", NamedBonusTarget::ALL}}).size(), 3u);
    EXPECT_TRUE(NamedBonus::IsDynamicBonus("always"));
    EXPECT_FALSE(NamedBonus::IsDynamicBonus("flat"));
}

TEST_F(BonusTest, OnlyActiveScopesCountAndTheyGoWithTheMetadata) {
    syncRecords(R"({"BonusScope": {"guild.1": {"speed": 2}, "guild.2": {"speed": 4}},
        "citybonus": {"1": {"speed": "1", "_new_bonus_system_metadata_": [
            {"scope_class": "guild", "scope_key": 1, "scope_active": true},
            {"scope_class": "guild", "scope_key": 2, "scope_active": false}]}}})");
    const Ref<CityBonus> model = CityBonus::Get(1);
    int changes = 0;
    const Connection listening = CityBonus::_addClassListener([&] { ++changes; });
    EXPECT_EQ(model->getBonus("speed"), 3);
    // Unlike getBonus, which gives 1 + 2 = 3, the full map also adds the inactive scope: 1 + 2 + 4
    // = 7.
    EXPECT_EQ(model->getBonuses(), (CountMap{{"speed", 7}}));

    // A change to a scope record has to reach listeners of the city's bonuses, because the total
    // moves with it: 1 + 5 = 6.
    syncRecord("BonusScope", "guild.1", {{"speed", 5}});
    EXPECT_EQ(changes, 1);
    RequirementTracker::start_track();
    EXPECT_EQ(model->getBonus("speed"), 6);
    EXPECT_EQ(RequirementTracker::get_tracked()["Bonus"], (CountMap{{"speed", 6}}));

    // This record carries no scope metadata, so the guild's 5 is gone and the city's own 1
    // remains. Syncing equal content again raises no second notification.
    syncRecord("citybonus", "1", {{"speed", 1}});
    EXPECT_EQ(model->getBonus("speed"), 1);
    EXPECT_EQ(changes, 2);
    syncRecord("citybonus", "1", {{"speed", 1}});
    EXPECT_EQ(changes, 2);

    // The new record replaces the old one, which removes speed, and an amount of 0 does not count
    // as having a bonus.
    syncRecord("citybonus", "1", {{"other", 0}});
    EXPECT_EQ(model->getBonus("speed"), 0);
    EXPECT_FALSE(model->hasBonuses());
}

TEST_F(BonusTest, CombinesFactorsAndTables) {
    // The third argument is a floor under what the first one leaves, applied before the division:
    // 1 - 0.95 is raised to 0.1, and 0.1 / 1.25 = 0.08.
    EXPECT_DOUBLE_EQ(BonusModel::CombineAdditiveMultiplicative(0.95, 0.25, 0.1), 0.08);
    EXPECT_DOUBLE_EQ(BonusModel::CombineAdditiveMultiplicative(0, 1), 0.5);
    // A shared key keeps one side's amount, 3 here, instead of the sum 5. A key missing on one
    // side is not read as 0, or -4 would lose to it.
    EXPECT_EQ(BonusModel::CombineBonuses({{"a", 1}, {"b", 3}}, {{"b", 2}, {"c", -4}}),
              (CountMap{{"a", 1}, {"b", 3}, {"c", -4}}));
}

TEST_F(BonusTest, AGatePoolFollowsItsModel) {
    const auto isGranted = [](const Value& uid) {
        // The pool asks about the gate before the first empirebonus sync, when there may be no
        // model to read.
        return EmpireBonus::Get() && EmpireBonus::Get()->getBonus(uid.text()) > 0;
    };
    const Ref<BonusGatePool> pool = make<BonusGatePool>(isGranted, EmpireBonus::Class());
    const Ref<KeySink> sink = pool->connect(make<KeySink>([](const Value& uid) { return uid; }));
    pool->add("gate");
    EXPECT_TRUE(sink->getStorage()->empty());

    syncRecord("empirebonus", "1", {{"gate", 1}});
    EXPECT_TRUE(sink->getStorage()->has("gate"));
    syncRecord("empirebonus", "1", {{"gate", 0}});
    EXPECT_TRUE(sink->getStorage()->empty());

    // After removal a change of the model must not bring the gate back, even though it would be
    // granted again.
    pool->remove("gate");
    syncRecord("empirebonus", "1", {{"gate", 1}});
    EXPECT_TRUE(sink->getStorage()->empty());
}

TEST_F(BonusTest, CustomTextsAccumulate) {
    const BonusCustomTextController& texts = BonusCustomTextController::getInstance();
    RTE::dispatch("EVENT_BONUS_CUSTOM_TEXT_READY", {{"a", "old"}, {"b", "kept"}});
    // The first payload replaces a and leaves b, so texts merge by key. Text that breaks off
    // inside an array changes nothing.
    for (const char* json : {R"({"a": "new"})", "[1", ""})
        ZRNotificationCenter::GetInstance().post(ResumeController::kSyncCompleteNotif, {{"bonus_custom_text", json}});
    EXPECT_EQ(texts.getCustomText("a"), "new");
    EXPECT_EQ(texts.getCustomText("b"), "kept");
    EXPECT_EQ(texts.getCustomText("c"), std::nullopt);
}

} // namespace
} // namespace veldrane
