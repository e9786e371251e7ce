/*
 * Checks how a key becomes a displayed text: the forms a call may take, the filling of values,
 * escaping for markup, overrides, context handlers and missing texts. The fixture writes two small
 * English files, loads them, and records the keys that the localizer reports to its tracker.
 * Several tests compare the plain text from localize with what localizeMarkup gives for the same
 * kind of input. The last two tests do without the fixture: one starts a client that has no sample
 * content, the other reads the installed English files directly.
 */
#include "framework/engine/Localizator.h"

#include "base/Json.h"
#include "base/Strings.h"
#include "platform/app/Process.h"
#include "platform/storage/Files.h"
#include "support/TestClient.h"

#include <gmock/gmock.h>

#include <map>

namespace veldrane {
namespace {

using testing::ElementsAre;

/// Unpacks "key.uid" and "key.uid.level".
class DottedKeys final : public Localizator::ContextHandler {
    std::optional<Localizator::ContextedKey> UnpackContextedKey(const Value& key) const override {
        const auto parts = strings::split(key.view(), ".");
        if (parts.size() < 2)
            return std::nullopt;
        // "about.farm.3" unpacks to "about", "farm" and 3. "about.farm" unpacks too, but with no
        // level, which is not the same as level 0: such a key is not finished by the handler.
        return {{parts[0], parts[1], parts.size() > 2 ? Value(parts[2]).optionalInteger() : std::nullopt}};
    }
    bool ShouldHandleText(std::string_view text) const override { return text.ends_with(":"); }
    std::string LocalizeContextedText(std::string_view text, std::string_view uid, int level,
                                      const Value&) const override {
        return formatText("%s %s %d", text, uid, level);
    }
};

class LocalizatorTest : public testing::Test {
protected:
    // The files are written before LoadLocale so that the load finds them.
    LocalizatorTest() {
        client.writeContent("text/en/one.json", R"({"greet": "Hail, {name}{this}", "blank": " ", "about": "About:"})");
        client.writeContent("text/en/two.json", R"({"lord": "<b>Lord</b> {name}"})");
        Localizator::LoadLocale();
        Localizator::addKeyTracker([this](std::string_view key) { tracked.emplace_back(key); });
    }

    // Declared before the client, so it is built first and destroyed last: the tracker, which
    // writes here through the fixture, has a list for as long as the client lives.
    std::vector<std::string> tracked;
    TestClient client;
};

TEST_F(LocalizatorTest, EveryCallFormGivesTheSameText) {
    const Value values{{"name", "Ada"}, {"this", "never filled"}};
    // This value names two keys, the pushed "greet" and "lord" under "0". The expected text shows
    // that the pushed one wins; "0" counts when it stands alone, as in the JSON form below.
    Value keyBesideValues = deepCopy(values);
    keyBesideValues.push("greet");
    keyBesideValues.set("0", "lord");
    const Value ignored{{"name", "Bo"}};

    for (const std::string& text :
         {localize("greet", values), localize(Value::list({"greet", values}), ignored),
          localize(keyBesideValues, ignored), localize(*json::decode(R"({"0": "greet", "name": "Ada"})"))}) {
        // The placeholder {this} stays in the text even where a value for it is given. "Bo" here
        // would mean that the second argument was used although the first carries its own values.
        EXPECT_EQ(text, "Hail, Ada{this}");
    }
}

TEST_F(LocalizatorTest, MarkupKeepsTheTagsOfNestedTextsAndEscapesValuesOnce) {
    // The name is itself a key with values, so "lord" is filled in twice. Markup keeps the <b> of
    // both texts and escapes only the innermost value; escaping again at the outer level would
    // turn &lt; into &amp;lt;.
    const Value values{{"name", Value::list({"lord", {{"name", "<i>&"}}})}};

    EXPECT_EQ(localize("lord", values), "<b>Lord</b> <b>Lord</b> <i>&");
    EXPECT_EQ(localizeMarkup("lord", values).str(), "<b>Lord</b> <b>Lord</b> &lt;i&gt;&amp;");
    EXPECT_EQ(localizeMarkup("<unknown>").str(), "&lt;unknown&gt;");
    EXPECT_EQ(localizeMarkup("lord", {{"name", Value::list({"<x>"})}}).str(), "<b>Lord</b> &lt;x&gt;");
    // Resolving the nested text must not write the result back into the caller's values.
    EXPECT_TRUE(values["name"].isList());
}

TEST_F(LocalizatorTest, KeysThatAreNoTextsAreNotTranslated) {
    client.expectLog("nil localization key, ignoring. Traceback:\n");
    client.expectLog("Receiving non string typed localization key");

    EXPECT_EQ(localize({}), "");
    EXPECT_EQ(localize(Value::map()), "");
    EXPECT_EQ(localize(42), "42");
    EXPECT_EQ(localize(Value::function([] {})), "");
    EXPECT_THAT(tracked, ElementsAre());
}

TEST_F(LocalizatorTest, AnOverrideCountsOnlyIfItHasAText) {
    // "blank" does exist, but its text is a single space, so it is as useless as a key without a
    // text.
    for (const char* useless : {"", "  ", "unknown", "blank"}) {
        const auto [text, usedOverride] = Localizator::LocalizeWithOverride(useless, "about");
        EXPECT_EQ(text, "About:") << useless;
        EXPECT_FALSE(usedOverride) << useless;
    }
    EXPECT_TRUE(Localizator::LocalizeWithOverride("about", "lord").usedOverride);
}

TEST_F(LocalizatorTest, HandlersFinishTheKeysThatTheyUnpackWhole) {
    EXPECT_FALSE(Localizator::IsContextedKey("about.farm"));
    Localizator::addContextHandler(make<DottedKeys>());

    EXPECT_EQ(localize("about.farm.3"), "About: farm 3");
    EXPECT_TRUE(Localizator::IsContextedKey("about.farm"));
    // Without a level the whole key is looked up as an ordinary one, and as it has no text it
    // comes back unchanged. The tracker therefore hears "about" for the first call and
    // "about.farm" for this one.
    EXPECT_EQ(localize("about.farm"), "about.farm");
    EXPECT_THAT(tracked, ElementsAre("about", "about.farm"));
    EXPECT_EQ(localizeMarkup("about.<i>.3").str(), "About: &lt;i&gt; 3");
    // The text of "lord" does not end with a colon, so ShouldHandleText declines it and the usual
    // filling of {name} applies; "farm" and 3 do not show.
    EXPECT_EQ(localizeMarkup("lord.farm.3", {{"name", "<"}}).str(), "<b>Lord</b> &lt;");
}

TEST(Localizator, WarnsUntilTheTextsAreDownloaded) {
    TestClientOptions options{.sampleContent = false};
    options.device.language = "de";
    TestClient client(options);
    const auto start = [] {
        Localizator::LoadLocale();
        Localizator::VerifyLocalization();
    };

    // Both counts below cover the two starts together: the one with de.lvalues in place must add
    // no warning to those of the one without it.
    start();
    client.writeContent("de.lvalues", R"({"btn_confirm": "Bestätigen"})");
    start();

    EXPECT_EQ(client.countLogged("Failed to load localization: langCode de. data: [is_keys_available: false"), 1);
    EXPECT_EQ(client.countLogged("Could not localize sample text key 'btn_confirm'"), 1);
}

/// The text files of a language are read into one table, the later file's text taking a key over, so a key given two
/// texts in two files shows only one of them, and which one depends on the files' names.
TEST(SampleTexts, NoKeyIsGivenTwoDifferentTextsInTwoFiles) {
    namespace files = platform::files;
    const std::string folder = platform::findInstallDirectory() + "/content/game/text/en/";
    std::map<std::string, std::pair<std::string, std::string>> seen;
    std::vector<std::string> twice;
    int keys = 0;
    for (const std::string& name : files::list(folder)) {
        if (!name.ends_with(".json"))
            continue;
        for (const auto& [key, text] :
             json::decode(files::read(folder + name).value_or("")).value_or(Value()).fields()) {
            ++keys;
            // The first file to give a key stays in the map, so a third file is compared with the
            // first one and not with the second.
            const auto [earlier, fresh] = seen.try_emplace(std::string(key), name, text.toString());
            if (!fresh && earlier->second.second != text.toString())
                twice.push_back(std::string(key) + " in " + earlier->second.first + " and " + name);
        }
    }
    // Guards against passing on nothing: a wrong folder or unreadable files would leave the list
    // of duplicates empty as well.
    EXPECT_GT(keys, 1000);
    EXPECT_THAT(twice, testing::IsEmpty());
}

} // namespace
} // namespace veldrane
