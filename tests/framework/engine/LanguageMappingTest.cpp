/*
 * Checks the translation between client, language, alliance and two further code schemes, and
 * which language is chosen for the keyboard and the system.
 */
#include "framework/engine/LanguageMapping.h"

#include "support/TestClient.h"

#include <gtest/gtest.h>

namespace veldrane {
namespace {

using namespace LanguageMapping;

TEST(LanguageMapping, ConvertsBetweenTheSchemes) {
    // A region can change the result, as with pt giving br but pt-PT giving pt, or simply fall
    // away, as with de-AT. The unknown xx-YY keeps xx as its language, but the last two schemes
    // fall back to "en".
    const struct {
        const char *client, *language, *alliance, *xlate, *xloc;
    } cases[] = {
        {"es-MX", "mx", "es", "es", "7"}, {"pt", "br", "pt", "pt", "$"},     {"pt-PT", "pt", "pt-PT", "pt", "O"},
        {"zh", "tw", "tw", "tw", "1"},    {"zh-CN", "cn", "cn", "cn", "2"},  {"nb", "nb", "nb", "no", "N"},
        {"de-AT", "de", "de", "de", "G"}, {"xx-YY", "xx", "xx", "en", "en"}, {"", "en", "en", "en", "E"},
    };
    // The language column is both the expected result of the first call and the input of the last
    // two.
    for (const auto& codes : cases) {
        SCOPED_TRACE(codes.client);
        EXPECT_EQ(GetLangCodeFromClientCode(codes.client), codes.language);
        EXPECT_EQ(GetAllianceCodeFromClientCode(codes.client), codes.alliance);
        EXPECT_EQ(GetXlateCodeFromLangCode(codes.language), codes.xlate);
        EXPECT_EQ(GetXlocCodeFromLangCode(codes.language), codes.xloc);
    }
    EXPECT_EQ(GetAllLangCodes().size(), 31u);
}

TEST(LanguageMapping, AKeyboardWithoutASupportedLanguageFollowsTheDevice) {
    TestClient client;
    auto& device = platform::Device::GetInstance().description();
    device.language = "en-GB";
    // A keyboard that is not supported takes the device's language, here en. This includes zh-HK,
    // which is not shortened to zh.
    const std::pair<const char*, const char*> cases[] = {
        {"fr-FR", "fr"}, {"zh-CN", "cn"}, {"emoji", "en"}, {"", "en"}, {"zh-HK", "en"}};
    for (const auto& [keyboard, expected] : cases) {
        device.keyboardLanguage = keyboard;
        EXPECT_EQ(GetKeyboardLangCode(), expected) << keyboard;
    }

    device.language = "xx-YY";
    // An unknown system language is reported in the log, yet its first part is still returned.
    client.expectLog("Unsupported client_code xx-YY");
    EXPECT_EQ(GetOsLangCode(), "xx");
}

} // namespace
} // namespace veldrane
