#include "base/Sort.h"
#include "base/Strings.h"
#include "framework/data/GameFeatureProvince.h"
#include "framework/data/User.h"
#include "framework/engine/Localizator.h"
#include "framework/net/NetController.h"
#include "framework/ui/widgets/Popup.h"
#include "framework/ui/widgets/Toasts.h"
#include "game/app/loading/LoadingScreenManager.h"
#include "game/buildings/model/SyncedBuilding.h"
#include "game/city/City.h"
#include "game/city/Empire.h"
#include "game/city/buffs/Buff.h"
#include "game/cityscene/CityScene.h"
#include "game/cityscene/buildings/RenderGiftBuilding.h"
#include "game/crafting/EmpireCraftItem.h"
#include "game/events/GameEventSolo.h"
#include "game/events/GameEvents.h"
#include "game/events/GameEventsDetailsController.h"
#include "game/items/catalogue/FavorItem.h"
#include "game/items/catalogue/definition/ItemSheets.h"
#include "game/military/heroes/Hero.h"
#include "game/quests/gifts/GlobalGiftController.h"
#include "game/skills/BoundSkills.h"
#include "game/store/EmpireInAppSale.h"
#include "platform/app/ServerTime.h"
#include "platform/rml/Document.h"
#include "platform/rml/Element.h"
#include "support/CityTaps.h"
#include "support/Journey.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace veldrane {
namespace {

constexpr double kPatience = 60;
constexpr int kGiftShrineSlot = 34;
/// The builder's bundle, which brings 500 gems with its speed-ups, among the store's bundles.
constexpr std::int64_t kGemBundle = 9002;

double owned(std::string_view uid) {
    return FavorItem::GetByUID(uid)->getCount();
}

class SecondReadingCJourney : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(journey.reachGame()); }

    void press(std::string_view id) {
        journey.screen.tap(id);
        journey.client.advance(0.5);
    }
    void openMyItems(std::string_view tab) {
        for (const std::string_view id : {std::string_view("nav_items"), std::string_view("my_items_tab"), tab}) {
            ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isUncovered(id); }, kPatience)) << id;
            press(id);
        }
    }
    /// The items whose cells the list shows now, from the top of the list down.
    std::vector<std::string> itemsInView() const {
        const Ref<rml::Element> table = journey.screen.find("store_table");
        if (!table)
            return {};
        std::vector<std::pair<double, std::string>> cells;
        const std::string prefix = "use_btn_";
        std::vector<Ref<rml::Element>> pending{table};
        while (!pending.empty()) {
            const Ref<rml::Element> element = pending.back();
            pending.pop_back();
            for (const Ref<rml::Element>& child : element->Children())
                pending.push_back(child);
            if (element->GetId().starts_with(prefix) && element->IsElementReallyVisible())
                cells.emplace_back(element->GetAbsoluteTop(), element->GetId().substr(prefix.size()));
        }
        stableSort(cells, [](const auto& a, const auto& b) { return a.first < b.first; });
        std::vector<std::string> uids;
        for (const auto& [top, uid] : cells)
            uids.push_back(uid);
        return uids;
    }
    /// Taps the item's use button, scrolling the list to it as a player would.
    void tapUse(std::string_view uid) {
        const std::string button = "use_btn_" + std::string(uid);
        for (int drag = 0; drag < 20 && !journey.screen.find(button); ++drag) {
            journey.screen.drag("store_table", {0, drag < 5 ? 300.0f : -300.0f});
            journey.client.advance(0.5);
        }
        press(button);
    }

    Journey journey;
};

/// The sheet of display orders puts the truces at the head of the combat items and the hemlock at their foot, the
/// teleports between; without it the truce, the only item there with a priority, would come after all the rest.
TEST_F(SecondReadingCJourney, TheCombatItemsStandInTheOrderThatTheSheetGives) {
    openMyItems("combat_tab");
    ASSERT_TRUE(journey.client.runUntil([&] { return !itemsInView().empty(); }, kPatience));
    journey.client.advance(0.5);
    const std::vector<std::string> head = itemsInView();
    ASSERT_GE(head.size(), 3u);
    EXPECT_EQ(head.front(), "pi_truce_8h") << strings::join(head, ", ");
    // Every item in view stands no higher in the sheet's order than the one after it.
    const auto order = [](const std::string& uid) {
        const FavorItem* item = FavorItem::GetByUID(uid);
        const FIDisplayOrder* row = nullptr;
        for (const FIDisplayOrder* each : FIDisplayOrder::GetAll())
            if (item && each->text("category"_k) == item->category() && each->text("type"_k) == item->type())
                row = each;
        return row ? row->number("order"_k) : -1;
    };
    for (std::size_t at = 1; at < head.size(); ++at)
        EXPECT_LE(order(head[at - 1]), order(head[at])) << head[at - 1] << " before " << head[at];
    journey.screen.shoot("combat_items_by_the_sheet");

    for (int drag = 0; drag < 10; ++drag) {
        journey.screen.drag("store_table", {0, -600.0f});
        journey.client.advance(0.5);
    }
    const std::vector<std::string> foot = itemsInView();
    ASSERT_FALSE(foot.empty());
    EXPECT_EQ(foot.back(), "pi_hemlock") << strings::join(foot, ", ");
    const auto refill = std::ranges::find(foot, "pi_attack_refill");
    EXPECT_NE(refill, foot.end()) << strings::join(foot, ", ");
}

/// The ascended tome, used from the player's items, finds nothing to give back while the ascended tree has nothing
/// learned, and says so; once a point is spent there, it offers the tree's reset, and the kingdom gives the point
/// back for the tome.
TEST_F(SecondReadingCJourney, TheAscendedTomeResetsTheAscendedTreeAndSaysSoWhenItHasNothingToReset) {
    const std::int64_t user = User::current()->id();
    const int heroId = Hero::current()->id();
    journey.sandbox.setRecords(user, {{"EmpireInventory", {{"609", {{"item_id", 609}, {"item_count", 2}}}}}});
    ASSERT_TRUE(journey.client.runUntil([] { return owned("pi_reset_ascended_skills") == 2; }, kPatience));
    openMyItems("misc_tab");
    tapUse("pi_reset_ascended_skills");
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isOpen("ok_popup.rml"); }, kPatience))
        << strings::join(journey.screen.documents(), ", ");
    EXPECT_EQ(journey.screen.text("description"), localize("hero_skill_reset_cannot_reset_description"));
    journey.screen.shoot("ascended_tome_nothing_to_reset");
    press("ok");
    ASSERT_TRUE(journey.client.runUntil([&] { return !journey.screen.isOpen("ok_popup.rml"); }, kPatience));
    EXPECT_EQ(owned("pi_reset_ascended_skills"), 2) << "the tome is kept";

    // A point of the ascended tree, spent on Wrath.
    const std::string skillKey = std::to_string(heroId) + ".108";
    journey.sandbox.setRecords(
        user, {{"boundheroskill", {{skillKey, {{"hero_id", heroId}, {"skill_id", 108}, {"type", 2}, {"level", 1}}}}},
               {"hero", {{std::to_string(heroId), {{"used_skill_points_ascended", 1}}}}}});
    ASSERT_TRUE(journey.client.runUntil(
        [] { return Hero::current()->getSpentSkillPoints(BoundHeroSkill::kTypeAscended) == 1; }, kPatience));
    tapUse("pi_reset_ascended_skills");
    ASSERT_TRUE(
        journey.client.runUntil([&] { return journey.screen.isOpen("v_hero_skill_reset_skill_popup.rml"); }, kPatience))
        << strings::join(journey.screen.documents(), ", ");
    EXPECT_NE(journey.screen.text("reset_item").find("Ascended Tome of Forgetting"), std::string::npos)
        << journey.screen.text("reset_item");
    journey.screen.shoot("ascended_tome_reset");
    press("reset_button");
    const auto saved = [&] { return journey.sandbox.savedPlayer(user)["records"]; };
    ASSERT_TRUE(journey.client.runUntil(
        [&] { return saved()["boundheroskill"][Key(skillKey)]["level"].integer() == 0; }, kPatience))
        << "the kingdom takes the point back";
    const std::string heroKey = std::to_string(heroId);
    EXPECT_EQ(saved()["hero"][Key(heroKey)]["used_skill_points_ascended"].integer(), 0);
    EXPECT_TRUE(journey.client.runUntil([] { return owned("pi_reset_ascended_skills") == 1; }, kPatience))
        << "one tome is used";
    EXPECT_TRUE(journey.client.runUntil(
        [] { return Hero::current()->getSpentSkillPoints(BoundHeroSkill::kTypeAscended) == 0; }, kPatience));
}

/// An element of the sale's own document in the store's list.
Ref<rml::Element> inSale(Journey& journey, std::int64_t fpId, std::string_view id) {
    const Ref<rml::Element> cell = journey.screen.find("sale_" + std::to_string(fpId));
    if (!cell || !cell->IsElementReallyVisible())
        return nullptr;
    for (const Ref<rml::Element>& frame : cell->GetElementsByTagName("iframe"))
        if (const Ref<rml::Document> document = frame->GetContentDocument())
            if (Ref<rml::Element> found = document->GetElementById(id))
                return found;
    return nullptr;
}

/// A bundle that brings gems says how many at its head, in the store's large figures, and whom it was packed for.
TEST_F(SecondReadingCJourney, AGemBundleInTheStoreShowsItsGemsAsItsHeadline) {
    ASSERT_TRUE(journey.client.runUntil([] { return bool(EmpireInAppSale::Get(kGemBundle)); }, kPatience));
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isVisible("favor_bar"); }, kPatience));
    journey.screen.tap("favor_bar");
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isOpen("gold_store_page.rml"); }, kPatience));
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isUncovered("subtab_2"); }, kPatience))
        << "the offers' bundles";
    journey.screen.tap("subtab_2");
    // The list makes cells only for the sales near its view: the player scrolls down to the bundle.
    const auto seek = [&] {
        if (inSale(journey, kGemBundle, "header"))
            return true;
        if (const Ref<rml::Element> list = journey.screen.find("sales_table"); list && list->IsElementReallyVisible()) {
            const bool atFoot = list->GetScrollTop() + list->GetClientHeight() >= list->GetScrollHeight() - 1;
            journey.screen.drag("sales_table", {0, atFoot ? 3000.0f : -200.0f});
            journey.client.advance(0.3);
        }
        return false;
    };
    ASSERT_TRUE(journey.client.runUntil(seek, kPatience)) << strings::join(journey.screen.documents(), ", ");
    const Ref<rml::Element> header = inSale(journey, kGemBundle, "header");
    const auto figures = header->GetElementsByClassName("raster_number");
    ASSERT_EQ(figures.size(), 1u) << header->GetInnerRML().str();
    EXPECT_EQ(figures.front()->GetInnerText(), "500");
    EXPECT_TRUE(figures.front()->IsElementReallyVisible());
    // Under it, a line written for the player: the sale's text names the empire, which the store puts in as it
    // stands.
    const Ref<rml::Element> dedication = inSale(journey, kGemBundle, "sale_dedication");
    ASSERT_TRUE(dedication);
    ASSERT_FALSE(Empire::current()->getName().empty());
    EXPECT_EQ(dedication->GetInnerText(), "Packed for " + Empire::current()->getName());
    journey.client.frames(3);
    journey.screen.shoot("gem_bundle_headline");
}

Ref<RenderGiftBuilding> giftShrine() {
    const Ref<CityScene> scene = CityScene::GetInstance();
    return scene ? scene->getRenderSlotById(kGiftShrineSlot).as<RenderGiftBuilding>() : nullptr;
}

/// The kingdom's gift, left untaken at the shrine until its time is over: the shrine stops offering it and tells the
/// kingdom that the player saw it end.
TEST_F(SecondReadingCJourney, AKingdomGiftLeftAtTheShrineUntilItsEndIsNoLongerOfferedAndItsEndIsReported) {
    TestClient& client = journey.client;
    ASSERT_TRUE(client.runUntil([] { return bool(giftShrine()); }, kPatience));
    journey.sandbox.advanceClock(GlobalGiftController::kStartMaxDelay + 60);
    bool answered = false;
    NetController::GetInstance().netRequest({.controller = "gift",
                                             .action = "get_active_secret_gift",
                                             .callback = [&](const Value&) { answered = true; },
                                             ._noqueue = true});
    ASSERT_TRUE(client.runUntil([&] { return answered; }, kPatience));
    ASSERT_TRUE(client.runUntil(
        [] { return GlobalGiftController::getInstance().getStatus() != GlobalGiftController::Status::None; },
        kPatience))
        << "the kingdom's gift was announced";
    // Its time to be taken comes a little after the announcement, later for some players than for others.
    journey.sandbox.advanceClock(GlobalGiftController::kStartMaxDelay + 5);
    client.skip(GlobalGiftController::kStartMaxDelay + 5);
    ASSERT_TRUE(client.runUntil(
        [] { return GlobalGiftController::getInstance().getStatus() == GlobalGiftController::Status::Active; },
        kPatience));
    const GlobalGift gift = *GlobalGiftController::getInstance().getGift();
    CityScene::GetInstance()->warpCameraToSlot(kGiftShrineSlot);
    const std::int64_t user = User::current()->id();
    ASSERT_TRUE(client.runUntil(
        [&] {
            return journey.sandbox.savedPlayer(user)["notes"]["globalgift_displayed"].integer() == gift.globalgift_id;
        },
        kPatience))
        << "the shrine shows the gift";
    journey.screen.shoot("gift_shrine_offers_the_gift");
    const auto expiries = [&] {
        return std::ranges::count(journey.sandbox.requests(), "globalgift/expiration_noticed");
    };
    EXPECT_EQ(expiries(), 0);

    // The gift's hour goes by, in the kingdom and in the game alike.
    const double left = gift.ends - serverTime();
    ASSERT_GT(left, 0);
    journey.sandbox.advanceClock(left + 5);
    client.skip(left + 5);
    ASSERT_TRUE(client.runUntil([&] { return expiries() == 1; }, kPatience)) << "the shrine reports the gift's end";
    ASSERT_TRUE(client.settle());
    EXPECT_NE(GlobalGiftController::getInstance().getStatus(), GlobalGiftController::Status::Active);
    journey.screen.shoot("gift_shrine_after_the_gift");
    CityScene::GetInstance()->clickTarget(kGiftShrineSlot);
    client.advance(1);
    ASSERT_TRUE(client.settle());
    EXPECT_EQ(std::ranges::count(journey.sandbox.requests(), "globalgift/redeem"), 0) << "nothing is collected";
    EXPECT_EQ(expiries(), 1) << "once";
}

/// Where the realm sells the seal that lifts a rival's lock on the hero's name, the quill used under a lock offers the
/// seal, with the time that the lock has left; the offer closes by itself when the lock runs out.
TEST_F(SecondReadingCJourney, TheSealOfferedOverALockedHerosNameClosesWhenTheLockRunsOut) {
    const std::int64_t user = User::current()->id();
    const std::string lock = std::to_string(City::current()->id()) + ".11";
    constexpr double kLockSeconds = 20;
    journey.sandbox.setRecords(user,
                               {{"GameFeatureCohort", {{"Global", {{"UnlockHeroRenameFeature", serverTime() - 1}}}}},
                                {"EmpireInventory", {{"4151", {{"item_id", 4151}, {"item_count", 1}}}}},
                                {"citybuff",
                                 {{lock,
                                   {{"buff_id", 11},
                                    {"status", 1},
                                    {"start_time", serverTime()},
                                    {"end_time", serverTime() + kLockSeconds}}}}}});
    ASSERT_TRUE(journey.client.runUntil(
        [] {
            return GameFeatureProvince::isActive("UnlockHeroRenameFeature") && owned("pi_rename_hero") == 1 &&
                   Buff::GetBuffRemainingTime("buff_lock_hero_name") > 0;
        },
        kPatience));
    openMyItems("misc_tab");
    tapUse("pi_rename_hero");
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isOpen("v_single_item_popup.rml"); }, kPatience))
        << strings::join(journey.screen.documents(), ", ");
    EXPECT_EQ(journey.screen.text("title"), localize("hero_name_locked_title"));
    EXPECT_TRUE(journey.screen.isVisible("countdown"));
    EXPECT_NE(journey.screen.text("name").find(localize(FavorItem::GetByUID("pi_unlock_hero_rename")->getName())),
              std::string::npos)
        << journey.screen.text("name");
    journey.screen.shoot("hero_name_lock_seal_offer");
    EXPECT_FALSE(journey.screen.isOpen("changing_name.rml"));

    ASSERT_TRUE(journey.client.advanceUntil([&] { return !journey.screen.isOpen("v_single_item_popup.rml"); },
                                            kLockSeconds + 5))
        << "the offer closes as the lock runs out";
    EXPECT_EQ(owned("pi_rename_hero"), 1) << "the quill is kept";
}

/// When the details of a solo run cannot be had, its row tells the player so, the loading screen goes, and the next
/// tap opens the run's points page.
TEST_F(SecondReadingCJourney, ASoloRunWhoseDetailsFailSaysSoAndOpensAtTheNextTap) {
    const auto soloEvent = [] { return GameEventSolo::GetFirstRunningEvent(GameEvents::kIsSoloEvent); };
    ASSERT_TRUE(journey.client.runUntil([&] { return bool(soloEvent()); }, kPatience));
    const Ref<GameEventSolo> event = soloEvent();
    ASSERT_TRUE(journey.client.settle());
    Popup::CloseAll();
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isUncovered("gameevent_hud_btn"); }, kPatience));
    press("gameevent_hud_btn");
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isUncovered("tab_1"); }, kPatience));
    press("tab_1");
    const std::string row = "event_" + std::to_string(event->event_id());
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isUncovered(row); }, kPatience));

    journey.sandbox.fail({.match = "gameevents/get_solo_details", .count = 1});
    press(row);
    // The server's own error comes first; the page's word on it follows.
    bool generic = false;
    ASSERT_TRUE(journey.client.runUntil(
        [&] {
            if (!journey.screen.isOpen("error_popup.rml"))
                return false;
            if (journey.screen.text("description") == localize("gameevents_details_failed"))
                return true;
            generic = true;
            journey.screen.tap("ok");
            return false;
        },
        kPatience))
        << strings::join(journey.screen.documents(), ", ");
    EXPECT_TRUE(generic);
    EXPECT_TRUE(journey.client.runUntil(
        [] { return !LoadingScreenManager::GetDoc() || !LoadingScreenManager::GetDoc()->IsShown(); }, kPatience))
        << "the loading screen does not stay";
    EXPECT_FALSE(journey.screen.isOpen(GameEventsDetailsController::kPointsDocument));
    journey.screen.shoot("solo_details_failed");
    press("ok");
    ASSERT_TRUE(journey.client.runUntil([&] { return !journey.screen.isOpen("error_popup.rml"); }, kPatience));

    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isUncovered(row); }, kPatience));
    press(row);
    EXPECT_TRUE(journey.client.runUntil(
        [&] {
            return journey.screen.isOpen(GameEventsDetailsController::kPointsDocument) && journey.screen.find("tier_1");
        },
        kPatience))
        << strings::join(journey.screen.documents(), ", ");
}

/// The oracle's gear offer shows the helm that it forges, and for a storm sigil and stone the kingdom puts a helm of
/// the second quality in a free gear slot.
TEST_F(SecondReadingCJourney, TheOracleForgesAStormHelmForAStormSigil) {
    static constexpr int kOracleSlot = 3;
    static constexpr int kStormSigil = 3306;
    const std::int64_t user = User::current()->id();
    journey.sandbox.setRecords(
        user, {{"EmpireInventory", {{std::to_string(kStormSigil), {{"item_id", kStormSigil}, {"item_count", 1}}}}}});
    ASSERT_TRUE(journey.client.runUntil([] { return owned("pi_storm_sigil") == 1; }, kPatience));
    ASSERT_TRUE(journey.client.runUntil(
        [] {
            const Ref<SyncedBuilding> temple = City::current()->getBuildingAtSlot(kOracleSlot);
            return temple && temple->building_id() != 0;
        },
        kPatience));
    const auto helms = [] {
        return std::ranges::count_if(EmpireCraftItem::GetAll(), [](const Ref<EmpireCraftItem>& gear) {
            return gear->item_id() == 1 && gear->quality() == 2;
        });
    };
    const auto before = helms();
    CityScene::GetInstance()->moveBuildingIntoScreen(*City::current()->getBuildingAtSlot(kOracleSlot));
    journey.client.frame();
    tapSlot(journey.client, kOracleSlot);
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isVisible("convert_tab_oracle_gear"); }, kPatience))
        << strings::join(journey.screen.documents(), ", ");
    EXPECT_EQ(journey.screen.text("convert_tab_oracle_gear"), "Gear");
    press("convert_tab_oracle_gear");
    ASSERT_TRUE(
        journey.client.runUntil([&] { return journey.screen.isVisible("convert_btn_oracle_storm_helm"); }, kPatience));
    EXPECT_EQ(journey.screen.text("convert_name_oracle_storm_helm"), "Storm helm");
    EXPECT_EQ(journey.screen.text("convert_progress_oracle_storm_helm"), "3 of 3 met");
    ASSERT_FALSE(journey.screen.hasClass("convert_btn_oracle_storm_helm", "disabled"));
    journey.client.frames(3);
    journey.screen.shoot("oracle_gear_offer");

    press("convert_btn_oracle_storm_helm");
    ASSERT_TRUE(journey.client.runUntil([&] { return helms() == before + 1; }, kPatience))
        << "the kingdom forges the helm";
    EXPECT_TRUE(journey.client.runUntil([] { return owned("pi_storm_sigil") == 0; }, kPatience)) << "the sigil is used";
    bool saved = false;
    for (const auto& [slot, gear] : journey.sandbox.savedPlayer(user)["records"]["craftitem"].fields())
        saved = saved || (gear["item_id"].integer() == 1 && gear["quality"].integer() == 2);
    EXPECT_TRUE(saved);
    bool toasted = false;
    for (const Toast& toast : Toasts::getToasts())
        toasted = toasted || toast.unlocalized_title == "item_convert_success";
    EXPECT_TRUE(toasted);
    ASSERT_TRUE(journey.client.runUntil(
        [&] { return journey.screen.hasClass("convert_btn_oracle_storm_helm", "disabled"); }, kPatience))
        << "without another sigil the offer waits";
}

} // namespace
} // namespace veldrane
