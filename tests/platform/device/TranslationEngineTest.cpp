/*
 * Checks how a key becomes a text: which file wins for a locale, how placeholders are filled, and
 * what is escaped in markup. Loading a locale layers its files, and localize() or localizeMarkup()
 * then looks up the key and fills in the values. The client starts without sample content, so only
 * the texts written here can be found, apart from the built-in ones.
 */
#include "platform/device/TranslationEngine.h"

#include "support/TestClient.h"

#include <gtest/gtest.h>

namespace veldrane::platform {
namespace {

class TranslationEngineTest : public testing::Test {
protected:
    TestClient client{{.sampleContent = false}};
    TranslationEngine& engine = TranslationEngine::GetInstance();
};

TEST_F(TranslationEngineTest, FallsBackFromRegionToLanguageToEnglish) {
    EXPECT_EQ(engine.localize("restart_button"), "Restart");
    // No text files exist yet, so the load fails, although the built-in text above is found.
    EXPECT_FALSE(engine.loadLocale("en"));
    client.writeContent("translation.lkeys", R"({"a": "key a", "b": "key b", "c": "key c", "d": "key d"})");
    client.writeContent("text/en/city.json", R"({"a": "en a", "b": "en b", "c": "en c"})");
    client.writeContent("pt.lvalues", R"({"a": "pt a", "b": "pt b"})");
    client.writeContent("text/pt-PT/city.json", R"({"a": "pt-PT a"})");

    ASSERT_TRUE(engine.loadLocale("pt-PT"));
    // Each key is missing from one more layer than the one before: "a" is in the region's file,
    // "b" in "pt", "c" in English, "d" only in the key file. The unknown "e" comes back as itself.
    const std::pair<const char*, const char*> cases[] = {
        {"a", "pt-PT a"}, {"b", "pt b"}, {"c", "en c"}, {"d", "key d"}, {"e", "e"}, {"restart_button", "Restart"}};
    for (const auto& [key, text] : cases)
        EXPECT_EQ(engine.localize(key), text);

    client.writeContent("fr.lvalues", R"({"a": )");
    client.expectLog("Cannot read the texts in fr.lvalues");
    EXPECT_FALSE(engine.loadLocale("fr"));
    // The failed load has still moved away from Portuguese, so "a" now comes from English.
    EXPECT_EQ(engine.localize("a"), "en a");
    engine.setLocalizationEnabled(false);
    EXPECT_EQ(engine.localize("a"), "a");
}

TEST_F(TranslationEngineTest, FillsPlaceholdersOnceAndEscapesValuesInMarkup) {
    // Covers the awkward braces: strays at both ends stay, {{count}} fills only its inner pair and
    // gives {3}, and a name without a value is left as written. The {count} inside the name's
    // value is not filled in turn, because filling is a single pass.
    engine.setText("hit", "} <b>{name}</b> {{count}} {missing} {");
    const Value values = {{"name", "<i>{count}"}, {"count", 3}};

    EXPECT_EQ(engine.localize("hit", values), "} <b><i>{count}</b> {3} {missing} {");
    EXPECT_EQ(engine.localizeMarkup("hit", values).str(),
              "} <b>" + Markup::escape("<i>{count}").str() + "</b> {3} {missing} {");
    // A value that is already markup goes in as it is; plain strings are escaped.
    EXPECT_TRUE(engine.localizeMarkup("hit", {{"name", markup("<br/>").toValue()}}).str().starts_with("} <b><br/>"));
    // An unknown key is returned as text, so it is escaped too.
    EXPECT_EQ(engine.localizeMarkup("<img>").str(), "&lt;img&gt;");
}

TEST_F(TranslationEngineTest, AValueOfTheWrongKindFillsInAsNothing) {
    engine.setText("place", "[{rank}|{name}|{flag}]");
    const Value values = {{"rank", Value{{"value", 3}}}, {"name", Value::function([] {})}, {"flag", true}};

    // An object and a function have no text form and leave their places empty, while a boolean is
    // written out.
    EXPECT_EQ(engine.localize("place", values), "[||true]");
    EXPECT_EQ(engine.localizeMarkup("place", values).str(), "[||true]");
}

} // namespace
} // namespace veldrane::platform
