/*
 * Checks how rows of a mapping sheet turn a game event into audio actions. A test writes rows for
 * the event "test" with setRows, posts the event through SoundsMapping or NonGenericSoundsMapping,
 * and reads from the audio system what plays, which parameters are set and which buses are muted.
 * Most audio events need their bank first, so tests that play one call loadBank before they write
 * their own rows.
 */
#include "framework/engine/audio/SoundsMapping.h"
#include "framework/data/StaticRegistry.h"
#include "framework/engine/audio/AudioEngine.h"
#include "support/TestClient.h"

#include <gtest/gtest.h>

namespace veldrane {
namespace {

using audio::ParameterValue;

class SoundsMappingTest : public testing::Test {
protected:
    // One sheet row without its id and game event, which setRows adds. A row that leaves out value
    // has an absent input_value, which is not the same as an empty text.
    struct Row {
        int order;
        std::string action;
        std::string input;
        Value value;
    };

    SoundsMappingTest() {
        SoundsMapping::Subclass();
        NonGenericSoundsMapping::Subclass();
    }

    /// Makes these the rows of the game event "test".
    static void setRows(const std::vector<Row>& rows, Key sheetName = "SoundsMapping") {
        Value sheet = Value::list();
        for (const Row& row : rows) {
            // The id is the row's place counted from 1, so it follows the sequence in which a test
            // lists its rows and is independent of order.
            sheet.push({{"id", sheet.size() + 1},
                        {"game_event", "test"},
                        {"order", row.order},
                        {"action", row.action},
                        {"input", row.input},
                        {"input_value", row.value}});
        }
        StaticRegistry::GetInstance().setSheets({{sheetName, sheet}});
    }

    void loadBank() {
        setRows({{1, "loadBank", "interface"}});
        SoundsMapping::PostGameEvent("test");
        // The bank is ready only after a frame; an event played before that could not be prepared.
        client.frame();
    }

    Ref<audio::EventInstance> playing(std::size_t position) const {
        return system.getPlaying().at(position).as<audio::EventInstance>();
    }

    TestClient client;
    audio::AudioSystem& system = audio::AudioSystem::GetInstance();
};

TEST_F(SoundsMappingTest, TheSampleSheetPlaysItsEvents) {
    StaticRegistry::GetInstance().loadSheets();
    SoundsMapping::PostGameEvent("Scene.City");
    client.frame();
    SoundsMapping::PostGameEvent(SoundsMapping::GAME_EVENTS::TELEPORT_BEGIN);
    EXPECT_EQ(playing(0)->getName(), "world/teleport");
    EXPECT_FALSE(SoundsMapping::HasGameEvent("Scene.Nowhere"));
}

TEST_F(SoundsMappingTest, ParametersApplyToTheEventBeforeThemAndAGapEndsTheRows) {
    loadBank();
    // Rows run by order and not by their place in the sheet. Both rows of order 1 play an event,
    // and the later one, army/muster, takes the place of interface/open. Order 2 then sets its
    // size, 3 plays world/teleport, 4 sets the terrain of that one, and 5 sets the global night.
    // No row has order 6, so the row of order 7 is not reached.
    setRows({{3, "playEvent", "world/teleport"},
             {1, "playEvent", "interface/open"},
             {1, "playEvent", "army/muster"},
             {2, "setEventParameter", "size", 3},
             {4, "setEventParameter", "terrain", ""},
             {5, "setGlobalParameter", "night"},
             {7, "playEvent", "interface/open"}});
    // The row's own value wins: size is 3 and not 9. An empty or absent value is taken from here
    // instead, so terrain becomes "swamp", and true becomes the number 1.
    SoundsMapping::PostGameEvent("test", {{"size", 9}, {"terrain", "swamp"}, {"night", true}});

    ASSERT_EQ(system.getPlaying().size(), 2U);
    EXPECT_EQ(playing(0)->getName(), "army/muster");
    EXPECT_EQ(playing(0)->getParameterValue("size"), ParameterValue(3.0));
    EXPECT_EQ(playing(1)->getParameterValue("size"), std::nullopt);
    EXPECT_EQ(playing(1)->getParameterValue("terrain"), ParameterValue("swamp"));
    EXPECT_EQ(system.getGlobalParameterValue("night"), ParameterValue(1.0));
}

TEST_F(SoundsMappingTest, FailingRowsAreLoggedAndTheOthersRun) {
    // The orders run from 1 to 7 without a gap, so a row that is not carried out can only be the
    // result of a failure before it. The last row mutes a bus that exists and shows that the end
    // was reached.
    setRows({{1, "setEventParameter", "size", 3},
             {2, "setGlobalParameter", "night"},
             {3, "loadBank", "absent"},
             {4, "unloadBank", "never"},
             {5, "dance"},
             {6, "muteBus", "nowhere"},
             {7, "muteBus", "VO"}});
    client.expectLog("Audio event not prepared for parameter size");
    client.expectLog("Audio parameter type is not valid for type: nil and input: night");
    client.expectLog("Audio global parameter error: No valid value for parameter 'night' received with event 'test'");
    client.expectLog("Audio bank load error: absent");
    client.expectLog("Audio action dance is not supported");
    SoundsMapping::PostGameEvent("test");
    // The log names the source file that posted the event, so that a failing row can be traced to
    // its caller.
    EXPECT_TRUE(client.logged("SoundsMappingTest.cpp:"));
    EXPECT_TRUE(system.getBus("VO")->isMuted());
}

TEST_F(SoundsMappingTest, BothSheetsShareTheHeldBanks) {
    loadBank();
    setRows({{1, "unloadBank", "interface"}}, "NonGenericSoundsMapping");
    EXPECT_TRUE(NonGenericSoundsMapping::HasEventMap("test"));
    NonGenericSoundsMapping::HandleMapping("test");
    // The bank was loaded through one sheet and unloaded through the other. The event can no
    // longer be prepared, so the unload found the bank that the first sheet held.
    EXPECT_FALSE(system.prepareEvent("army/muster"));
}

TEST_F(SoundsMappingTest, AnUnmappedNameWarnsTheTutorialAndTheVerbose) {
    // An event name without rows is passed over quietly unless verbose logging is on.
    SoundsMapping::PostGameEvent("other");
    EXPECT_FALSE(client.logged("other"));
    AudioEngine::GetInstance().SetVerboseLogging(true);
    SoundsMapping::PostGameEvent("other");
    EXPECT_TRUE(client.logged("Audio notification has no actions: other"));
    NonGenericSoundsMapping::HandleMapping("other");
    // The text is matched letter by letter, so it has to change together with the message that the
    // mapping logs.
    EXPECT_TRUE(client.logged("Inavlid NonGenericSoundsMapping event name other"));
}

} // namespace
} // namespace veldrane
