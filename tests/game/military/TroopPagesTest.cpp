/*
 * Exercises the barracks and hospital pages, and the limits and dialogs behind them. The fixture
 * builds both buildings and sets the bonuses from which the limits follow. A test opens a page by
 * building slot, taps or types, and answers the resulting request, often with the records a server
 * would send along. Time is then advanced to see timers end, troops return and toasts appear, and
 * some tests sync the server's own state afterwards to check that nothing is counted twice.
 */
#include "base/Json.h"
#include "framework/scene/navigation/DocumentStack.h"
#include "framework/ui/widgets/Toasts.h"
#include "game/buildings/BuildingFixture.h"
#include "game/buildings/screens/BuildingDocuments.h"
#include "game/buildings/screens/CityBuildingViewModel.h"
#include "game/city/timers/FakeCityTimer.h"
#include "game/military/troops/HospitalUtils.h"
#include "game/military/troops/SyncedCityUnit.h"
#include "game/military/troops/TroopCommons.h"
#include "game/military/troops/TroopOrders.h"
#include "game/military/troops/screens/BarracksPage.h"
#include "platform/gfx/Image.h"
#include "platform/gfx/Window.h"
#include "platform/rml/Element.h"

#include <algorithm>
#include <cmath>

namespace veldrane {
namespace {

constexpr const char* kHospital = "building_c_urban_hospital";
constexpr int kSwordsman = 1;

class TroopPages : public BuildingFixture {
protected:
    // Slot 11 gets a barracks of level 2, which is enough for the swordsman but not for the
    // ballista, and slot 12 a hospital of level 1. The queue of 40 and the maximum of 1000 troops
    // are what the training limits are worked out from.
    TroopPages() {
        SceneManager::GetInstance().initializeManagedScenes();
        syncBuilding(11, kBarracks, 2);
        syncBuilding(12, kHospital, 1);
        syncCityBonuses({{"troop_queue", 40}, {"max_troop_count", 1000}, {"troop_regen", 100}});
    }

    void settle() { client.advance(1); }
    // Opens the page of the building standing in the given slot, which therefore must be occupied.
    void show(int slot) {
        BuildingDocuments::TryShow(at(slot)->uid(), CityBuildingViewModel::Get(at(slot))->toValue());
        settle();
    }
    // Dispatches the change event itself so that the page's handler runs, then gives it a frame to
    // correct the field. An entry of 500 may read 30 afterwards.
    void enter(std::string_view id, std::string_view text) {
        screen.find(id)->SetValue(std::string(text));
        screen.find(id)->DispatchEvent("change");
        client.frame();
    }
    // Compares the untranslated title, so the count doesn't depend on the language.
    static std::size_t toastCount(std::string_view title) {
        std::size_t count = 0;
        for (const Toast& toast : Toasts::getToasts())
            count += toast.unlocalized_title == title;
        return count;
    }
    static double idle(int unitId) { return City::current()->countForUnit(unitId); }
};

// The client finishes the training on its own clock and the server's confirmation comes later. The
// troops and the toast must come from the first and not be repeated by the second.
TEST_F(TroopPages, TrainingShowsItsBarAndEndsWithOneToastAndTheTroops) {
    syncRecord("city_unit", "1.1", {{"unit_count", 5}});
    show(11);
    EXPECT_EQ(screen.text("chosen_name"), "Swordsman");
    EXPECT_EQ(screen.text("unit_count_1"), "5");
    EXPECT_FALSE(screen.isVisible("unit_status1_1")) << "the barracks it needs stands";
    // Unit 6 shows its requirement because the barracks has just level 2.
    EXPECT_TRUE(screen.isVisible("unit_status1_6")) << "it needs a higher barracks";
    enter("train_count", "12");
    EXPECT_EQ(screen.text("train_count"), "12");
    screen.tap("train_btn");

    ScriptedRequest& train = request("city/train_units");
    EXPECT_EQ(train.params["unit_id"].integer(), kSwordsman);
    EXPECT_EQ(train.params["train_count"].integer(), 12);
    EXPECT_EQ(train.params["location"].integer(), 0);
    EXPECT_EQ(train.params["building_slot_id"].integer(), 11);
    const double ends = serverTime() + 30;
    // The second argument holds records that arrive with the reply. The key 1.0.11 ends in the
    // location 0 and the building slot 11 named in the request.
    train.answer(
        {}, {{"training", {{"1.0.11", {{"unit_id", 1}, {"count", 12}, {"starts", serverTime()}, {"ends", ends}}}}}});
    settle();
    EXPECT_TRUE(screen.isVisible("train_unit_timer"));
    EXPECT_TRUE(screen.hasClass("train_btn", "disabled"));

    // One second past the end of the training. No server message has come, so the client itself
    // adds the 12 to the 5 standing troops.
    client.advance(31);
    EXPECT_EQ(idle(kSwordsman), 17);
    EXPECT_EQ(screen.text("unit_count_1"), "17");
    EXPECT_EQ(toastCount("toasts_training_complete_title"), 1u);
    EXPECT_FALSE(screen.isVisible("train_unit_timer"));

    // The server now reports the training as over and the count as 17. Adding the batch again
    // would give 29, and a second toast would show.
    syncRecords(
        R"({"training": {"1.0.11": {"starts": false, "ends": false}}, "city_unit": {"1.1": {"unit_count": 17}}})");
    settle();
    EXPECT_EQ(toastCount("toasts_training_complete_title"), 1u);
    EXPECT_EQ(idle(kSwordsman), 17);
}

/// The contrast ratio between the lightest and the darkest pixel of an area of the screen, in document pixels.
double contrastWithin(const gfx::Image& image, const RectF& area, double pixelsPerDocumentPixel) {
    // Relative luminance from 0 for black to 1 for white: each channel is made linear first, then
    // weighted, with green counting most.
    const auto luminance = [](const gfx::Rgba& colour) {
        const auto linear = [](std::uint8_t channel) {
            const double c = channel / 255.0;
            return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * linear(colour.r) + 0.7152 * linear(colour.g) + 0.0722 * linear(colour.b);
    };
    // Both start at the opposite end, so the first pixel sets them. If the area covers no pixel,
    // the result is 0.05 / 1.05, about 0.05, which fails a minimum contrast instead of passing it.
    double lightest = 0;
    double darkest = 1;
    const int left = static_cast<int>(area.left() * pixelsPerDocumentPixel);
    const int right = static_cast<int>((area.left() + area.size.w) * pixelsPerDocumentPixel);
    const int top = static_cast<int>(area.top() * pixelsPerDocumentPixel);
    const int bottom = static_cast<int>((area.top() + area.size.h) * pixelsPerDocumentPixel);
    // The bounds are clamped to the image, so an area reaching beyond its edge reads no pixel
    // outside it.
    for (int y = std::max(top, 0); y < std::min(bottom, image.height()); ++y) {
        for (int x = std::max(left, 0); x < std::min(right, image.width()); ++x) {
            const double shade = luminance(image.at(x, y));
            lightest = std::max(lightest, shade);
            darkest = std::min(darkest, shade);
        }
    }
    // The added 0.05 keeps the divisor above zero. White on black gives 1.05 / 0.05 = 21, and an
    // area of one colour gives 1.
    return (lightest + 0.05) / (darkest + 0.05);
}

// Captures the training bar at three points of its run and measures whether the countdown can
// still be read, with the fill short, half way and nearly complete.
TEST_F(TroopPages, TheTrainingBarsCountdownStandsOutOfTheFillAtEveryShare) {
    show(11);
    const double starts = serverTime();
    constexpr double kLength = 100;
    syncRecord("training", "1.0.11",
               {{"unit_id", kSwordsman}, {"count", 20}, {"starts", starts}, {"ends", starts + kLength}});
    settle();
    ASSERT_TRUE(screen.isVisible("train_unit_timer"));
    // Element bounds are in document pixels and the capture has its own scale; this ratio converts
    // the first into the second.
    const double scale = gfx::Window::kScreenshotScale / gfx::Window::GetInstance().getContentScale();
    for (const double share : {0.02, 0.5, 0.95}) {
        SCOPED_TRACE(share);
        // Advances to an absolute point, 2, 50 or 95 seconds after the start, by subtracting the
        // current time. Time already spent in earlier rounds or in settling is thereby accounted
        // for.
        client.advance(starts + share * kLength - serverTime());
        const gfx::Image image = gfx::Window::GetInstance().capture();
        // The countdown is there whichever text the label shows, and stands over the fill once it is past the middle.
        const RectF box = screen.find("time")->GetRenderedBounds();
        // Two pixels are cut off above and below next, so a box of 4 or less would leave nothing
        // to measure.
        ASSERT_GT(box.size.h, 4);
        // Only the line of text: the bar's own edges are not what the eye reads against.
        const RectF countdown(box.left(), box.top() + 2, box.size.w, box.size.h - 4);
        // 4.5 is the usual accessibility minimum for the contrast of normal text.
        EXPECT_GE(contrastWithin(image, countdown, scale), 4.5);
    }
}

// The ballista asks for level 3 and the barracks has level 2. Choosing the swordsman again must
// bring the training controls back in working order.
TEST_F(TroopPages, ALockedUnitShowsWhatItNeedsInPlaceOfTheTraining) {
    show(11);
    screen.tap("unit_ballista");
    EXPECT_EQ(screen.text("chosen_name"), "Ballista");
    EXPECT_TRUE(screen.isVisible("train_locked"));
    EXPECT_EQ(screen.text("train_locked_text"), "Needs Barracks level 3");
    EXPECT_FALSE(screen.isVisible("train_btn"));
    EXPECT_FALSE(screen.isVisible("instant_train_btn"));

    screen.tap("unit_swordsman");
    EXPECT_FALSE(screen.isVisible("train_locked"));
    EXPECT_TRUE(screen.isVisible("train_btn"));
    EXPECT_FALSE(screen.hasClass("train_btn", "disabled"));
}

TEST_F(TroopPages, TheTimerBarsIdleTrainingRowLeadsToTheBarracks) {
    // The row is found by its text key. If none matched, nothing would be clicked and the check
    // for the open page would fail.
    for (const FakeCityTimer::Definition& row : FakeCityTimer::FAKE_TIMER_DATA()) {
        if (row.timer_text == "fake_train_timer_first_priority_text")
            row.on_click();
    }
    settle();
    EXPECT_TRUE(screen.isOpen("build_barracks_upgrade.rml"));
    EXPECT_TRUE(screen.isVisible("train_btn"));
}

// The button is disabled while the request is pending. The refusal must enable it again and leave
// the five standing troops as they were.
TEST_F(TroopPages, ARefusedTrainingGivesTheButtonBackAndChangesNoCount) {
    syncRecord("city_unit", "1.1", {{"unit_count", 5}});
    show(11);
    screen.tap("train_btn");
    EXPECT_TRUE(screen.hasClass("train_btn", "disabled"));
    request("city/train_units").fail("trooptrain_error_capacity");
    settle();
    EXPECT_FALSE(screen.hasClass("train_btn", "disabled"));
    EXPECT_EQ(idle(kSwordsman), 5);
}

// A cancel goes out after the dialog is confirmed, whether it starts from the page or from the
// timer bar's entry.
TEST_F(TroopPages, CancellingATrainingAsksFirstAndNamesTheOrder) {
    syncRecord("training", "1.0.11",
               {{"unit_id", 1}, {"count", 12}, {"starts", serverTime()}, {"ends", serverTime() + 60}});
    show(11);
    screen.tap("cancel_training");
    settle();
    EXPECT_EQ(client.server().count("city/cancel_training"), 0);
    EXPECT_EQ(screen.text("title"), "Cancel training?");
    screen.tap("ok");
    ScriptedRequest& cancel = request("city/cancel_training");
    EXPECT_EQ(cancel.params["location"].integer(), 0);
    // The cancel names the slot as building_id, whereas the training request calls it
    // building_slot_id.
    EXPECT_EQ(cancel.params["building_id"].integer(), 11);
    cancel.fail("trooptrain_error_nothing_to_cancel");
    settle();
    // After the refusal the button still has its handler, so the player can try again.
    EXPECT_EQ(screen.find("cancel_training")->GetAttribute("onclick"), "onCancel()");

    // The timer bar's entry asks the same, without a page.
    TroopCommons::ShowCancel(SyncedTraining::Get("1.0.11"));
    settle();
    screen.tap("ok");
    ScriptedRequest& again = request("city/cancel_training");
    EXPECT_EQ(again.params["building_id"].integer(), 11);
    // False for both times ends the training early. No completion toast may follow, since no
    // troops were finished.
    again.answer({}, {{"training", {{"1.0.11", {{"count", 0}, {"starts", false}, {"ends", false}}}}}});
    settle();
    EXPECT_EQ(toastCount("toasts_training_complete_title"), 0u);
    EXPECT_FALSE(screen.isVisible("train_unit_timer"));
}

// Each step makes another limit the smallest: first the batch, then the room, then the purse.
TEST_F(TroopPages, TheTrainingLimitIsTheSmallestOfBatchRoomAndPurse) {
    const Unit& swordsman = *Unit::Get(kSwordsman);
    // The city is empty, so the room is 1000 and the batch of 40 decides.
    EXPECT_EQ(BarracksPage::MaxTrainCount(swordsman), 40);
    // Another unit's 980 troops use up the shared room: 1000 - 980 = 20, which is below the batch.
    syncRecord("city_unit", "1.2", {{"unit_count", 980}});
    EXPECT_EQ(BarracksPage::MaxTrainCount(swordsman), 20);
    // The purse counts once this bonus and the feature are on. The 100 food then pays for two
    // swordsmen, fewer than the room of 20 allows.
    syncCityBonuses({{"troop_queue", 40}, {"max_troop_count", 1000}, {"limit_training_max_to_affordable", 1}});
    setFeature("TroopImprovementFeature");
    syncResource("cur_food", 100);
    EXPECT_EQ(BarracksPage::MaxTrainCount(swordsman), 2);
}

// Checks the healing limits by themselves, then takes one healing through the page, including a
// cancel that has no effect.
TEST_F(TroopPages, TheHospitalHealsWhatItsBedsAndPurseAllow) {
    syncRecords(R"({"city_unit": {"1.1": {"unit_count": 10, "injured_count": 30},
                                  "1.2": {"injured_count": 80, "in_heal_count": 0}}})");
    EXPECT_EQ(HospitalUtils::GetHospitalCapacity(), 100);
    // 30 + 80 = 110 wounded on 100 beds. The vacancy goes down to -10 and is not held at zero.
    EXPECT_EQ(HospitalUtils::GetHospitalVacancies().at("troop"), -10);
    EXPECT_EQ(TroopCommons::GetHealCap(kSwordsman), 30);
    // 50 food heals five, so one swordsman takes 10. With 80 already set aside, more than the
    // purse holds, the limit is 0 and not negative.
    EXPECT_EQ(TroopCommons::GetHealCap(kSwordsman, CountMap{{"food", 50}}), 5);
    EXPECT_EQ(TroopCommons::GetHealCap(kSwordsman, CountMap{{"food", 50}}, {{"food", 80}}), 0);

    show(12);
    EXPECT_EQ(screen.text("hospital_capacity_text"), "Beds taken: 110 / 100");
    enter("heal_count_1", "500");
    // The entry of 500 is cut down to the 30 wounded there are.
    EXPECT_EQ(screen.text("heal_count_1"), "30");
    screen.tap("heal_btn");
    ScriptedRequest& heal = request("city/heal_units");
    EXPECT_EQ(heal.params["heal_location"].integer(), 2);
    // The counts travel as JSON text keyed by unit id, so they are decoded before the check.
    EXPECT_EQ(json::decode(heal.params["heal_counts_json"].text()).value_or(Value())["1"].text(), "30");
    const double healed = serverTime() + 60;
    // The records move the 30 from injured to in healing and start a timer of 60 seconds.
    heal.answer({}, {{"healing", {{"1", {{"location", 2}, {"count", 30}, {"starts", serverTime()}, {"ends", healed}}}}},
                     {"city_unit", {{"1.1", {{"injured_count", 0}, {"in_heal_count", 30}}}}}});
    settle();
    EXPECT_TRUE(screen.isVisible("heal_troop_timer"));

    screen.tap("cancel_healing");
    settle();
    screen.tap("ok");
    ScriptedRequest& cancel = request("city/cancel_healing");
    EXPECT_TRUE(cancel.params.empty());
    // An empty answer brings no records, so the healing remains as it was and keeps running.
    cancel.answer();
    settle();

    // The server kept it going; at its end the troops stand and the toast shows.
    client.advance(healed - serverTime() + 0.5);
    // The 10 standing and the 30 healed make 40.
    EXPECT_EQ(idle(kSwordsman), 40);
    EXPECT_EQ(toastCount("toasts_hospital_complete_title"), 1u);
}

// Troops in healing still take up beds, so 36 are counted although the injured count is 0. The
// page must then tell this apart from nobody being wounded.
TEST_F(TroopPages, TheHospitalSaysItsWoundedAreInHealingWhileTheyFillItsBeds) {
    syncRecords(R"({"city_unit": {"1.1": {"unit_count": 10, "injured_count": 0, "in_heal_count": 36}}})");
    syncRecord("healing", "1", {{"location", 2}, {"count", 36}, {"starts", serverTime()}, {"ends", serverTime() + 60}});
    show(12);
    screen.shoot("hospital_healing");
    EXPECT_TRUE(screen.isVisible("heal_troop_timer"));
    EXPECT_EQ(screen.text("hospital_capacity_text"), "Beds taken: 36 / 100");
    EXPECT_EQ(screen.text("no_injured"), "Every wounded troop is being healed.");

    // Once they stand again the beds are free and nobody is wounded.
    syncRecord("city_unit", "1.1", {{"unit_count", 46}, {"in_heal_count", 0}});
    // Syncing false in place of a record ends the healing. The 36 have joined the 10 standing,
    // which makes the 46 synced just before.
    syncRecord("healing", "1", false);
    settle();
    EXPECT_EQ(screen.text("hospital_capacity_text"), "Beds taken: 0 / 100");
    EXPECT_EQ(screen.text("no_injured"), "No troops are wounded.");
}

} // namespace
} // namespace veldrane
