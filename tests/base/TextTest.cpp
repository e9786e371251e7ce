/*
 * Covers escaping, formatting, UTF-8 handling and log sinks, mostly with awkward input.
 */
#include "base/Log.h"
#include "base/Markup.h"
#include "base/Numbers.h"
#include "base/Utf8.h"

#include <gmock/gmock.h>

namespace veldrane {
namespace {

TEST(Text, MarkupEscapesEverythingButMarkup) {
    // The braces inside the inserted text stay as they are; only those of the pattern are filled.
    const Markup bold = markup("<b>{}</b>", "<i>&{}");
    EXPECT_EQ(markup("<p class='{}'>{}{}</p>", "a'b", bold.toValue(), 3).str(),
              "<p class='a&#39;b'><b>&lt;i&gt;&amp;{}</b>3</p>");
}

TEST(Text, FormatToleratesAnyArguments) {
    // 7.9 loses its fraction under %d, and the last %s, which has no argument left, prints nil.
    EXPECT_EQ(formatText("%s %03d %.2f %x 100%% %s", true, 7.9, "1.5", 255), "true 007 1.50 ff 100% nil");
    EXPECT_EQ(formatText("%d %n %999999999d %", "text", 1), "text %n %999999999d %");
}

TEST(Text, CommaFormat) {
    EXPECT_EQ(comma_format(-1234567.6), "-1,234,568");
    // Rounding to zero also drops the minus sign.
    EXPECT_EQ(comma_format(-0.2), "0");
    EXPECT_EQ(comma_format(1234.25, true), "1,234.25");
    EXPECT_EQ(comma_format(1e15), "1,000,000,000,000,000");
}

TEST(Text, Utf8CountsCharactersAndSurvivesBadBytes) {
    // The stray byte counts as one character.
    EXPECT_EQ(utf8::length("añ⭐\xff"), 4u);
    EXPECT_EQ(utf8::substr("añ⭐z", 1, 2), "ñ⭐");
    EXPECT_EQ(utf8::upper("añ\xc3"), "AÑ\uFFFD");
}

TEST(Text, ASinkThatLogsDoesNotRecurse) {
    std::vector<std::string> lines;
    const Connection sink = log::addSink([&](const log::Line& line) {
        lines.push_back(line.tags.at(0) + ": " + line.text);
        log::info("from the sink");
    });
    log::warningWithTags({"net"}, "slot %s", 4);
    // The sink's own message does not come back to it, so one line is expected.
    EXPECT_THAT(lines, testing::ElementsAre("net: slot 4"));
}

} // namespace
} // namespace veldrane
