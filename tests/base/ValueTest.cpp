/*
 * Checks how a script value behaves as a number, a text, a shared table and a function, and how it
 * survives the way through JSON. The Value tests build values in code and look at conversion,
 * equality, field order, copying and cycles; the Json tests feed texts to json::decode and compare
 * them with what json::encode gives back. keysOf turns the order of fields into a string that can
 * be compared, and kWholeNumbers lists integers around the limits of a double and of 64 bits.
 * Within a test the order of calls matters, because an edit through one handle of a table shows
 * through the others.
 */
#include "base/Value.h"

#include "base/Errors.h"
#include "base/Json.h"
#include "base/Numbers.h"

#include <fmt/core.h>
#include <gmock/gmock.h>

#include <climits>
#include <cstdint>

namespace veldrane {
namespace {

// Puts a space after each key, the last one too, so expected strings end in a space and an empty
// table gives an empty string.
std::string keysOf(const Value& table) {
    std::string keys;
    for (const auto& [key, value] : table.fields())
        keys += key + " ";
    return keys;
}

TEST(Value, AbsentFalseZeroAndEmptyTextAreFourThings) {
    const Value things[] = {Value(), false, 0, ""};
    for (const Value& a : things) {
        // Compares by address, so each thing must equal itself and none of the other three: 16
        // pairs, 4 of them equal.
        for (const Value& b : things)
            EXPECT_EQ(a == b, &a == &b);
        // From index 2 on, the number 0 and the empty text, things count as true; absent and false
        // do not. Reordering the array changes what this line expects.
        EXPECT_EQ(a.truthy(), &a >= &things[2]);
    }
}

TEST(Value, ReadsNumbersFromTextAndSaturatesIntegers) {
    EXPECT_EQ(Value(" 12.5 ").number(), 12.5);
    EXPECT_EQ(Value("0x10").integer(), 16);
    // The whole text has to be one finite number: trailing letters, a doubled sign, the words nan
    // and inf and a size beyond a double give nullopt, not the part that could be read.
    for (const char* junk : {"", "12abc", "nan", "inf", "--1", "1e999"})
        EXPECT_EQ(Value(junk).optionalNumber(), std::nullopt) << junk;
    // Doubles out of range stop at the nearest limit of the target type, where a plain cast would
    // be undefined behaviour.
    EXPECT_EQ(Value(1e300).integer(), INT_MAX);
    EXPECT_EQ(Value(-1e300).integer64(), INT64_MIN);
    // The sum is 0.30000000000000004 as a double; fourteen significant digits bring it back to
    // 0.3.
    EXPECT_EQ(Value(0.1 + 0.2).text(), "0.3");
    // Equality does not convert, so a number and a text that reads as the same number stay
    // different.
    EXPECT_NE(Value(1), Value("1"));
}

TEST(Value, WritesEveryIntegerUpTo2To53InFull) {
    const double third = 1.0 / 3;
    // The first entry names std::pair so that the element type can be deduced; the braces after it
    // convert to that type. Past 2 to the 53rd, a double falls back to fourteen significant
    // digits: 9007199254740994 becomes 9.007199254741e+15, its trailing zero dropped.
    for (const auto& [number, text] : {std::pair(0.0, "0"),
                                       {-0.0, "0"},
                                       {0x1p53, "9007199254740992"},
                                       {-0x1p53, "-9007199254740992"},
                                       {1e14 + 1, "100000000000001"},
                                       {123456789012345.0, "123456789012345"},
                                       {0x1p53 + 2, "9.007199254741e+15"},
                                       {1e300, "1e+300"},
                                       {0.1, "0.1"},
                                       {third, "0.33333333333333"},
                                       {-2.5, "-2.5"}}) {
        EXPECT_EQ(Value(number).text(), text) << text;
        EXPECT_EQ(numberToText(number), text);
        EXPECT_EQ(json::encode(Value::list({number})), fmt::format("[{}]", text));
        // Compared with std::stod of the text and not with number, because a rounded text such as
        // 0.33333333333333 no longer names the same double.
        EXPECT_EQ(Value(text).number(), std::stod(text)) << text;
    }
}

TEST(Value, TablesAreSharedAndKeepInsertionOrder) {
    // A field given an absent value is not stored, so "gone" does not show up among the keys.
    Value table = {{"b", 1}, {"a", 2}, {"gone", Value()}};
    // Copies the handle and not the table: the edits below go through alias and are read back
    // through table.
    Value alias = table;
    alias.set("c", "a text too long to be stored inline");
    // Setting an absent value removes the field, so the next set appends it anew: the order goes
    // from b a c to a c and then to a c b.
    alias.set("b", {});
    alias.set("b", 4);
    EXPECT_EQ(keysOf(table), "a c b ");
    // A missing field reads as absent, and so does a field of an absent value, so a chain of
    // lookups needs no check at each step.
    EXPECT_TRUE(table["missing"]["deeper"].isAbsent());
    EXPECT_THROW(Value(3).set("a", 1), ScriptError);
}

TEST(Value, LargeTablesSurviveChurnAndEditsWhileWalked) {
    Value table;
    // Adds one field and removes the one added 20 rounds before, so few are alive at a time while
    // 1000 pass through. In the first 20 rounds the key to remove, "-20" to "-1", was never there,
    // which must do no harm. Fields 980 to 999 are left.
    for (int i = 0; i < 1000; ++i) {
        table.set(std::to_string(i), i);
        table.set(std::to_string(i - 20), {});
    }
    int visited = 0;
    for (const auto& [key, value] : table.fields()) {
        // Removes the field the walk stands on; key and value are still read afterwards, so the
        // walk must keep both usable.
        table.set(key, {});
        if (value.isNumber())
            table.set("moved" + key, true);
        ++visited;
    }
    // The 20 numbers each append a "moved" field, which the same walk reaches as well. Those hold
    // true, not a number, and append nothing more, so it ends after 20 + 20 visits.
    EXPECT_EQ(visited, 40);
    EXPECT_TRUE(table.empty());
}

TEST(Value, ACopyKeepsTheOrderAndFindsEveryFieldAndChangesApart) {
    for (const int count : {3, 12, 13, 200}) {
        for (const bool withHoles : {false, true}) {
            Value original = Value::list({1, 2});
            for (int i = 0; i < count; ++i)
                original.set("f" + std::to_string(i), i);
            if (withHoles)
                original.set("f0", {}), original.set("f" + std::to_string(count - 1), {});
            const std::string keys = keysOf(original);
            Value copy = original.table()->copy();
            const std::string label = std::to_string(count) + (withHoles ? " with holes" : "");

            EXPECT_EQ(keysOf(copy), keys) << label;
            EXPECT_EQ(json::encode(Value::listOf(copy.table()->list())), "[1,2]") << label;
            EXPECT_EQ(copy.table()->fieldCount(), original.table()->fieldCount()) << label;
            // With holes, the removed names are looked up too, and absent must equal absent.
            for (int i = 0; i < count; ++i)
                EXPECT_EQ(copy["f" + std::to_string(i)], original["f" + std::to_string(i)]) << label << " f" << i;
            copy.set("f1", "changed");
            copy.set("added", true);
            EXPECT_EQ(original["f1"], Value(1)) << label;
            EXPECT_TRUE(original["added"].isAbsent()) << label;
            EXPECT_EQ(copy["added"], Value(true)) << label << ": found after growing";
        }
    }
}

TEST(Value, AFunctionMayDropItselfWhileItRuns) {
    Value holder;
    // The first step of the body overwrites the Value that holds the function. The call itself
    // must keep the closure alive, because bonus, a captured member, is read after that.
    holder = Value::function([&holder, bonus = std::string(40, 'x')](Arguments arguments) {
        holder = {};
        // Argument 5 was not passed and counts as 0, so a call with 2 gives 2 + 0 + 40 = 42.
        return arguments[0].integer() + arguments[5].integer() + static_cast<int>(bonus.size());
    });
    EXPECT_EQ(holder(2).integer(), 42);
    EXPECT_THROW(holder(), ScriptError);
}

TEST(Value, DeepCopyAndEqualityFollowCycles) {
    Value original = {{"list", Value::list({1, {{"a", true}}})}};
    // The table now contains itself, so deepCopy and deepEqual have to recognise a table they have
    // already met, or they would not end.
    original.set("self", original);
    Value copy = deepCopy(original);
    EXPECT_EQ(copy["self"], copy);
    EXPECT_TRUE(deepEqual(original, copy));
    EXPECT_THROW(json::encode(original), ScriptError);

    // Index 1 is the nested table, as at counts from 0. Had the copy shared it, the change would
    // reach the original too and the two would still be equal.
    copy["list"].at(1).table()->set("a", false);
    EXPECT_FALSE(deepEqual(original, copy));
    // Breaks both cycles, so that neither table still holds itself when the test ends.
    original.set("self", {});
    copy.set("self", {});
}

TEST(Json, RoundTrips) {
    // A text comes back unchanged only if it is already in the form that the encoder writes: no
    // spaces, keys in the order given, control characters escaped, and a plus sign in the
    // exponent.
    for (const char* text : {R"({"z":[],"a":{},"n":[1,null,-2.5,9007199254740991],"t":"é\"\\\n\u0001","f":false})",
                             "null", "[[]]", "1e+100"})
        EXPECT_EQ(json::encode(json::decode(text).value()), text);
    EXPECT_EQ(json::encode({{"a", Value::list({1})}}, json::Style::Indented), "{\n  \"a\": [\n    1\n  ]\n}");
    // The byte 0xff is not valid UTF-8 and becomes the replacement character; JSON has no NaN, so
    // that becomes null.
    EXPECT_EQ(json::encode(Value::list({"\xff", std::nan("")})), "[\"\uFFFD\",null]");
}

TEST(Json, ReadsAnIntegerPast64BitsAsTheNearestDouble) {
    // The long digits of t and e stand inside strings, in e right after an escaped quote, and must
    // stay text.
    const Value read =
        json::decode(R"({"big":[100000000000000000000,-123456789012345678901234],"t":"1234567890123456789012",)"
                     R"("e":"\"12345678901234567890123","n":18446744073709551615})")
            .value();
    EXPECT_EQ(read["big"_k].at(0).number(), 1e20);
    EXPECT_EQ(read["big"_k].at(1).number(), -123456789012345678901234.0);
    EXPECT_EQ(read["t"_k], "1234567890123456789012");
    EXPECT_EQ(read["e"_k], "\"12345678901234567890123");
    // A double cannot hold this integer; both sides round to 2 to the 64th, so only the nearest
    // double is checked here.
    EXPECT_EQ(read["n"_k].number(), 18446744073709551615.0);
}

/// Integers as the wire writes them, from where a double stops holding every one to the ends of 64 bits.
const std::pair<const char*, Value> kWholeNumbers[] = {
    {"9007199254740991", Value((std::int64_t(1) << 53) - 1)},
    {"9007199254740992", Value(std::int64_t(1) << 53)},
    {"9007199254740993", Value((std::int64_t(1) << 53) + 1)},
    {"9007199254740994", Value((std::int64_t(1) << 53) + 2)},
    {"-9007199254740993", Value(-(std::int64_t(1) << 53) - 1)},
    {"9223372036854775807", Value(INT64_MAX)},
    {"-9223372036854775808", Value(INT64_MIN)},
    {"9223372036854775808", Value(std::uint64_t(1) << 63)},
    {"18446744073709551615", Value(UINT64_MAX)},
    {"100000000000007", Value(std::int64_t(100000000000007))},
};

TEST(Json, IntegersWrittenWholeKeepEveryDigitTo64Bits) {
    for (const auto& [text, expected] : kWholeNumbers) {
        const Value read = json::decode(text).value();
        EXPECT_TRUE(read.isNumber()) << text;
        EXPECT_EQ(read.kind(), Value::Kind::Number) << text;
        EXPECT_EQ(read, expected) << text;
        EXPECT_EQ(read.text(), text);
        EXPECT_EQ(json::encode(read), text);
        EXPECT_EQ(json::encode(expected), text);
        EXPECT_EQ(json::decode(json::encode(Value::list({read}))).value().at(0), read) << text;
        // Here rounding is expected: 9007199254740993 gives 9007199254740992 as a double, though
        // text and JSON keep its last digit.
        EXPECT_EQ(read.number(), std::stod(text)) << text;
    }
    const Value ids =
        json::decode(R"({"id":9007199254740993,"to":[18446744073709551615,-9223372036854775808]})").value();
    EXPECT_EQ(json::encode(ids), R"({"id":9007199254740993,"to":[18446744073709551615,-9223372036854775808]})");
    EXPECT_EQ(ids["id"_k].integer64(), (std::int64_t(1) << 53) + 1);
    EXPECT_EQ(ids["to"_k].at(0).integer64(), INT64_MAX);
    EXPECT_EQ(ids["to"_k].at(0).exactUnsigned64(), UINT64_MAX);
    // A negative number has no unsigned form, so the answer is nullopt and not a wrapped value.
    EXPECT_EQ(ids["to"_k].at(1).exactUnsigned64(), std::nullopt);
    EXPECT_EQ(ids["to"_k].at(1).integer(), INT_MIN);
}

TEST(Json, NumbersWithAFractionOrAnExponentStayDoubles) {
    for (const char* text : {"1e+300", "0.1", "1.5e+17", "-2.5", "9.007199254741e+15"})
        EXPECT_EQ(json::encode(json::decode(text).value()), text);
    // The same number, held either way, is one value.
    EXPECT_EQ(json::decode("1.5e17").value(), json::decode("150000000000000000").value());
    // Equal values may print differently: read with an exponent this number prints as 1.5e+17,
    // read as whole digits it keeps them.
    EXPECT_EQ(json::decode("150000000000000000").value().text(), "150000000000000000");
    EXPECT_EQ(json::decode("9007199254740994").value(), Value(0x1p53 + 2));
    // As a double, 9007199254740993 would round to exactly 2 to the 53rd, so the comparison must
    // not go through one.
    EXPECT_NE(json::decode("9007199254740993").value(), Value(0x1p53));
    EXPECT_NE(json::decode("9007199254740993").value(), json::decode("9007199254740992").value());
    // 2 to the 63rd is one more than INT64_MAX and fits only the unsigned type.
    EXPECT_EQ(Value(0x1p63).exactInteger64(), std::nullopt);
    EXPECT_EQ(Value(0x1p63).exactUnsigned64(), std::uint64_t(1) << 63);
    EXPECT_EQ(Value(-0.5).exactInteger64(), std::nullopt);
    EXPECT_EQ(Value("12").exactInteger64(), std::nullopt);
}

TEST(Json, AnIntegerPast64BitsLeavesTheOthersOfItsTextExact) {
    // The first item is one above UINT64_MAX and the third one below INT64_MIN. Both become
    // doubles, while their neighbours stay exact.
    const Value read = json::decode("[18446744073709551616,9223372036854775807,-9223372036854775809,1]").value();
    EXPECT_EQ(read.at(0).number(), 0x1p64);
    EXPECT_EQ(read.at(1), Value(INT64_MAX));
    EXPECT_EQ(read.at(2).number(), -0x1p63);
    EXPECT_EQ(json::encode(read), "[1.844674407371e+19,9223372036854775807,-9.2233720368548e+18,1]");
}

TEST(Json, ReadsAndWritesTheSameDepth) {
    // A value that decodes must encode again, and one level more is refused both ways.
    const auto nested = [](std::size_t depth) { return std::string(depth, '[') + std::string(depth, ']'); };
    const std::string deepest = nested(200);
    const std::optional<Value> read = json::decode(deepest);
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(json::encode(*read), deepest);

    EXPECT_FALSE(json::decode(nested(201)).has_value());
    // Built by hand, because decode refuses a text this deep: the empty list is level 1 and 200
    // wrappings make 201.
    Value deeper = Value::list({});
    for (int level = 1; level < 201; ++level)
        deeper = Value::list({deeper});
    EXPECT_THROW(json::encode(deeper), ScriptError);
    EXPECT_EQ(json::encode(deeper.at(0)), deepest);
}

TEST(Json, RefusesBadInputWithAReason) {
    const std::string deep = std::string(100'000, '[') + std::string(100'000, ']');
    // Some of these put the mistake next to an integer longer than 64 bits, so that accepting such
    // integers does not loosen the grammar: leading zeros, a missing comma and a point without
    // digits are still refused.
    for (const std::string& text :
         {std::string(), std::string("{\"a\":"), std::string("{a:1}"), std::string("\"\xc3\x28\""),
          std::string("[1] 2"), deep, std::string("[0123456789012345678901]"), std::string("[100000000000000000000 1]"),
          std::string("[-100000000000000000000.]"), std::string("[1e400]")}) {
        std::string error;
        // Prints 20 characters at most, since the deep text has 200,000.
        EXPECT_FALSE(json::decode(text, &error).has_value()) << text.substr(0, 20);
        EXPECT_FALSE(error.empty());
    }
}

} // namespace
} // namespace veldrane
