/*
 * Drives the trigger-condition language from its text form to a yes or no: a text is parsed, the
 * parsed form is evaluated against maps of named values and callable conditions, and the resulting
 * value is reduced to whether it holds. One helper folds a failed parse and a failed evaluation
 * into the same absent result, so tests that must tell the two apart call Parse and Evaluate
 * themselves. Beyond the vocabulary, the tests cover a condition that throws, numbers outside the
 * range of a double and nesting past the parser's bound.
 */
#include "game/tutorial/slices/TriggerCondition.h"
#include "base/Errors.h"
#include "support/TestClient.h"

#include <gtest/gtest.h>

namespace veldrane {
namespace {

TriggerCondition::Environment cityEnvironment() {
    TriggerCondition::Environment environment;
    environment.values["scene"] = "City";
    environment.values["idleTimeElapse"] = 75.0;
    // Present but empty, so the name is known and equals nil, whereas a name missing from the
    // maps, such as os, fails the evaluation.
    environment.values["closing"] = Value();
    environment.conditions["tutorialCompleted"] = [](const std::vector<Value>& arguments) {
        return Value(!arguments.empty() && arguments[0].integer() == 4);
    };
    environment.conditions["getGroupID"] = [](const std::vector<Value>&) { return Value(2.0); };
    return environment;
}

/// Absent for a text that does not parse or a failed evaluation, else whether it holds.
std::optional<bool> holds(std::string_view text) {
    const TriggerCondition::Parsed parsed = TriggerCondition::Parse(text);
    if (!parsed)
        return std::nullopt;
    const std::optional<Value> result = TriggerCondition::Evaluate(*parsed, cityEnvironment());
    if (!result)
        return std::nullopt;
    return TriggerCondition::Holds(*result);
}

TEST(TriggerCondition, ReadsTheVocabularyWithTheLanguagesBindingAndKinds) {
    // Only false and nil fail to hold, so 0 and an empty text count as true. In "true or os" the
    // left side already decides the result, yet the unknown name still fails the whole text.
    const std::pair<const char*, std::optional<bool>> cases[] = {
        {"scene == 'City'", true},
        {"scene == \"Field\"", false},
        {"idleTimeElapse >= 60 and not tutorialCompleted(3)", true},
        {"tutorialCompleted(4) and idleTimeElapse < 10", false},
        {"tutorialCompleted(3) or idleTimeElapse > 70", true},
        // `not` takes the form right after it: (not scene) == 'City' compares false with a text.
        {"not scene == 'City'", false},
        {"not (scene == 'City')", false},
        {"not (scene == 'Field')", true},
        {"closing == 'mail.rml'", false},
        {"closing == nil", true},
        {"getGroupID(2)", true},
        {"-idleTimeElapse < 0", true},
        {"0", true},
        {"''", true},
        {"nil", false},
        // A number never equals a text.
        {"idleTimeElapse == '75'", false},
        // Failures: an order between kinds, a name outside the vocabulary, a value called, a condition not called.
        {"idleTimeElapse < 'ten'", std::nullopt},
        {"City.level > 3", std::nullopt},
        {"scene()", std::nullopt},
        {"tutorialCompleted == true", std::nullopt},
        {"true or os", std::nullopt},
        // Texts that do not parse.
        {"scene == ", std::nullopt},
        {"(scene == 'City'", std::nullopt},
        {"tutorialCompleted(scene)", std::nullopt},
        {"scene; os.exit()", std::nullopt},
    };
    // An absent result equals only an absent expectation, so a failure can't pass for false.
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(holds(text), expected) << text;
}

TEST(TriggerCondition, AConditionThatThrowsFailsTheEvaluationAndIsReportedAsTheProgramsFault) {
    TestClient client;
    client.expectLog("trigger condition getGroupID: no groups were synced");
    TriggerCondition::Environment environment = cityEnvironment();
    environment.conditions["getGroupID"] = [](const std::vector<Value>&) -> Value {
        throw ScriptError("no groups were synced");
    };
    const TriggerCondition::Parsed parsed = TriggerCondition::Parse("getGroupID(0) == 1");
    ASSERT_TRUE(parsed);
    EXPECT_FALSE(TriggerCondition::Evaluate(*parsed, environment));
}

TEST(TriggerCondition, ANumberBeyondTheRangeOfADoubleDoesNotParse) {
    EXPECT_FALSE(TriggerCondition::Parse("idleTimeElapse < " + std::string(400, '9')));
    // This is 1e-401, under the smallest positive double of about 4.9e-324: it is refused, not
    // rounded to zero.
    EXPECT_FALSE(TriggerCondition::Parse("idleTimeElapse > 0." + std::string(400, '0') + "1"));
    // 300 nines come to just under 1e300, within the double's limit of about 1.8e308, so 75
    // compares as less.
    EXPECT_EQ(holds("idleTimeElapse < " + std::string(300, '9')), true);
}

TEST(TriggerCondition, NestingDeeperThanTheBoundDoesNotParse) {
    const int within = TriggerCondition::kMaxDepth - 2;
    const std::string shallow = std::string(within, '(') + "true" + std::string(within, ')');
    EXPECT_EQ(holds(shallow), true);
    const std::string deep = std::string(100000, '(') + "true" + std::string(100000, ')');
    EXPECT_FALSE(TriggerCondition::Parse(deep));
    std::string negations;
    for (int count = 0; count < 100000; ++count)
        negations += "not ";
    EXPECT_FALSE(TriggerCondition::Parse(negations + "true"));
    // A flat chain has no brackets, yet its length counts against the bound as well.
    std::string chain = "true";
    for (int count = 0; count < 100000; ++count)
        chain += " and true";
    EXPECT_FALSE(TriggerCondition::Parse(chain));
}

} // namespace
} // namespace veldrane
