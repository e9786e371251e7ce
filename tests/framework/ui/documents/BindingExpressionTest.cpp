/*
 * Parses binding texts and runs them against a small scope with an outer scope behind it.
 * Expressions are compared by their value as text, actions by the state they leave in the scope,
 * and paths by the keys they report for observation. The last test splits the text of a repeat
 * into its source and names, which needs no scope.
 */
#include "framework/ui/documents/expressions/BindingExpression.h"

#include "framework/data/Watcher.h"
#include "framework/ui/documents/binding/RMLBinding.h"
#include "framework/ui/documents/scripts/ScriptFunction.h"
#include "support/TestClient.h"

#include <gtest/gtest.h>

namespace veldrane {
namespace {

std::string repeated(std::string_view part, int times) {
    std::string text;
    for (int i = 0; i < times; ++i)
        text += part;
    return text;
}

struct BindingExpressionTest : testing::Test {
    // Keeps two failures apart: a text that does not parse gives "malformed", while one that
    // parses but cannot be evaluated gives "nil".
    std::string evaluate(std::string_view text) {
        const Ref<BindingExpression> expression = BindingExpression::Parse(text);
        return expression ? expression->evaluate(*scope).toString() : "malformed";
    }

    TestClient client;
    Ref<Watcher> state = make<Watcher>(Value{{"selected", 1}});
    // The inner `count` of 3 hides this 99, while `far` can be found only here.
    Ref<Scope> outer = make<Scope>(Value{{"count", 99}, {"far", "away"}});
    Ref<Scope> scope = make<Scope>(
        Value{{"count", 3},
              {"off", false},
              {"state", state},
              {"list", Value::list({"a", "b"})},
              {"byId", {{"17", "found"}}},
              {"add", scriptFunction([](double a, double b) { return a + b; })},
              {"box",
               {{"size", 5}, {"grow", scriptFunction([](Value box, int by) { return box["size"].number() + by; })}}}},
        outer);
};

TEST_F(BindingExpressionTest, Evaluates) {
    // Arithmetic binds tighter than `..`, which binds tighter than `==`: "count .. ' left' .. 1 +
    // 1" joins 3, " left" and 2. A remainder takes the sign of the divisor, so 7 % -3 is 7 - 9 =
    // -2. Zero and the empty text count as true. Lists start at 1, the number 17 finds the key
    // "17", and `box:grow(2)` passes the box itself first, giving 5 + 2.
    const std::pair<const char*, const char*> cases[] = {
        {"1 + 2 * 3 - 4 / 8", "6.5"},
        {"10 - 2 - 3", "5"},
        {"7 % -3", "-2"},
        {"-(count) * 2", "-6"},
        {"count .. ' left' .. 1 + 1", "3 left2"},
        {"1 .. 2 == '12'", "true"},
        {"count == '3'", "false"},
        {"count ~= 4", "true"},
        {"off and 'on' or 'off'", "off"},
        {"0 and '' and 'both count as true'", "both count as true"},
        {"not off == true", "true"},
        {"true or missing()", "true"},
        {"far", "away"},
        {"missing.deeper.still", "nil"},
        {"list[2] .. list[state.selected]", "ba"},
        {"list[0]", "nil"},
        {"byId[17]", "found"},
        {"add(count, add(1, 1))", "5"},
        {"box:grow(2)", "7"},
        {"{a = 1, b = {c = count},}.b.c", "3"},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(evaluate(text), expected) << text;
}

TEST_F(BindingExpressionTest, RefusesMalformedAndAbsurdlyDeepTexts) {
    for (const char* text : {"", "a b", "a.", "a..", "a.1", "a.and", "1x", "'open", "\"a\"", "a < b", "f(a,)", "a:b",
                             "(a", "a[]", "{1}", "{,}", "a = 1", "a; b"})
        EXPECT_EQ(evaluate(text), "malformed") << text;
    // A text like "a+a+a" is well formed at any length, so here its depth alone is the reason to
    // refuse it. The refusal has to come before the nesting can exhaust the stack; thirty brackets
    // still pass.
    for (const char* part : {"(", "not ", "-", "a[", "f(", "{a=", "a..", "a+", "a."})
        EXPECT_EQ(evaluate(repeated(part, 100'000) + "a"), "malformed") << part;
    EXPECT_EQ(evaluate(repeated("(", 30) + "1" + repeated(")", 30)), "1");
}

TEST_F(BindingExpressionTest, LogsAMisuseWithItsTextAndGivesAbsent) {
    // In order: calling a number, adding to a text, joining a boolean, and calling a method that
    // the box lacks.
    for (const std::string text : {"count()", "far + 1", "off .. 'x'", "box:shrink()"}) {
        client.expectLog("Cannot evaluate " + text);
        EXPECT_EQ(evaluate(text), "nil");
    }
}

TEST_F(BindingExpressionTest, ActionsAssignInOrderAndStopAtAMisuse) {
    // Each action sees what the one before it did. `selected` becomes 3 first, so 'c' goes to
    // position 3 and extends the list of two.
    BindingActions::Parse("state.selected = count; list[state.selected] = 'c'; box['size'] = 1;")->run(*scope);
    EXPECT_EQ(evaluate("state.selected .. list[3] .. box.size"), "3c1");

    client.expectLog("cannot set 'x' of nil");
    // The first action fails, so the second never runs and `selected` keeps its 3.
    BindingActions::Parse("missing.x = 1; state.selected = 0")->run(*scope);
    EXPECT_EQ(evaluate("state.selected"), "3");

    // A target must be a key inside a container reached by a plain path: bare names, call results
    // and bracketed expressions are refused. One closing semicolon is fine, as above, but an empty
    // action is not.
    for (const char* text : {"", ";", "count = 1", "f().x = 1", "(a).b = 1", "a.b = ", "a();;"})
        EXPECT_FALSE(BindingActions::Parse(text)) << text;
}

TEST_F(BindingExpressionTest, FindsTheStepsOfEveryPath) {
    // Writes the keys in the order they are reported and puts "!" after the last key of a path.
    const auto steps = [&](std::string_view text) {
        std::string keys;
        for (const PathStep& step : BindingExpression::Parse(text)->pathSteps(*scope))
            keys += step.key.text() + (step.isLast ? "! " : " ");
        return keys;
    };
    // The root `t` is not a step. The path inside the brackets comes before the key it yields,
    // here 1.
    EXPECT_EQ(steps("t.a[state.selected].b"), "a selected 1 b! ");
    // A path ends at a call, so `.z` is not followed. Quoted text and a bare name give no steps.
    EXPECT_EQ(steps("a.f(b.x, -c.y).z .. 'd.e' .. bare"), "f! x! y! ");
    EXPECT_EQ(steps("a.b:m(c.d) or (e.f).g"), "b! d! f! ");
    // When the key in brackets is nil, even the steps before it are left out.
    EXPECT_EQ(steps("t.a[missing].b"), "");
}

TEST(RepeatSpecTest, TakesTheShortestSource) {
    const auto unpack = [](std::string_view text) {
        const std::optional<RepeatSpec> spec = RMLBinding::UnpackRepeatStr(text);
        return spec ? spec->source + "|" + spec->valueName + "|" + spec->keyName + "|" + spec->indexName : "invalid";
    };
    EXPECT_EQ(unpack(" list , item, key, position "), "list|item|key|position");
    EXPECT_EQ(unpack("t, v k"), "t|v|k|");
    EXPECT_EQ(unpack("t, v,, i"), "t|v||i");
    // The source ends at the first comma that leaves a whole expression before it.
    // "sorted_entries(inventory" is not one, so the comma inside the call is passed over.
    EXPECT_EQ(unpack("sorted_entries(inventory, by_name), entry"), "sorted_entries(inventory, by_name)|entry||");
    for (const char* text : {"list", "list,", ", item", "f(a, b)"})
        EXPECT_EQ(unpack(text), "invalid") << text;
}

} // namespace
} // namespace veldrane
