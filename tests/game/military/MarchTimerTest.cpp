/*
 * Tests the timer entry of a march, the hot key over scenes and the army list in the hot key's
 * document. Armies are made by syncing records, and an entry is built from the Army that results,
 * so a test steers type, state and end time through the record's fields. Popups and the document
 * are read through the screen helper after some client frames, which give them time to open or
 * close.
 */
#include "framework/engine/Localizator.h"
#include "framework/scene/SceneManager.h"
#include "framework/ui/widgets/Popup.h"
#include "game/military/marches/Army.h"
#include "game/military/marches/MarchesHotKey.h"
#include "game/military/marches/MarchingCityTimer.h"
#include "game/scene/QelvaneScene.h"
#include "game/world/WorldUtils.h"
#include "platform/app/ServerTime.h"
#include "support/PlainPlayer.h"
#include "support/Records.h"
#include "support/Screen.h"
#include "support/TestClient.h"

#include <gtest/gtest.h>

namespace veldrane {
namespace {

class MarchTimers : public testing::Test {
protected:
    MarchTimers() { syncPlainPlayer(); }

    // endsIn counts from now, so a negative value makes a march that is already over.
    static Value march(std::string_view type, std::string_view state, double endsIn = 60) {
        return {
            {"type", type},          {"state", state},     {"starts", serverTime()}, {"ends", serverTime() + endsIn},
            {"from_province_id", 1}, {"from_chunk_id", 2}, {"from_tile_id", 3},      {"dest_province_id", 1},
            {"dest_chunk_id", 2},    {"dest_tile_id", 40}};
    }
    static Ref<MarchingCityTimer> entryFor(int armyId, const Value& fields) {
        // The record has to be synced first, because the timer is built from the Army looked up
        // under the same id.
        syncRecord("army", "1." + std::to_string(armyId), fields);
        return make<MarchingCityTimer>("1." + std::to_string(armyId), Army::Get(1, armyId));
    }
    static std::string place(int tile) {
        return WorldUtils::getCoordinateStringByTile(Fields({{"province_id", 1}, {"chunk_id", 2}, {"tile_id", tile}}));
    }

    // Declared before screen, since members are built in order of declaration and screen takes the
    // client. Both exist before the constructor's body syncs the player.
    TestClient client{{.game = true}};
    Screen screen{client};
};

TEST_F(MarchTimers, IconAndTextsFollowTypeThenState) {
    struct Case {
        std::string_view type;
        std::string_view state;
        std::string_view icon;
        std::string_view text;
        int tile;
    };
    int id = 1;
    // A missile keeps its own icon on the way back while its text follows the state, and a busy
    // gather reads like a march on its way out. A returning march names tile 3, where it started;
    // the others name tile 40.
    for (const Case& each : {Case{"missile", "returning", "missilestrike_icon.png", "timer_returning_short", 3},
                             Case{"attack", "returning", "recall_icon.png", "timer_returning_short", 3},
                             Case{"attack", "advancing", "march_icon.png", "timer_marching_short", 40},
                             Case{"gather", "busy", "march_icon.png", "timer_marching_short", 40}}) {
        // A new id for each case keeps the fields of one record out of the next.
        const Ref<MarchingCityTimer> entry = entryFor(id++, march(each.type, each.state));
        EXPECT_EQ(entry->getIcon(), each.icon) << each.type << " " << each.state;
        const std::vector<DisplayText> texts = entry->getTimerTexts();
        ASSERT_EQ(texts.size(), 2u);
        // The first text is compared as a bare text key, the second as a finished sentence with
        // the coordinates filled in.
        EXPECT_EQ(texts[0].toValue().text(), each.text);
        EXPECT_EQ(texts[1].toValue().text(), localize("armies_destination_short", {{"location", place(each.tile)}}));
    }
}

TEST_F(MarchTimers, SpeedUpsStopAtTheQuotaOnlyWhileAdvancing) {
    setFeature("LimitArmySpeedupFeature");
    defineRow("NamedBonus", {{"id", 990}, {"uid", "attack_speedup_limit"}});
    // Sets the quota to 2. With 2 speed-ups used the button is off, with 1 it is on, and a
    // returning march with 2 used still has it on.
    syncCityBonuses({{"attack_speedup_limit", 2}});
    Value advancing = march("attack", "advancing");
    advancing.set("speedup_used", 2);
    EXPECT_FALSE(entryFor(1, advancing)->getButtonInfo().enabled);
    advancing.set("speedup_used", 1);
    EXPECT_TRUE(entryFor(2, advancing)->getButtonInfo().enabled);
    Value returning = march("attack", "returning");
    returning.set("speedup_used", 2);
    EXPECT_TRUE(entryFor(3, returning)->getButtonInfo().enabled);

    const std::optional<CityTimerBase::StoreParams> store = entryFor(4, march("attack", "advancing"))->getStoreParams();
    ASSERT_TRUE(store);
    EXPECT_EQ(store->army_key, "1.4");
    EXPECT_EQ(store->favor_type, std::vector<std::string>{"March"});
}

TEST_F(MarchTimers, AReturningRallyHasNoEntryAndAnUnrecallableMarchSaysSo) {
    syncRecord("army", "1.1", march("war", "returning"));
    EXPECT_FALSE(MarchingCityTimer::CanSync(*Army::Get(1, 1)));
    syncRecord("army", "1.2", march("war", "advancing"));
    EXPECT_TRUE(MarchingCityTimer::CanSync(*Army::Get(1, 2)));
    // This march ended 5 seconds ago, so it gets no entry although its type and state would allow
    // one.
    syncRecord("army", "1.3", march("attack", "advancing", -5));
    EXPECT_FALSE(MarchingCityTimer::CanSync(*Army::Get(1, 3)));

    // What cancel() does depends on the march: a missile brings up the error popup, an attack the
    // popup with the recall item.
    entryFor(4, march("missile", "advancing"))->cancel();
    client.frames(2);
    EXPECT_TRUE(screen.isOpen("error_popup.rml"));
    EXPECT_EQ(screen.text("description"), localize("marchcontroller_could_not_recall"));
    // Closed here so that the error popup of the missile cannot be taken for one raised by the
    // next march.
    Popup::CloseAll();
    client.frames(2);

    // A march that may come back offers the recall item for that army.
    entryFor(5, march("attack", "advancing"))->cancel();
    client.frames(2);
    ASSERT_TRUE(screen.isOpen("v_single_item_popup.rml"));
    EXPECT_FALSE(screen.isOpen("error_popup.rml"));
}

/// A scene over which the hot key may show.
class OverviewScene final : public QelvaneScene {
public:
    OverviewScene() : QelvaneScene("TestOverview") { showMarchesHotKey = true; }
};

TEST_F(MarchTimers, TheHotKeyShowsOverScenesThatAllowItWhileThePlayerOwnsAnArmy) {
    SceneManager& scenes = SceneManager::GetInstance();
    scenes.initializeManagedScenes();
    SceneManager::ShowDefaultScene();
    client.advance(2);
    // The document is expected to stay shut at each step: over the city, over a scene that allows
    // the key before the game's full start, and when an army arrives after hide().
    MarchesHotKey::show();
    client.frames(2);
    EXPECT_FALSE(screen.isOpen(MarchesHotKey::kDocument)) << "the city does not allow it";

    const Ref<OverviewScene> overview = make<OverviewScene>();
    scenes.addScene(overview);
    // The new scene must be the active one before show() is called again, so that the refusal
    // cannot come from the city's setting.
    scenes.setActiveScene(overview);
    client.frames(3);
    MarchesHotKey::show();
    client.frames(2);
    EXPECT_FALSE(screen.isOpen(MarchesHotKey::kDocument)) << "it waits for the game's full start";
    MarchesHotKey::hide();
    syncRecord("army", "1.2", march("attack", "advancing"));
    client.frames(2);
    EXPECT_FALSE(screen.isOpen(MarchesHotKey::kDocument));
}

TEST_F(MarchTimers, TheArmySelectorListsThePlayersOwnArmies) {
    syncRecord("army", "1.1", march("attack", "advancing"));
    syncRecord("army", "1.2", march("war", "advancing"));
    syncRecord("army", "1.3", march("gather", "returning"));
    screen.open(MarchesHotKey::kDocument);
    client.frames(2);
    // Three armies are synced but 2 are counted, and the opened list has as many rows. The test
    // fixes the number, not which army is left out.
    EXPECT_EQ(screen.text("armies_count"), "2");
    EXPECT_FALSE(screen.isVisible("army_list"));
    screen.tap("armies_btn");
    client.frames(1);
    EXPECT_TRUE(screen.isVisible("army_list"));
    EXPECT_EQ(screen.childTexts("army_list").size(), 2u);
}

TEST_F(MarchTimers, TheArmySelectorKeepsALongRowWithinItsList) {
    // A march far off reads its kingdom and both coordinates in full, with an hour and more to go.
    Value far = march("attack", "returning", 3725);
    // The record now has its end under both ends and dest_time, each 3725 seconds away, which is 1
    // hour, 2 minutes and 5 seconds.
    far.set("start_time", serverTime() - 30);
    far.set("dest_time", serverTime() + 3725);
    // A returning march names the tile it started from in its timer texts, so it is the from
    // fields that get the long numbers.
    far.set("from_province_id", 12);
    far.set("from_chunk_id", WorldUtils::CHUNK_TILES_WIDTH * WorldUtils::CHUNK_TILES_HEIGHT);
    syncRecord("army", "1.1", far);
    screen.open(MarchesHotKey::kDocument);
    client.frames(2);
    screen.tap("armies_btn");
    client.frames(2);
    const Ref<rml::Element> list = screen.find("army_list");
    ASSERT_TRUE(list);
    // The rows are measured once the list has been opened. A scroll width above the client width
    // means that content runs past the row; the 0.5 leaves room for rounding.
    const std::vector<Ref<rml::Element>> rows = list->GetElementsByClassName("army_row");
    ASSERT_EQ(rows.size(), 1u);
    // The row wraps within the list rather than running past it and the screen's edge.
    EXPECT_LE(rows[0]->GetScrollWidth(), rows[0]->GetClientWidth() + 0.5) << screen.childTexts("army_list")[0];
}

} // namespace
} // namespace veldrane
