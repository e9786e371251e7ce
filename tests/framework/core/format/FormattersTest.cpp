/*
 * Fixes the exact texts that the number and time formatters produce, above all at the limits where
 * the form changes. Most tests hand a table of calls and expected texts to one helper. The fixture
 * supplies a client, whose clock stands at a known start time for phrases that count from now.
 */
#include "framework/core/format/NumberFormatter.h"
#include "framework/core/format/TimeFormatter.h"
#include "support/TestClient.h"

#include <gmock/gmock.h>

#include <cmath>
#include <ctime>

namespace veldrane {
namespace {

using namespace NumberFormatter;
using namespace TimeFormatter;

void expectTexts(std::initializer_list<std::pair<std::string, std::string_view>> cases) {
    // Goes on after a mismatch, so one wrong text does not hide others in the table.
    for (const auto& [actual, expected] : cases)
        EXPECT_EQ(actual, expected);
}

class Formatters : public testing::Test {
    TestClient _client;
};

TEST_F(Formatters, AmountsShortenAboveTheThresholdAndGetStars) {
    // A star stands for a factor of 1e100, so 5e199 is 0.5 with two stars; a T stands for 1e12,
    // and ten of them make 1e120. Shortening cuts and does not round: the limit lies just below
    // 1000T and reads 999T.
    expectTexts({
        {abbreviateNum(1500.4), "1,500"},
        {abbreviateNum(1500.5, {}, false, true), "1,500.5"},
        {abbreviateNum(-1500, 999), "-1.5K"},
        {abbreviateNum(1500, {}, true), "1.5K"},
        {abbreviateNum(0.5), "0.5"},
        {abbreviateNum(NAN), "0"},
        {abbreviateNum(PRECISION_LIMIT - 1), "999,998,401,454,942"},
        {abbreviateNum(PRECISION_LIMIT), "999T"},
        {abbreviateNum(2e97), "0.002⭐"},
        {abbreviateNum(5e99), "0.5⭐"},
        {abbreviateNum(-2e100), "-2⭐"},
        {abbreviateNum(5e199), "0.5⭐⭐"},
        {abbreviateNum(1e120), "1TTTTTTTTTT"},
        {addAsterisks("1", 5), "1⭐⭐⭐"},
        {NumberUtils::FormatNumberByUnit("percent", 0.125), "12.5%"},
        {NumberUtils::FormatNumberByUnit("time", 65), "01:05"},
        {NumberUtils::FormatNumberByUnit("count", 1234.5), "1,235"},
    });
    // Comes after the table because it changes the default threshold, under which 1500 is still
    // written in full above.
    ConfigureAbbriviateThreshold(0);
    EXPECT_EQ(abbreviateNum(1500), "1.5K");
}

TEST_F(Formatters, Timers) {
    // Timers round up (59.2 gives a minute) and stop at zero, while LocalizeTimeFormat rounds down
    // and drops the sign. 8.64e15 seconds are 1e11 days, hence 100B.
    expectTexts({
        {formatTimer(-3), "00:00"},
        {formatTimer(59.2), "01:00"},
        {formatTimer(3600), "01:00:00"},
        {formatTimer(86400), "1d 00:00:00"},
        {formatTimer(1234 * 86400.0 + 61, true), "1,234d 00:01:01"},
        {formatTimer(8.64e15), "100B days"},
        {FormatTimerShort(86399), "23:59:59"},
        {FormatTimerShort(3 * 86400 + 5), "3d"},
        {localizeTimeFormatDHMS(0, 0, 0, -7), "-00:07"},
        {LocalizeTimeFormat(0.9), "0"},
        {LocalizeTimeFormat(-65), "01:05"},
        {LocalizeTimeFormat(1234 * 86400.0, true), "1234d 00:00:00"},
    });
}

TEST_F(Formatters, Phrases) {
    // A start in the future reads as a second ago. With no second time the client's clock counts:
    // 150 seconds are 2.5 minutes and become 3. HumanTwo keeps the two largest units that are not
    // zero, so 86405 gives 1d 5s.
    expectTexts({
        {timeSince(100, 90), "a second ago"},
        {timeSince(0, 1.4), "a second ago"},
        {timeSince(0, 1.6), "2 seconds ago"},
        {timeSince(0, 119), "a minute ago"},
        {timeSince(TestClient::kStartTime - 150), "3 minutes ago"},
        {timeSince(0, 99 * 86400 - 1), "99 days ago"},
        {timeSince(0, 99 * 86400), "long ago"},
        {timeSince(std::nullopt), ""},
        {LocalizeToNearestTime(90), "2 minutes"},
        {LocalizeToNearestTime(90, false, true), "2 min"},
        {LocalizeToNearestTime(86400, true), "1 Day"},
        {LocalizeToNearestTime(129600), "1.5 days"},
        {LocalizeToNearestTime(0.5), "0 seconds"},
        {HumanTwo(7322), "2h 2m"},
        {HumanTwo(86405), "1d 5s"},
        {HumanFormat(65, 0), "1m"},
        {HumanFormat(-10), "0s"},
    });
}

TEST_F(Formatters, Dates) {
    // Months count from 0 and years from 1900, so this is 6 March 2005; -1 leaves daylight saving
    // to mktime. Building the timestamp from local time makes the expected texts hold in any time
    // zone, whereas UnixToIso writes UTC.
    std::tm local = {.tm_sec = 9, .tm_min = 8, .tm_hour = 7, .tm_mday = 6, .tm_mon = 2, .tm_year = 105, .tm_isdst = -1};
    const auto timestamp = static_cast<double>(std::mktime(&local));
    expectTexts({
        {FormatTimeStrFromTimestamp(timestamp), "07:08:09"},
        {FormatLocalizedTimestampStr(timestamp, true), "3/6/5 7:08:09"},
        {FormatLocalizedTimestampStr(timestamp), "3/6/5 7:08"},
        {FormatLocalizedDateStrFromTimestamp(timestamp), "3/6/5"},
        {UnixToIso(86399), "1970-01-01T23:59:59Z"},
    });
}

} // namespace
} // namespace veldrane
