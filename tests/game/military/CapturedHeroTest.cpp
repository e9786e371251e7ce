/*
 * Checks what the client makes of captured and dead heroes: the toasts for prison events, the
 * owner read from a prisoner's key, the benefit and streak sheets, and the graveyard page. Events
 * are pushed through the scripted server or handed straight to processRTE, and the results are
 * read back from the toast list. The graveyard tests open the page, wait for its request, answer
 * it with rows built by entry and page, and then count or inspect the visible cells. An answer
 * shows on the page only after another frame.
 */
#include "game/military/heroes/CapturedHero.h"
#include "framework/engine/Localizator.h"
#include "framework/ui/documents/DocumentController.h"
#include "framework/ui/widgets/Toasts.h"
#include "game/buildings/model/SyncedBuilding.h"
#include "game/buildings/screens/CityBuildingViewModel.h"
#include "game/city/City.h"
#include "game/military/heroes/captivity/CapturedHeroBenefitData.h"
#include "game/military/heroes/captivity/HeroAttackStreak.h"
#include "game/military/heroes/screens/DeadHeroesHelper.h"
#include "game/military/heroes/screens/GraveyardPage.h"
#include "platform/rml/Element.h"
#include "support/PlainPlayer.h"
#include "support/Records.h"
#include "support/Screen.h"
#include "support/ScriptedServer.h"
#include "support/TestClient.h"

#include <gtest/gtest.h>

namespace veldrane {
namespace {

class CapturedHeroes : public testing::Test {
protected:
    CapturedHeroes() {
        syncPlainPlayer();
        // Portrait 1 has different names for the two genders, so a wrong column would show.
        // Portrait 2 has the same name in both.
        defineSheet("HeroPortrait", R"([{"id": 1, "female_prefix": "sela", "male_prefix": "bram"},
                                        {"id": 2, "female_prefix": "arin", "male_prefix": "arin"}])");
    }

    static std::vector<Toast> toasts() { return Toasts::getToasts(); }

    /// One graveyard entry; `owner` names who owned or executed the hero.
    static Value entry(std::string name, std::string owner = "Lord Vane", Value extra = {}) {
        // The defaults describe an executed hero who died 7200 seconds ago, which a cell shows as
        // "Died 2h ago".
        Value row{{"portrait_id", 2},
                  {"gender", "f"},
                  {"name", std::move(name)},
                  {"level", 7},
                  {"owner_name", std::move(owner)},
                  {"death_record", 1},
                  {"seconds", 7200}};
        // Extra fields come last so that they replace defaults, as a death_record of 0 does in the
        // cell test.
        for (const auto& [key, value] : extra.fields())
            row.set(Key(key), value);
        return row;
    }
    // Builds count rows named "Hero 0", "Hero 1" and so on, starting at from. The paging tests
    // depend on the number of rows: 30 fill a page and 12 do not.
    static Value page(int count, int from = 0) {
        Value list = Value::list();
        for (int i = 0; i < count; ++i)
            list.push(entry("Hero " + std::to_string(from + i)));
        return list;
    }

    /// On the stronghold's data, as the sample content has no cemetery.
    Ref<GraveyardPage> openGraveyard() {
        // The building must be synced before the page opens, because the page's parameters are
        // read from slot 1.
        syncBuilding(1, "building_u_stronghold", 5);
        screen.open(GraveyardPage::kDocument,
                    CityBuildingViewModel::Get(City::current()->getBuildingAtSlot(1))->toValue());
        client.frame();
        return DocumentController::Of<GraveyardPage>(screen.document(GraveyardPage::kDocument));
    }
    // Runs a frame first, so that a request caused by the last tap or opening has gone out before
    // it is looked up.
    ScriptedRequest& request(std::string_view name) {
        client.frame();
        return client.server().next(name);
    }
    std::size_t cells() const { return screen.visibleWithClass("graveyard_cell").size(); }

    TestClient client{{.game = true}};
    Screen screen{client};
};

// Toasts pile up over the loop, so a case expects exactly one more than before and reads the last
// one. A released hero gets the rescue title and text when the payload names a rescuer.
TEST_F(CapturedHeroes, EachHeroEventToastsWithItsOwnTextsAndThePortrait) {
    struct Case {
        std::string_view event;
        Value payload;
        std::string_view title;
        std::string_view text;
    };
    const Case cases[] = {
        {CapturedHero::EVENT_HERO_CAPTURED,
         {{"name", "Bram"}, {"gender", "m"}, {"portrait_id", 0}},
         "toasts_capture_title",
         "Bram has been thrown into your prison."},
        {CapturedHero::EVENT_HERO_RELEASED,
         {{"name", "Bram"}},
         "toasts_capture_release_title",
         "Bram has left your prison."},
        {CapturedHero::EVENT_HERO_RELEASED,
         {{"name", "Bram"}, {"rescuer", "<b>Oda</b>"}},
         "toasts_capture_rescued_title",
         "Bram was freed from your prison by <b>Oda</b>."},
        {CapturedHero::EVENT_HERO_EXECUTED, {{"name", "Bram"}}, "toasts_dead_title", "Bram has been executed."},
        {CapturedHero::EVENT_HERO_SUICIDE,
         {{"name", "Bram"}},
         "toasts_suicide_title",
         "Bram took their own life in your prison."},
        // A hero that bears its kind's name is named in the player's language, a renamed one by its owner's text.
        {CapturedHero::EVENT_HERO_EXECUTED,
         {{"name", "hero_arin_name"}},
         "toasts_dead_title",
         "Arin has been executed."},
        {CapturedHero::EVENT_HERO_EXECUTED,
         {{"name", "mail_delete"}},
         "toasts_dead_title",
         "mail_delete has been executed."},
    };
    for (const Case& each : cases) {
        const std::size_t before = toasts().size();
        client.server().pushEvent(std::string(each.event), each.payload);
        client.frame();
        const std::vector<Toast> shown = toasts();
        ASSERT_EQ(shown.size(), before + 1) << each.title;
        EXPECT_EQ(shown.back().unlocalized_title, each.title);
        // The toast holds its content as data for localize, so the finished sentence is built here
        // for the comparison.
        EXPECT_EQ(localize(shown.back().content.toValue()), each.text);
    }
    // The first toast came from the first case, whose payload has portrait 0 and gender m.
    EXPECT_EQ(toasts().front().image_name, "hero_portrait_bram.png");
    // Portrait 0 stands for portrait 1, seen through the male column.
    EXPECT_EQ(CapturedHero::get_captured_hero_portrait("m", 0), "hero_portrait_bram.png");
    EXPECT_EQ(CapturedHero::get_captured_hero_portrait("f", 2), "hero_portrait_arin.png");
    // A portrait id that the sheet lacks gives no image name.
    EXPECT_FALSE(CapturedHero::get_captured_hero_portrait("f", 9));
}

TEST_F(CapturedHeroes, AnEventWithoutTextWarnsAndToastsNothing) {
    // The blank text has to be written before LoadLocale, which reads the texts again and so
    // empties the description of a known event.
    client.writeContent("text/en/zz_blank.json", R"({"toasts_suicide_description": ""})");
    Localizator::LoadLocale();
    // Starts from an empty list, so the last check speaks only of the two events below.
    Toasts::clearToastTable();
    client.expectLog("CapturedHero is missing toast info when responding to RTE (EVENT_HERO_SUICIDE)!");
    CapturedHero::processRTE(CapturedHero::EVENT_HERO_SUICIDE, {{"name", "Bram"}});
    client.expectLog("CapturedHero is missing toast info when responding to RTE (EVENT_HERO_BOUGHT)!");
    // This event name has no toast texts, and it ends in the same warning as a blank description.
    CapturedHero::processRTE("EVENT_HERO_BOUGHT", {{"name", "Bram"}});
    client.frame();
    EXPECT_TRUE(toasts().empty());
}

TEST_F(CapturedHeroes, APrisonerKnowsItsOwnerFromItsKey) {
    // The key holds the prisoner's id, then the owner's user, empire and hero ids. The payload
    // says hero 9 on purpose: the key's 4 must win, while the name, which the key lacks, is kept
    // from the payload.
    syncRecord("captured_hero", "1.2001.3.4", {{"army_id", 0}, {"owner", {{"name", "Lord Vane"}, {"hero_id", 9}}}});
    const Ref<CapturedHero> prisoner = CapturedHero::Get("1.2001.3.4");
    ASSERT_TRUE(prisoner);
    EXPECT_EQ(prisoner->id(), 1);
    EXPECT_EQ(prisoner->owner_hero().user_id, 2001);
    EXPECT_EQ(prisoner->owner_hero().empire_id, 3);
    EXPECT_EQ(prisoner->owner_hero().hero_id, 4);
    EXPECT_EQ(prisoner->field("owner"_k)["hero_id"_k], 4);
    EXPECT_EQ(prisoner->field("owner"_k)["name"_k], "Lord Vane");
    // The prisoner's id alone finds the same object as the full key.
    EXPECT_EQ(CapturedHero::heroes(1), prisoner);

    // This sync brings no owner, yet the ids from the key are still there afterwards. The
    // reference taken earlier sees the new army_id, so the object was updated in place.
    syncRecord("captured_hero", "1.2001.3.4", {{"army_id", 5}});
    EXPECT_EQ(prisoner->field("owner"_k)["user_id"_k], 2001);
    EXPECT_EQ(prisoner->army_id(), 5);
}

TEST_F(CapturedHeroes, BenefitsAndStreaksReadTheirSheets) {
    // The higher prison level stands first, so the minimum of 2 cannot come from taking the first
    // row.
    defineSheet("CapturedHeroBenefitData", R"([
        {"id": 1, "prison_level": 4, "levels": [{"start_hero_level": 1, "bonus": "a"}, {"start_hero_level": 10}]},
        {"id": 2, "prison_level": 2, "levels": [{"start_hero_level": 1, "bonus": "b"}]}])");
    defineSheet("HeroAttackStreak", R"([{"id": 1, "streak_value": 1.25}])");
    EXPECT_EQ(CapturedHeroBenefitData::GetMinLevelWithBenefits(), 2);
    // Entries are gathered from both rows by their start_hero_level, in row order: "a" and then
    // "b".
    const std::vector<Fields>* fromOne = CapturedHeroBenefitData::GetLevelDataByStartHeroLevel(1);
    ASSERT_TRUE(fromOne);
    ASSERT_EQ(fromOne->size(), 2u);
    EXPECT_EQ((*fromOne)[0].text("bonus"_k), "a");
    EXPECT_EQ((*fromOne)[1].text("bonus"_k), "b");
    // The start level must match exactly. Level 5 lies between 1 and 10, but no entry starts
    // there.
    EXPECT_FALSE(CapturedHeroBenefitData::GetLevelDataByStartHeroLevel(5));
    // The bonus is the part of streak_value above 1, so 1.25 gives 0.25. A level without a row
    // gives 0.
    EXPECT_DOUBLE_EQ(HeroAttackStreak::GetBonusForLevel(1), 0.25);
    EXPECT_EQ(HeroAttackStreak::GetBonusForLevel(2), 0);
}

TEST_F(CapturedHeroes, TheGraveyardPagesByThirtyUntilAPageComesBackEmpty) {
    const Ref<GraveyardPage> graveyard = openGraveyard();
    ASSERT_TRUE(graveyard);
    ScriptedRequest& first = request("city/get_hero_kills");
    EXPECT_EQ(first.params["paging_offset"].integer(), 0);
    EXPECT_EQ(first.params["public_name"].integer(), 0);
    // A full page of 30 leaves open whether more heroes follow, so the button stays visible.
    first.answer(page(30));
    client.frame();
    EXPECT_EQ(cells(), 30u);
    EXPECT_TRUE(screen.isVisible("more_heroes"));

    // A second tap while the page is on its way asks for nothing more.
    screen.tap("more_heroes");
    graveyard->helper().addMoreHeroes(DeadHeroesHelper::kKills);
    client.frame();
    // The two requests are the first page and the tap; the direct call made while the tap's
    // request was open added none.
    EXPECT_EQ(client.server().count("city/get_hero_kills"), 2);
    ScriptedRequest& second = client.server().last("city/get_hero_kills");
    EXPECT_EQ(second.params["paging_offset"].integer(), 30);
    // An empty answer ends the list. The 30 cells stay, the offset returns to 0, and the text for
    // an empty graveyard stays hidden because heroes are shown.
    second.answer(Value::list());
    client.frame();
    EXPECT_EQ(cells(), 30u);
    EXPECT_EQ(graveyard->helper().paging_offset(), 0);
    EXPECT_FALSE(screen.isVisible("graveyard_desc"));
    EXPECT_FALSE(screen.isVisible("more_heroes"));
    // Although the offset is 0 again, the finished list does not start over.
    graveyard->helper().addMoreHeroes(DeadHeroesHelper::kKills);
    client.frame();
    EXPECT_EQ(client.server().count("city/get_hero_kills"), 2);
}

TEST_F(CapturedHeroes, AShortListIsKeptAndShownAgainWithoutAsking) {
    const Ref<GraveyardPage> graveyard = openGraveyard();
    // 12 rows are fewer than a full page, so the list counts as complete after one answer.
    request("city/get_hero_kills").answer(page(12));
    client.frame();
    EXPECT_EQ(cells(), 12u);
    EXPECT_FALSE(screen.isVisible("more_heroes"));
    // Asks for more of the complete list. The count of 1 at the end covers this call as well as
    // the return to the tab.
    graveyard->helper().addMoreHeroes(DeadHeroesHelper::kKills);

    // Deaths are a list of their own with their own request, and an empty first answer brings up
    // the explaining text.
    screen.tap("deaths_tab");
    request("city/get_hero_deaths").answer(Value::list());
    client.frame();
    EXPECT_TRUE(screen.isVisible("graveyard_desc"));
    EXPECT_EQ(screen.text("graveyard_desc"), "No hero rests here yet.");

    screen.tap("kills_tab");
    client.frame();
    EXPECT_EQ(cells(), 12u);
    EXPECT_EQ(client.server().count("city/get_hero_kills"), 1);
}

TEST_F(CapturedHeroes, AGraveyardCellShowsTheOwnerAsTextAndAKingsHeroInGold) {
    openGraveyard();
    Value list = Value::list();
    // This owner is a king and also has an alliance rank. The king's icon and the gold tombstone
    // win, and the rank icon is hidden.
    list.push(entry("<b>Bram</b>", "<i>Oda</i>", {{"owner_is_king", 1}, {"alliance_rank", 3}}));
    // With a death_record of 0 the label reads "Owner" instead of "Executed by".
    list.push(entry("mail_delete", "Lord Vane", {{"alliance_rank", 3}, {"death_record", 0}}));
    request("city/get_hero_kills").answer(list);
    client.frame();
    const std::vector<Ref<rml::Element>> shown = screen.visibleWithClass("graveyard_cell");
    ASSERT_EQ(shown.size(), 2u);
    // The same ids occur in both cells, so an element is looked up inside its cell rather than in
    // the whole document.
    const auto inCell = [](const Ref<rml::Element>& cell, std::string_view id) {
        return cell->GetElementById(std::string(id));
    };
    // The tags come back as part of the text, so the name was shown literally and not parsed as
    // markup.
    EXPECT_EQ(inCell(shown[0], "hero_name")->GetInnerText(), "<b>Bram</b> (Level 7)");
    EXPECT_EQ(inCell(shown[1], "hero_name")->GetInnerText(), "mail_delete (Level 7)")
        << "a name that its owner gave is never taken for a text key";
    EXPECT_EQ(inCell(shown[0], "owner_name")->GetInnerText(), "<i>Oda</i>");
    EXPECT_EQ(inCell(shown[0], "owner_name_type")->GetInnerText(), "Executed by");
    EXPECT_EQ(inCell(shown[0], "tombstone_image")->GetAttribute("src"), "hero_dead_gold.png");
    EXPECT_FALSE(inCell(shown[0], "king_icon")->IsClassSet("hide"));
    EXPECT_TRUE(inCell(shown[0], "alliance_icon")->IsClassSet("hide"));
    EXPECT_EQ(inCell(shown[1], "tombstone_image")->GetAttribute("src"), "hero_dead.png");
    EXPECT_EQ(inCell(shown[1], "alliance_icon")->GetAttribute("src"), "alliance_crownrank3_icon.png");
    EXPECT_EQ(inCell(shown[1], "owner_name_type")->GetInnerText(), "Owner");
    EXPECT_EQ(inCell(shown[1], "when_killed")->GetInnerText(), "Died 2h ago");
}

} // namespace
} // namespace veldrane
