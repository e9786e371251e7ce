/*
 * Checks how Typeface turns text into widths and lines: measuring, borrowing missing characters
 * from a fallback font, and wrapping. Apart from one absolute width, the measurements are compared
 * with each other, and the wrapping cases give their limits in characters of a monospaced font.
 */
#include "platform/gfx/Typeface.h"
#include "support/TestClient.h"

#include <gtest/gtest.h>

namespace veldrane::gfx {
namespace {

TEST(TypefaceTest, MeasuresGrowWithSizeAndWeight) {
    const TestClient client;
    const Typeface font("FreeSans.otf", 10);
    EXPECT_NEAR(font.measure("Hello"), 25.3, 0.1);
    EXPECT_DOUBLE_EQ(font.withSize(30).measure("Hello"), 3 * font.measure("Hello"));
    EXPECT_GT(Typeface({}, 10, {.bold = true}).measure("Hello"), font.measure("Hello"));
    // The joiner and the variation selector add no width, so the letter measures the same with or
    // without them.
    EXPECT_EQ(font.measure("a\u200d\ufe0f"), font.measure("a"));
    // The result counts bytes: "a" takes one and "é" two in UTF-8, hence 3.
    EXPECT_EQ(font.fit("aéb", font.measure("aé")), 3U);
}

TEST(TypefaceTest, MissingCharactersComeFromAFallback) {
    // The serif font has no Hebrew.
    EXPECT_EQ(Typeface("serif").measure("שלום"), Typeface().measure("שלום"));
    EXPECT_NE(Typeface("serif").measure("peace"), Typeface().measure("peace"));
    EXPECT_EQ(Typeface().measure("⭐"), Typeface().measure("★"));
    EXPECT_FALSE(Typeface::AddFallback("no such file.ttf"));
}

TEST(TypefaceTest, Wraps) {
    struct Case {
        std::string_view text;
        double columns;
        std::vector<std::string_view> lines;
    };
    // Zero columns means no limit, while 0.1 still puts one character on each line. A byte that
    // isn't valid UTF-8 counts as a character of its own.
    const Case cases[] = {
        {"", 5, {""}},
        {"one two three", 7, {"one two", "three"}},
        {"one two three", 0, {"one two three"}},
        {"one    two", 4, {"one", "two"}},
        {"a\n\nb\r\n", 5, {"a", "", "b", ""}},
        {"well-known", 7, {"well-", "known"}},
        {"is -1234", 6, {"is", "-1234"}},
        {"abcdéfg h", 3, {"abc", "déf", "g h"}},
        {"ab", 0.1, {"a", "b"}},
        {"a \xff\xfe", 0.1, {"a", "\xff", "\xfe"}},
    };
    const Typeface font("monospace", 10);
    for (const Case& c : cases) {
        std::vector<std::string_view> lines;
        for (const TextLine& line : font.wrap(c.text, c.columns * font.measure("x")))
            lines.push_back(line.text);
        EXPECT_EQ(lines, c.lines) << c.text;
    }
}

} // namespace
} // namespace veldrane::gfx
