#include "base/Value.h"

#include "base/Errors.h"
#include "base/Json.h"

#include <gmock/gmock.h>

namespace veldrane {
namespace {

std::string keysOf(const Value& table) {
    std::string keys;
    for (const auto& [key, value] : table.fields())
        keys += key + " ";
    return keys;
}

TEST(Value, AbsentFalseZeroAndEmptyTextAreFourThings) {
    const Value things[] = {Value(), false, 0, ""};
    for (const Value& a : things) {
        for (const Value& b : things)
            EXPECT_EQ(a == b, &a == &b);
        EXPECT_EQ(a.truthy(), &a >= &things[2]);
    }
}

TEST(Value, ReadsNumbersFromTextAndSaturatesIntegers) {
    EXPECT_EQ(Value(" 12.5 ").number(), 12.5);
    EXPECT_EQ(Value("0x10").integer(), 16);
    for (const char* junk : {"", "12abc", "nan", "inf", "--1", "1e999"})
        EXPECT_EQ(Value(junk).optionalNumber(), std::nullopt) << junk;
    EXPECT_EQ(Value(1e300).integer(), INT_MAX);
    EXPECT_EQ(Value(-1e300).integer64(), INT64_MIN);
    EXPECT_EQ(Value(0.1 + 0.2).text(), "0.3");
    EXPECT_NE(Value(1), Value("1"));
}

TEST(Value, TablesAreSharedAndKeepInsertionOrder) {
    Value table = {{"b", 1}, {"a", 2}, {"gone", Value()}};
    Value alias = table;
    alias.set("c", "a text too long to be stored inline");
    alias.set("b", {});
    alias.set("b", 4);
    EXPECT_EQ(keysOf(table), "a c b ");
    EXPECT_TRUE(table["missing"]["deeper"].isAbsent());
    EXPECT_THROW(Value(3).set("a", 1), ScriptError);
}

TEST(Value, LargeTablesSurviveChurnAndEditsWhileWalked) {
    Value table;
    for (int i = 0; i < 1000; ++i) {
        table.set(std::to_string(i), i);
        table.set(std::to_string(i - 20), {});
    }
    int visited = 0;
    for (const auto& [key, value] : table.fields()) {
        table.set(key, {});
        if (value.isNumber())
            table.set("moved" + key, true);
        ++visited;
    }
    EXPECT_EQ(visited, 40);
    EXPECT_TRUE(table.empty());
}

TEST(Value, AFunctionMayDropItselfWhileItRuns) {
    Value holder;
    holder = Value::function([&holder, bonus = std::string(40, 'x')](Arguments arguments) {
        holder = {};
        return arguments[0].integer() + arguments[5].integer() + static_cast<int>(bonus.size());
    });
    EXPECT_EQ(holder(2).integer(), 42);
    EXPECT_THROW(holder(), ScriptError);
}

TEST(Value, DeepCopyAndEqualityFollowCycles) {
    Value original = {{"list", Value::list({1, {{"a", true}}})}};
    original.set("self", original);
    Value copy = deepCopy(original);
    EXPECT_EQ(copy["self"], copy);
    EXPECT_TRUE(deepEqual(original, copy));
    EXPECT_THROW(json::encode(original), ScriptError);

    copy["list"].at(1).table()->set("a", false);
    EXPECT_FALSE(deepEqual(original, copy));
    original.set("self", {});
    copy.set("self", {});
}

TEST(Json, RoundTrips) {
    for (const char* text : {R"({"z":[],"a":{},"n":[1,null,-2.5,9007199254740991],"t":"é\"\\\n\u0001","f":false})",
                             "null", "[[]]", "1e+100"})
        EXPECT_EQ(json::encode(json::decode(text).value()), text);
    EXPECT_EQ(json::encode({{"a", Value::list({1})}}, json::Style::Indented), "{\n  \"a\": [\n    1\n  ]\n}");
    EXPECT_EQ(json::encode(Value::list({"\xff", std::nan("")})), "[\"\uFFFD\",null]");
}

TEST(Json, RefusesBadInputWithAReason) {
    const std::string deep = std::string(100'000, '[') + std::string(100'000, ']');
    for (const std::string& text : {std::string(), std::string("{\"a\":"), std::string("{a:1}"),
                                    std::string("\"\xc3\x28\""), std::string("[1] 2"), deep}) {
        std::string error;
        EXPECT_FALSE(json::decode(text, &error).has_value()) << text.substr(0, 20);
        EXPECT_FALSE(error.empty());
    }
}

} // namespace
} // namespace veldrane
