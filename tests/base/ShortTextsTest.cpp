/*
 * Pins down how numbers are shortened, names filled in and long texts cut.
 */
#include "base/Numbers.h"
#include "base/Printf.h"
#include "base/Strings.h"
#include "base/Utf8.h"

#include <gmock/gmock.h>

#include <cmath>

namespace veldrane {
namespace {

TEST(ShortNumber, KeepsThreeDigitsAndNeverRoundsUp) {
    // Digits are cut toward zero: 999999 gives 999K, not 1M. Each T stands for twelve zeros, so
    // 1e100 is 10K with eight of them.
    const std::pair<double, const char*> cases[] = {
        {0, "0"},        {0.5, "0.5"}, {999, "999"},  {1500, "1.5K"},         {-12399, "-12.3K"}, {999999, "999K"},
        {2.3e6, "2.3M"}, {4e9, "4B"},  {1e15, "1KT"}, {1e100, "10KTTTTTTTT"}, {NAN, "0"},
    };
    for (const auto& [number, text] : cases)
        EXPECT_EQ(shortNumber(number), text);
    // Infinity reads as the largest double, about 1.797e308.
    EXPECT_EQ(shortNumber(INFINITY), "179M" + std::string(25, 'T'));
    EXPECT_EQ(formatText("%h troops", 1500), "1.5K troops");
}

TEST(Interp, FillsKnownNamesOnce) {
    EXPECT_EQ(strings::interp("${a}_${b}${c} ${", {{"a", "${b}"}, {"b", 2}}), "${b}_2${c} ${");
}

TEST(Ellipse, CountsCodePointsAndItsOwnDots) {
    EXPECT_EQ(utf8::ellipse("äöüäöü", 6), "äöüäöü");
    // Two letters and three dots make five.
    EXPECT_EQ(utf8::ellipse("äöüäöü", 5), "äö...");
    EXPECT_EQ(utf8::ellipse("äöüäöü", 2), "..");
}

} // namespace
} // namespace veldrane
