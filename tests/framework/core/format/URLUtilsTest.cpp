/*
 * Splits addresses into their parts, converts form text in both directions and cuts addresses out
 * of prose, each compared with a complete expected result.
 */
#include "framework/core/format/URLUtils.h"

#include <gmock/gmock.h>

namespace veldrane::URLUtils {
namespace {

TEST(URLUtils, ParsesWholeAndIncompleteAddresses) {
    // Surrounding spaces are dropped, the parameter without a value vanishes, the second x
    // replaces the first, and %32 stays undecoded in query_parts.
    const ParsedURL whole = parseURL(" app://host/a/b?x=1&y=%32&bare&x=3 ");
    EXPECT_EQ(whole.scheme, "app:");
    EXPECT_EQ(whole.host, "host");
    EXPECT_EQ(whole.path, "/a/b");
    EXPECT_EQ(whole.query_parts, (Parameters{{"x", "3"}, {"y", "%32"}}));
    EXPECT_EQ(parseURL("host").path, "");
    EXPECT_EQ(parseURL("host??x=1").query, "x=1");
    EXPECT_EQ(parseURL("/a/b").host, std::nullopt);
}

TEST(URLUtils, EncodesAndDecodesForms) {
    EXPECT_EQ(encode("a b~c+\né_.-"), "a+b%7Ec%2B%0D%0A%C3%A9_.-");
    // The pair %0D%0A becomes a single newline again, while %4g and the cut-off %4 are no complete
    // escapes and pass through unchanged.
    EXPECT_EQ(decode("a+b%7ec%2B%0D%0A%4g%4"), "a b~c+\n%4g%4");
    EXPECT_EQ(split_components("a=x+y&&b%20=%21"), (Parameters{{"a", "x y"}, {"b%20", "!"}}));
}

TEST(URLUtils, CensorsAddressesButNotProse) {
    const std::pair<const char*, const char*> cases[] = {
        {"visit abcdefg.xyz now", "visit  now"},
        {"see abc.co.uk/x", "see /x"},
        {"go HTTPS://WWW.my-site.info", "go "},
        {"at http://shop.co.uk", "at "},
        {"done.Then we", " we"},
        {"a.com1 b", "1 b"},
        {"it is 1.5 hours, e.g. this abc.museum .com", "it is 1.5 hours, e.g. this abc.museum .com"},
    };
    for (const auto& [text, censored] : cases)
        EXPECT_EQ(censor(text), censored);
}

} // namespace
} // namespace veldrane::URLUtils
