/*
 * Plays the game client through its own pages and popups against a sandbox kingdom, and checks
 * what training, healing, salvaging and upgrading do to the city's troop counts. Each test starts
 * its own journey, reaches the game, puts up the buildings it needs, and then taps, waits and
 * compares the client's city with the expected numbers. Two clocks matter: the kingdom's, moved
 * through the sandbox, and the client's, moved through the test client, and moving one without the
 * other shows which side brought a result. The small helpers read the current city anew at each
 * call, so they can be polled while answers arrive. Within a test the steps build on one another,
 * since later counts start from what earlier orders left behind.
 */
#include "base/Strings.h"
#include "framework/core/format/NumberFormatter.h"
#include "framework/data/User.h"
#include "framework/engine/Localizator.h"
#include "framework/net/NetController.h"
#include "framework/scene/SceneManager.h"
#include "framework/scene/navigation/DocumentStack.h"
#include "framework/ui/widgets/CommonPopups.h"
#include "framework/ui/widgets/Popup.h"
#include "framework/ui/widgets/Toasts.h"
#include "game/buildings/actions/BuildingActions.h"
#include "game/buildings/model/SyncedBuilding.h"
#include "game/buildings/screens/BuildingDocuments.h"
#include "game/city/City.h"
#include "game/city/timers/CityTimerManager.h"
#include "game/city/timers/TroopCityTimers.h"
#include "game/cityscene/CityScene.h"
#include "game/items/catalogue/FavorItem.h"
#include "game/military/troops/MercBarracksTrainingCityTimer.h"
#include "game/military/troops/SyncedCityUnit.h"
#include "game/military/troops/TroopOrders.h"
#include "game/military/troops/Unit.h"
#include "platform/app/ServerTime.h"
#include "platform/rml/Element.h"
#include "support/CityTaps.h"
#include "support/Journey.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>

namespace veldrane {
namespace {

constexpr int kSwordsman = 1;
// Traps go through the same counters as troops: the injured count of this id is the number of
// damaged spike pits that the wall can mend.
constexpr int kSpikePit = 7;
// Passed to getHealInProgress to ask for the wall's salvage; the same call without a location is
// how the tests ask for the hospital's healing.
constexpr int kWallLocation = Unit::LocationId::WALL;

// Looks the slot up at each call, so a wait sees a building as soon as it lands there. The slot
// may still be empty, which is why the waits test the reference before they ask it anything.
Ref<SyncedBuilding> at(int slot) {
    return City::current()->getBuildingAtSlot(slot);
}

// Wounded troops are not part of this number: the long test starts with 60 here and 24 under
// countForInjuredUnit. Waits compare it for exact equality, so a troop counted twice makes them
// fail as surely as a missing one.
double idle(int unitId) {
    return City::current()->countForUnit(unitId);
}

// Each matching title adds one, as the comparison yields 0 or 1. The list holds what shows at the
// moment, so the tests expect an exact count right when troops arrive and only an upper bound once
// more time has gone by.
std::size_t trainingToasts() {
    std::size_t count = 0;
    for (const Toast& toast : Toasts::getToasts())
        count += toast.unlocalized_title == "toasts_training_complete_title";
    return count;
}

/// The cancel of the one running order that the city's timer bar lists; empty unless exactly one shows.
Ref<rml::Element> barCancel(Screen& screen) {
    // Each row is searched for its own cancel button, and rows whose button is absent or hidden
    // are passed over.
    std::vector<Ref<rml::Element>> shown;
    for (const Ref<rml::Element>& row : screen.visibleWithClass("timer"))
        if (const Ref<rml::Element> cancel = row->GetElementById("timer_cancel"); cancel && cancel->IsVisible())
            shown.push_back(cancel);
    // Two running orders give null just as none does, so a caller that polls this never taps the
    // cancel of the wrong order. With one training and one healing listed, for instance, the wait
    // goes on until one of them has left the bar.
    return shown.size() == 1 ? shown.front() : nullptr;
}

/// Closes the refusal's error popup, as the player does.
void closeError(TestClient& client, Screen& screen) {
    // A failed ASSERT leaves only this helper and not the test that called it, so callers wrap the
    // call in ASSERT_NO_FATAL_FAILURE to stop there too. The same holds for cancelFromBar.
    ASSERT_TRUE(client.runUntil([&] { return screen.isOpen("error_popup.rml"); })) << "the refusal";
    // One tap may not be enough to close the popup, so up to three are made, with two frames after
    // each for the popup to go. The bound keeps a popup that stays open from holding the test for
    // ever.
    for (int shown = 0; shown < 3 && screen.isOpen("error_popup.rml"); ++shown) {
        // The document and its buttons are fetched again in each round, because the previous tap
        // may have changed or closed them.
        const Ref<rml::Element> buttons = screen.document("error_popup.rml")->GetElementById("buttons");
        ASSERT_TRUE(buttons && buttons->GetNumChildren() > 0);
        screen.tap(buttons->GetChild(0));
        client.frames(2);
    }
    ASSERT_TRUE(client.settle());
}

/// Closes every page, then calls the running order off from its row of the timer bar once the player confirms.
void cancelFromBar(TestClient& client, Screen& screen, std::string_view message) {
    // The timer bar is used with no page open, so callers that want to go on with a building's
    // page afterwards have to open it again.
    Popup::CloseAll();
    closeAllNavDocuments();
    // The row may come a little after the order itself, so the button is polled for and then
    // looked up once more for the tap. On failure the text of the bar is printed.
    ASSERT_TRUE(client.runUntil([&] { return bool(barCancel(screen)); })) << screen.text("timers");
    screen.tap(barCancel(screen));
    ASSERT_TRUE(client.runUntil([&] { return screen.isOpen("build_popup_no_image.rml"); }));
    EXPECT_EQ(screen.text("message"), message);
    // The helper ends with the confirming tap and does not wait for the answer, since that
    // differs: after a refusal the caller goes on with closeError, after a success it waits for
    // the order to vanish.
    screen.tap("ok");
}

// Gives the first training in progress, or null when there is none. The tests keep to one training
// at a time, so the first is the one they mean; they dereference it only after a wait has shown
// that it is there.
Ref<SyncedTraining> running() {
    const std::vector<Ref<SyncedTraining>> orders = City::current()->getTrainInProgress();
    return orders.empty() ? nullptr : orders.front();
}

/// The city's only barracks, with every soldier sent away, still cannot be pulled down while it trains new ones.
TEST(TroopJourney, TheLastBarracksCannotBeDemolishedWhileItTrainsEvenWithNoTroopsAtHome) {
    // Nothing below works before reachGame has succeeded, as User::current() and City::current()
    // are used from here on without a check.
    Journey journey;
    ASSERT_TRUE(journey.reachGame());
    TestClient& client = journey.client;
    Screen& screen = journey.screen;
    ASSERT_TRUE(client.runUntil([] { return idle(kSwordsman) > 0; }));
    BuildingUtils::BuildNow(BuildingUtils::GetCityBuildingContext({.uid = "building_c_urban_barracks", .slot_id = 11},
                                                                  BuildingUtils::kBuild),
                            {{"cur_favor", 1}});
    // The order of the three checks matters: the slot is tested for being filled before the
    // building in it is asked whether it is valid and whether its instant building is over.
    ASSERT_TRUE(client.runUntil([] { return at(11) && at(11)->isValid() && !at(11)->inInstantAction(); }));
    // The queue bonus comes to the client apart from the building, and the training page depends
    // on it, so it is waited for separately.
    ASSERT_TRUE(client.runUntil([] { return City::current()->getHeroBonus("troop_queue") > 0; }));

    // Collects one entry for each unit record kept in the barracks, under the record's own key,
    // with a count of zero. Sent to the sandbox together, they empty the barracks without a march.
    Value away = Value::map();
    for (const Ref<SyncedCityUnit>& troops : City::current()->allUnits(Unit::Location::BARRACK))
        away.set(Key(troops->key()), {{"unit_count", 0}});
    // With no records to change, the wait for a count of zero would pass without having sent
    // anyone away, and the test would show nothing.
    ASSERT_FALSE(away.empty());
    journey.sandbox.setRecords(User::current()->id(), {{"city_unit", away}});
    // The demolition check has to see the emptied barracks, so the test goes on only when the
    // client itself counts no troops there.
    ASSERT_TRUE(client.runUntil([] { return City::current()->countForAllUnit(Unit::Location::BARRACK) == 0; }));

    BuildingDocuments::TryShow("building_c_urban_barracks");
    ASSERT_TRUE(client.runUntil([&] { return screen.isVisible("train_btn"); }));
    // The predicate acts as well as checks: as long as no training runs it enters the count and
    // taps again, so a tap that had no effect is made up for in a later round.
    ASSERT_TRUE(client.runUntil([&] {
        if (running())
            return true;
        // No tap is made while an answer is awaited; otherwise a slow answer to the first order
        // would be met by a second order.
        if (NetController::GetInstance().pendingCount() == 0 && screen.isVisible("train_btn")) {
            screen.find("train_count")->SetValue("5");
            // The change event is sent by hand after the value is set, and a frame runs before the
            // tap, so that the page has taken the five when the button reads it.
            screen.find("train_count")->DispatchEvent("change");
            client.frame();
            screen.tap("train_btn");
            client.advance(1);
        }
        return false;
    }));
    ASSERT_TRUE(client.settle());
    ASSERT_TRUE(screen.isVisible("demolish_btn"));
    screen.tap("demolish_btn");
    ASSERT_TRUE(client.runUntil([&] { return screen.isVisible("button_0"); }));
    // The message speaks of holding or training troops. As the barracks was emptied above, only
    // the five in training can be the reason here.
    EXPECT_EQ(screen.text("description"), "Your last barracks cannot be demolished while it holds or trains troops.");
    screen.tap("button_0");
    EXPECT_FALSE(screen.isOpen("build_demolish_popup.rml"));
    // Level 1 in the slot shows that the building still stands after the player has closed the
    // message.
    EXPECT_EQ(at(11)->getLevel(), 1);
}

// One long journey whose stages depend on their order. Idle swordsmen go from 60 to 65 by training
// five, stay there after a cancelled four, reach 68 with an instant three, stay there after a
// cancelled two, and reach 70 with the last two. Healing four more then makes 74. A stage put in,
// taken out or moved shifts the figures of those after it.
TEST(TroopJourney, TroopsTrainAndCancelAgainstTheSandbox) {
    Journey journey;
    ASSERT_TRUE(journey.reachGame());
    TestClient& client = journey.client;
    Screen& screen = journey.screen;
    ASSERT_TRUE(client.runUntil([] { return idle(kSwordsman) > 0; }));
    EXPECT_EQ(idle(kSwordsman), 60);
    // The healing stages choose ten, six and four of these, and the first two are cancelled, so 24
    // leaves enough for each choice.
    EXPECT_EQ(City::current()->countForInjuredUnit(kSwordsman), 24);

    BuildingUtils::BuildNow(BuildingUtils::GetCityBuildingContext({.uid = "building_c_urban_barracks", .slot_id = 11},
                                                                  BuildingUtils::kBuild),
                            {{"cur_favor", 1}});
    ASSERT_TRUE(client.runUntil([] { return at(11) && at(11)->isValid() && !at(11)->inInstantAction(); }));
    // The barracks brings the room and the batch size of training.
    ASSERT_TRUE(client.runUntil([] { return City::current()->getHeroBonus("troop_queue") > 0; }));

    BuildingDocuments::TryShow("building_c_urban_barracks");
    ASSERT_TRUE(client.runUntil([&] { return screen.isVisible("train_btn"); }));
    // The city's only barracks, which holds its troops, cannot be pulled down: Demolish says why.
    ASSERT_TRUE(screen.isVisible("demolish_btn"));
    screen.tap("demolish_btn");
    ASSERT_TRUE(client.runUntil([&] { return screen.isVisible("button_0"); }));
    EXPECT_EQ(screen.text("description"), "Your last barracks cannot be demolished while it holds or trains troops.");
    screen.tap("button_0");
    EXPECT_EQ(at(11)->getLevel(), 1);
    // Sets the count as a player would and lets one frame pass, so that a tap on the button
    // afterwards orders this count. It needs the training page to be open.
    const auto enter = [&](std::string_view count) {
        screen.find("train_count")->SetValue(std::string(count));
        screen.find("train_count")->DispatchEvent("change");
        client.frame();
    };
    // A tap that a loaded machine let fall while the page still settled leaves nothing asked: the player enters the
    // count and taps again once no answer is awaited.
    const auto order = [&](std::string_view count) {
        // Set ten seconds back so that the first tap is not held up by the five-second gap between
        // taps. The gap is measured in real time, which moving the client's or the kingdom's clock
        // does not alter.
        auto lastTap = std::chrono::steady_clock::now() - std::chrono::seconds(10);
        return client.runUntil([&] {
            // Any running training counts as success, so this may be called only when no earlier
            // one is left; otherwise it would return at once without ordering anything.
            if (running())
                return true;
            if (NetController::GetInstance().pendingCount() == 0 &&
                std::chrono::steady_clock::now() - lastTap > std::chrono::seconds(5) && screen.isVisible("train_btn")) {
                enter(count);
                screen.tap("train_btn");
                lastTap = std::chrono::steady_clock::now();
            }
            return false;
        });
    };
    // A training that the kingdom refuses starts nothing and gives the button back.
    ASSERT_TRUE(client.runUntil([&] { return screen.isVisible("train_btn"); }));
    ASSERT_TRUE(client.settle());
    // Only one matching request is refused, which is why the same five can be ordered successfully
    // right afterwards. The client is settled first, so that the refusal is armed with nothing
    // else under way.
    journey.sandbox.fail({.match = "city/train_units", .count = 1});
    auto lastTap = std::chrono::steady_clock::now() - std::chrono::seconds(10);
    // The loop is like the one in the order helper but waits for the error popup, because a
    // refused training never shows up in running() and that helper would wait in vain.
    ASSERT_TRUE(client.runUntil([&] {
        if (screen.isOpen("error_popup.rml"))
            return true;
        if (NetController::GetInstance().pendingCount() == 0 &&
            std::chrono::steady_clock::now() - lastTap > std::chrono::seconds(5) && screen.isVisible("train_btn")) {
            enter("5");
            screen.tap("train_btn");
            lastTap = std::chrono::steady_clock::now();
        }
        return false;
    }));
    ASSERT_NO_FATAL_FAILURE(closeError(client, screen));
    EXPECT_FALSE(running());
    EXPECT_EQ(idle(kSwordsman), 60);
    ASSERT_TRUE(order("5"));
    ASSERT_TRUE(client.settle());
    EXPECT_TRUE(screen.isVisible("train_unit_timer"));
    EXPECT_EQ(running()->count(), 5);

    // The kingdom's clock moves by the order's whole length and one more, which passes its end
    // whatever part of the time has already gone.
    journey.sandbox.advanceClock(*running()->ends() - *running()->starts() + 1);
    // 60 at home and five trained make 65.
    ASSERT_TRUE(client.runUntil([] { return idle(kSwordsman) == 65; }));
    EXPECT_EQ(trainingToasts(), 1u);
    ASSERT_TRUE(client.settle());
    EXPECT_EQ(idle(kSwordsman), 65);
    // After settling, the toast may have left the list, so none is accepted; two would mean that
    // the same training had been announced twice.
    EXPECT_LE(trainingToasts(), 1u);
    EXPECT_FALSE(running());

    // A second order, cancelled: the troops never come.
    ASSERT_TRUE(order("4"));
    ASSERT_TRUE(client.settle());
    screen.tap("cancel_training");
    ASSERT_TRUE(client.runUntil([&] { return screen.isVisible("ok"); }));
    screen.tap("ok");
    ASSERT_TRUE(client.runUntil([] { return !running(); }));
    ASSERT_TRUE(client.settle());
    // The clock moves on after the cancel so that troops still on their way would have a chance to
    // appear; the count has to stay at 65.
    journey.sandbox.advanceClock(600);
    ASSERT_TRUE(client.settle());
    EXPECT_EQ(idle(kSwordsman), 65);

    // The slider chooses three, and gold trains them at once.
    screen.find("train_slider")->SetValue("3");
    screen.find("train_slider")->DispatchEvent("change");
    client.frame();
    // Only the slider was moved, so the three in this field shows that the two controls are tied
    // together.
    EXPECT_EQ(screen.find("train_count")->GetValue(), "3");
    ASSERT_TRUE(client.runUntil([&] { return screen.isVisible("instant_train_btn"); }));
    screen.find("instant_train_btn")->ScrollIntoView();
    screen.shoot("troop_instant_train");
    // The balance is taken before the tap and later only compared as smaller, so the check does
    // not depend on the price.
    const double gold = User::current()->favor();
    screen.tap("instant_train_btn");
    // 65 and the three bought make 68, without either clock being moved.
    ASSERT_TRUE(client.runUntil([] { return idle(kSwordsman) == 68; }));
    // The new balance may arrive later than the troops, so it is waited for and not read at once.
    EXPECT_TRUE(client.runUntil([&] { return User::current()->favor() < gold; })) << "the gold is paid";
    EXPECT_FALSE(running()) << "nothing waits";

    // An order is called off from its row of the city's timer bar as well, with no page open; a cancel that the
    // kingdom refuses leaves the order running.
    ASSERT_TRUE(order("2"));
    ASSERT_TRUE(client.settle());
    // Meets the first of the two cancels below; the second finds no refusal left and goes through.
    journey.sandbox.fail({.match = "city/cancel_training", .count = 1});
    ASSERT_NO_FATAL_FAILURE(cancelFromBar(
        client, screen, "The troops in training will not join, and only part of the resources comes back."));
    ASSERT_NO_FATAL_FAILURE(closeError(client, screen));
    EXPECT_TRUE(running()) << "the refused cancel keeps the order";
    ASSERT_NO_FATAL_FAILURE(cancelFromBar(
        client, screen, "The troops in training will not join, and only part of the resources comes back."));
    // The helper has only tapped the confirmation, so the end of the order is waited for here
    // before the clock is moved.
    ASSERT_TRUE(client.runUntil([] { return !running(); }));
    ASSERT_TRUE(client.settle());
    journey.sandbox.advanceClock(600);
    ASSERT_TRUE(client.settle());
    EXPECT_EQ(idle(kSwordsman), 68) << "the cancelled two never come";

    // An order left to run out on the client's clock: the two stand in the city at the end the client foresaw, before
    // the kingdom's word, and the word neither takes them away nor counts them twice.
    BuildingDocuments::TryShow("building_c_urban_barracks");
    // Cancelling from the bar closed the pages, so the barracks has to be open again before the
    // order helper can find its button.
    ASSERT_TRUE(client.runUntil([&] { return screen.isVisible("train_btn"); }));
    ASSERT_TRUE(order("2"));
    ASSERT_TRUE(client.settle());
    // Both times are copied while the order runs, as running() gives null once it is over and the
    // kingdom's clock still has to be moved by its length afterwards.
    const double trainingEnds = *running()->ends();
    const double trainingTakes = trainingEnds - *running()->starts();
    // Toasts of the earlier trainings may still be listed, so this stage checks for one more than
    // before and not for a fixed number.
    const std::size_t toastsBefore = trainingToasts();
    // Moves only the client to one second past the end. With an end at 1030 and a server time of
    // 1010, it skips 21 seconds. The kingdom's clock stays behind, so what arrives next is the
    // client's own reckoning.
    client.skip(trainingEnds - serverTime() + 1);
    ASSERT_TRUE(client.advanceUntil([] { return idle(kSwordsman) == 70; }, 1)) << "foreseen";
    EXPECT_EQ(trainingToasts(), toastsBefore + 1);
    // Now the kingdom passes the end as well and sends its own result. The count must stay at 70:
    // 68 would mean that the two were taken away, 72 that they were added twice.
    journey.sandbox.advanceClock(trainingTakes + 1);
    ASSERT_TRUE(client.settle());
    EXPECT_EQ(idle(kSwordsman), 70);
    EXPECT_LE(trainingToasts(), toastsBefore + 1);
    EXPECT_FALSE(running());

    // The info button at the foot of the barracks' page tells about the barracks itself, level by level.
    BuildingDocuments::TryShow("building_c_urban_barracks");
    ASSERT_TRUE(client.runUntil([&] { return !screen.visibleWithClass("more_info_btn").empty(); }));
    // Several elements may carry this class, so the first visible one is used; the tap goes to its
    // first child, which must exist.
    const Ref<rml::Element> info = screen.visibleWithClass("more_info_btn").front()->GetFirstChild();
    ASSERT_TRUE(info);
    screen.tap(info);
    ASSERT_TRUE(client.runUntil([&] { return screen.isOpen("build_information_popup.rml"); }))
        << strings::join(screen.documents(), ", ");
    EXPECT_NE(screen.text("popup_frame").find("1,000"), std::string::npos) << "the first level's troop capacity";
    // One press may not close the popup, so up to three are tried, each with its own limited wait.
    // The result of that wait is dropped on purpose, as the loop looks again and the assertion
    // below decides.
    for (int back = 0; back < 3 && screen.isOpen("build_information_popup.rml"); ++back) {
        client.frames(3);
        screen.pressBack();
        (void)client.runUntil([&] { return !screen.isOpen("build_information_popup.rml"); }, TestClient::kPatience);
    }
    ASSERT_FALSE(screen.isOpen("build_information_popup.rml"));

    // The hospital's slider chooses ten of the wounded; their healing, cancelled once the player confirms, leaves
    // them wounded.
    journey.sandbox.setRecords(User::current()->id(),
                               {{"building", {{"1.12", {{"building_id", 10}, {"level", 1}, {"unlock_time", 0}}}}}});
    // The record with the key 1.12 fills slot 12, so the hospital appears there without being
    // built; the page can be opened once the client holds it.
    ASSERT_TRUE(client.runUntil([] { return at(12) && at(12)->isValid(); }));
    BuildingDocuments::TryShow("building_c_urban_hospital");
    // The number at the end of the slider's name is the unit's id, here the swordsman's 1.
    ASSERT_TRUE(client.runUntil([&] { return screen.isVisible("heal_slider_1"); }));
    // Nor the hospital while it tends the wounded.
    screen.tap("demolish_btn");
    ASSERT_TRUE(client.runUntil([&] { return screen.isVisible("button_0"); }));
    EXPECT_EQ(screen.text("description"), "The hospital cannot be demolished while it tends wounded troops.");
    screen.shoot("troop_hospital_kept");
    screen.tap("button_0");
    // This is the mark for the rest of the hospital's stages: both cancelled healings must bring
    // the count back to it, and the finished one must leave it four lower.
    const double wounded = City::current()->countForInjuredUnit(kSwordsman);
    screen.find("heal_slider_1")->SetValue("10");
    screen.find("heal_slider_1")->DispatchEvent("change");
    client.frame();
    EXPECT_EQ(screen.find("heal_count_1")->GetValue(), "10");
    // A healing that the kingdom refuses leaves the wounded in their beds and the choice as it was.
    journey.sandbox.fail({.match = "city/heal_units", .count = 1});
    screen.tap("heal_btn");
    ASSERT_NO_FATAL_FAILURE(closeError(client, screen));
    EXPECT_FALSE(City::current()->getHealInProgress());
    EXPECT_EQ(City::current()->countForInjuredUnit(kSwordsman), wounded);
    ASSERT_TRUE(client.runUntil([&] { return screen.isVisible("heal_btn"); }));
    // The slider is not touched again after the refusal, so this tap also shows that the choice of
    // ten was kept: the healing's length is checked against ten troops below.
    screen.tap("heal_btn");
    ASSERT_TRUE(client.runUntil([] { return bool(City::current()->getHealInProgress()); }));
    // A swordsman's heal time is a formula of the city's bonuses, which the kingdom reads as the hospital did.
    {
        const auto healing = [&] {
            // Reads the record that the sandbox has saved, not the client's copy, so that the
            // kingdom's own reckoning is compared with the client's formula.
            return journey.sandbox.savedPlayer(User::current()->id())["records"]["healing"]["1"];
        };
        // The saved record may come later than the order that the client shows, and until it does
        // its end is not above zero.
        ASSERT_TRUE(client.runUntil([&] { return healing()["ends"].number() > 0; }));
        // A unit without a heal time gives zero here, which the next check turns into a plain
        // failure and not a comparison of nothing with nothing.
        const double each = Unit::Get(kSwordsman)->getHealTime().value_or(0);
        EXPECT_GT(each, 0);
        // The healing must last ten times the heal time of one swordsman. The small margin allows
        // for rounding in fractional seconds.
        EXPECT_NEAR(healing()["ends"].number() - healing()["starts"].number(), each * 10, 0.01);
    }
    screen.shoot("troop_healing");
    ASSERT_TRUE(client.runUntil([&] { return screen.isVisible("cancel_healing"); }));
    screen.tap("cancel_healing");
    ASSERT_TRUE(client.runUntil([&] { return screen.isVisible("ok"); }));
    screen.tap("ok");
    ASSERT_TRUE(client.runUntil([] { return !City::current()->getHealInProgress(); }));
    ASSERT_TRUE(client.settle());
    EXPECT_EQ(City::current()->countForInjuredUnit(kSwordsman), wounded) << "the cancelled ten are wounded again";

    // A healing is called off from the timer bar too.
    ASSERT_TRUE(client.runUntil([&] { return screen.isVisible("heal_btn"); }));
    screen.find("heal_slider_1")->SetValue("6");
    screen.find("heal_slider_1")->DispatchEvent("change");
    client.frame();
    screen.tap("heal_btn");
    ASSERT_TRUE(client.runUntil([] { return bool(City::current()->getHealInProgress()); }));
    ASSERT_TRUE(client.settle());
    ASSERT_NO_FATAL_FAILURE(cancelFromBar(
        client, screen, "The troops go back to the hospital's beds, and only part of the resources comes back."));
    ASSERT_TRUE(client.runUntil([] { return !City::current()->getHealInProgress(); }));
    ASSERT_TRUE(client.settle());
    EXPECT_EQ(City::current()->countForInjuredUnit(kSwordsman), wounded) << "the cancelled six are wounded again";

    // A healing left to run: the page tells how long it takes, and at the end the client foresaw the four stand in
    // the city and the hospital says so, before the kingdom's word, which leaves them there.
    BuildingDocuments::TryShow("building_c_urban_hospital");
    // The cancel from the bar closed the hospital's page, so it has been opened again and its
    // slider is set anew.
    ASSERT_TRUE(client.runUntil([&] { return screen.isVisible("heal_slider_1"); }));
    screen.find("heal_slider_1")->SetValue("4");
    screen.find("heal_slider_1")->DispatchEvent("change");
    client.frame();
    ASSERT_TRUE(screen.isVisible("heal_time"));
    // Kept from before the tap, so that what the page promised can be compared with the length of
    // the order that the kingdom then gives.
    const std::string shownTime = screen.text("heal_time_text");
    screen.shoot("troop_heal_time");
    const double healthy = idle(kSwordsman);
    screen.tap("heal_btn");
    ASSERT_TRUE(client.runUntil([] { return bool(City::current()->getHealInProgress()); }));
    ASSERT_TRUE(client.settle());
    const Ref<SyncedHealing> healing = City::current()->getHealInProgress();
    const double healingEnds = *healing->ends();
    const double healingTakes = healingEnds - *healing->starts();
    // Both sides go through the same formatter, so the check is about the duration and not about
    // how a time is written.
    EXPECT_EQ(shownTime, NumberFormatter::formatTimer(healingTakes));
    const auto healedToasts = [] {
        // Compares the titles through a projection on the toast's field. The two earlier healings
        // were cancelled, so this is the first that can bring such a toast, and an exact one is
        // expected.
        return std::ranges::count(Toasts::getToasts(), std::string("toasts_hospital_complete_title"),
                                  &Toast::unlocalized_title);
    };
    // As with the training, the client alone goes past the end first, so the four healed are its
    // own forecast; the kingdom's clock follows below.
    client.skip(healingEnds - serverTime() + 1);
    ASSERT_TRUE(client.advanceUntil([&] { return idle(kSwordsman) == healthy + 4; }, 1)) << "foreseen";
    EXPECT_EQ(healedToasts(), 1);
    EXPECT_FALSE(City::current()->getHealInProgress());
    journey.sandbox.advanceClock(healingTakes + 1);
    ASSERT_TRUE(client.settle());
    EXPECT_EQ(idle(kSwordsman), healthy + 4);
    // With 24 wounded to start from, 20 are left. Together with the idle count this shows that the
    // four moved from one number to the other and were not merely added.
    EXPECT_EQ(City::current()->countForInjuredUnit(kSwordsman), wounded - 4);
    EXPECT_LE(healedToasts(), 1);

    // Without its research the wall locks its salvage; once fortification is studied, its slider chooses three of the
    // damaged spike pits, which are mended at the wall, in the timer bar, until their time is up.
    Popup::CloseAll();
    BuildingDocuments::TryShow("building_u_wall", {}, {}, {{"skip_radial_menu", true}});
    ASSERT_TRUE(client.runUntil([&] { return screen.isVisible("wall_defense_btn"); }));
    EXPECT_TRUE(screen.isVisible("salvage_locked"));
    EXPECT_FALSE(screen.isVisible("salvageable_traps_top"));
    Popup::CloseAll();
    // The study of fortification runs out at the kingdom's next tick.
    const double now = journey.sandbox.holdClock();
    journey.sandbox.setRecords(
        User::current()->id(),
        {{"research", {{"2002", {{"level", 1}, {"city", 1}, {"starts", now - 9}, {"ends", now + 1}}}}}});
    // The study ends one second after the held time, so two seconds carry the clock past it.
    journey.sandbox.advanceClock(2);
    journey.sandbox.holdClock(false);
    // The wall's page is opened again only once the client knows of the bonus, since this is what
    // unlocks the salvage there.
    ASSERT_TRUE(client.runUntil([] { return City::current()->getCityBonus("trap_salvage_t1_low") > 0; }));
    BuildingDocuments::TryShow("building_u_wall", {}, {}, {{"skip_radial_menu", true}});
    ASSERT_TRUE(client.runUntil([&] { return screen.isVisible("salvageable_traps_top"); }));
    EXPECT_FALSE(screen.isVisible("salvage_locked"));
    EXPECT_FALSE(screen.isVisible("salvage_btn")) << "nothing is chosen yet";
    EXPECT_EQ(screen.text("unit_name"), "Spike Pit");
    // Its info button tells what salvaging is worth.
    const std::vector<Ref<rml::Element>> infoButtons = screen.visibleWithClass("more_info_btn");
    // There must be exactly one, or the tap on the first could open the information of something
    // else.
    ASSERT_EQ(infoButtons.size(), 1);
    screen.tap(infoButtons.front());
    ASSERT_TRUE(client.runUntil([&] { return screen.isOpen(CommonPopups::kOkPopup); }));
    EXPECT_EQ(screen.text("description"), localize("wall_salvage_info"));
    screen.tap("ok");
    ASSERT_TRUE(client.runUntil([&] { return !screen.isOpen(CommonPopups::kOkPopup); }));
    const double damaged = City::current()->countForInjuredUnit(kSpikePit);
    // Three pits are salvaged below and the final check expects three fewer, so at least as many
    // must be damaged.
    ASSERT_GE(damaged, 3);
    // A count typed with a thousands separator is read without it, and the choice stops at what can be mended.
    screen.type("unit_input_field", "1,000");
    client.frame();
    const std::string chosenText = screen.text("total_queued_text");
    ASSERT_TRUE(chosenText.starts_with("Chosen: ")) << chosenText;
    // The prefix is eight characters long, so the rest is the number alone: a text of Chosen: 12
    // gives 12. The assertion above makes sure that the prefix is there before it is cut off.
    const double typedChoice = Value(chosenText.substr(8)).number();
    EXPECT_GT(typedChoice, 0) << "the separator made the count unreadable";
    // A thousand was typed, so a choice no higher than the number of damaged pits shows that the
    // field limits it.
    EXPECT_LE(typedChoice, damaged);
    screen.find("slider_bar_input_range")->SetValue("3");
    screen.find("slider_bar_input_range")->DispatchEvent("change");
    client.frame();
    EXPECT_EQ(screen.text("total_queued_text"), "Chosen: 3");
    ASSERT_TRUE(client.runUntil([&] { return screen.isVisible("salvage_btn"); }));
    screen.shoot("wall_salvage");
    screen.tap("salvage_btn");
    ASSERT_TRUE(client.runUntil([] { return bool(City::current()->getHealInProgress(kWallLocation)); }));
    EXPECT_EQ(screen.text("total_queued_text"), "Chosen: 0") << "the sliders start again from nothing";
    Popup::CloseAll();
    closeAllNavDocuments();
    // The hospital has nothing running by now, so the single cancel in the bar belongs to the
    // wall's salvage.
    ASSERT_TRUE(client.runUntil([&] { return bool(barCancel(screen)); })) << screen.text("timers");
    const Ref<SyncedHealing> salvage = City::current()->getHealInProgress(kWallLocation);
    // Its row offers the speed-ups, and a minute's one hurries the salvage.
    const double endsBefore = *salvage->ends();
    // The stock of the item and the end of the salvage are both taken before the tap, as the
    // checks below compare with them.
    const double minutes = FavorItem::GetByUID("pi_speedup_1m")->getCount();
    // Goes from the cancel button to its parent and finds the label there, which keeps the tap on
    // the salvage's own row.
    screen.tap(barCancel(screen)->GetParentNode()->GetElementById("timer_label"));
    ASSERT_TRUE(client.runUntil([&] { return screen.isVisible("use_btn_pi_speedup_1m"); }))
        << strings::join(screen.documents(), ", ");
    EXPECT_FALSE(screen.find("use_btn_pi_heal_speedup_10m")) << "the hospital's speed-ups are not for the wall";
    screen.tap("use_btn_pi_speedup_1m");
    ASSERT_TRUE(client.runUntil([&] { return FavorItem::GetByUID("pi_speedup_1m")->getCount() == minutes - 1; }));
    ASSERT_TRUE(client.runUntil([&] {
        // The order is asked for again in each round. A speed-up may also finish the salvage
        // outright, and then there is none left, which counts as hurried. Otherwise its end must
        // be at least 60 seconds earlier: from 5000 it has to fall to 4940 or below.
        const Ref<SyncedHealing> hurried = City::current()->getHealInProgress(kWallLocation);
        return !hurried || *hurried->ends() <= endsBefore - 60;
    }));
    Popup::CloseAll();
    // If the speed-up has already ended the salvage, there is no end to pass and the clock is left
    // alone.
    if (const Ref<SyncedHealing> left = City::current()->getHealInProgress(kWallLocation))
        journey.sandbox.advanceClockPast(*left->ends());
    ASSERT_TRUE(client.runUntil([&] { return City::current()->countForInjuredUnit(kSpikePit) == damaged - 3; }));
    ASSERT_TRUE(client.settle());
    EXPECT_FALSE(City::current()->getHealInProgress(kWallLocation));
    Popup::CloseAll();
}

/// With a barracks of the second level, a player upgrades swordsmen to pikemen from the pikeman's tile: the popup
/// names what the upgrade costs and takes, the swordsmen leave at once and the pikemen stand in the city at its end.
TEST(TroopJourney, SwordsmenAreUpgradedToPikemenFromTheBarracks) {
    constexpr int kPikeman = 4;
    Journey journey;
    ASSERT_TRUE(journey.reachGame());
    TestClient& client = journey.client;
    Screen& screen = journey.screen;
    ASSERT_TRUE(client.runUntil([] { return idle(kSwordsman) == 60; }));
    journey.sandbox.setRecords(User::current()->id(),
                               {{"building", {{"1.11", {{"building_id", 9}, {"level", 2}, {"unlock_time", 0}}}}}});
    // The barracks is placed by a record at its second level and not built, so the test waits
    // until the client shows that level in slot 11.
    ASSERT_TRUE(client.runUntil([] { return at(11) && at(11)->isValid() && at(11)->level() == 2; }));

    BuildingDocuments::TryShow("building_c_urban_barracks");
    ASSERT_TRUE(client.runUntil([&] { return screen.isVisible("unit_pikeman"); }));
    EXPECT_FALSE(screen.isVisible("convert_open_btn")) << "nothing of a lower tier becomes a swordsman";
    screen.tap("unit_pikeman");
    ASSERT_TRUE(client.runUntil([&] { return screen.isVisible("convert_open_btn"); }));
    screen.tap("convert_open_btn");
    ASSERT_TRUE(client.runUntil([&] { return screen.isOpen("troop_convert_popup.rml"); }));
    EXPECT_EQ(screen.text("convert_names"), "Swordsman to Pikeman");
    EXPECT_EQ(screen.text("convert_owned"), "Swordsman held: 60, up to 20 at once");
    screen.find("convert_count")->SetValue("10");
    screen.find("convert_count")->DispatchEvent("change");
    client.frame();
    EXPECT_EQ(screen.find("convert_count")->GetValue(), "10");
    // Ten troops at 24 less 12 each make 120, and divided by 1.05 that is about 114.3 seconds,
    // written by the same formatter that the page's text is compared with.
    EXPECT_EQ(screen.text("convert_time"), NumberFormatter::formatTimer(10 * (24 - 12) / 1.05));
    client.frames(3);
    screen.shoot("troop_convert");

    screen.tap("convert_btn");
    ASSERT_TRUE(client.runUntil([] { return bool(ConvertingOrder::GetConvertInProgress(City::current()->id())); }));
    // 60 less the ten in the order leaves 50. The pikemen are still to come, so for now the ten
    // are in neither idle count.
    ASSERT_TRUE(client.runUntil([] { return idle(kSwordsman) == 50; })) << "the swordsmen leave at once";
    ASSERT_TRUE(client.runUntil([&] { return screen.isVisible("convert_running"); }));
    EXPECT_TRUE(screen.text("convert_running").starts_with("Upgrading 10 x Pikeman: "))
        << screen.text("convert_running");
    EXPECT_TRUE(screen.hasClass("convert_btn", "disabled")) << "one upgrade at a time";

    // The client reckons the upgrade's end before the kingdom tells of it: the pikemen stand and the toast shows at
    // the end, and the kingdom's word later changes neither.
    const Ref<ConvertingOrder> order = ConvertingOrder::GetConvertInProgress(City::current()->id());
    // With the kingdom's clock held, the pikemen that appear next can only come from the client's
    // reckoning. The time at which it was held is kept for moving the clock later.
    const double heldAt = journey.sandbox.holdClock();
    const double ends = *order->ends();
    // Takes the client one second past the end of the order while the kingdom stands still.
    client.advance(ends - serverTime() + 1);
    const auto convertedToasts = [] {
        return std::ranges::count_if(Toasts::getToasts(), [](const Toast& toast) {
            return toast.unlocalized_title == "toasts_converting_complete_title";
        });
    };
    ASSERT_TRUE(client.runUntil([] { return idle(kPikeman) == 10; })) << "the reckoned end";
    ASSERT_TRUE(client.runUntil([&] { return convertedToasts() == 1; }));
    journey.sandbox.holdClock(false);
    // The kingdom's clock starts from where it was held, so the step is measured from there: the
    // rest of the order and one second more.
    journey.sandbox.advanceClock(ends - heldAt + 1);
    ASSERT_TRUE(client.settle());
    EXPECT_EQ(convertedToasts(), 1) << "no second toast";
    // The kingdom's own result arrived during the settling; 20 pikemen here would mean that the
    // order had been paid out by both sides.
    EXPECT_EQ(idle(kPikeman), 10);
    EXPECT_EQ(idle(kSwordsman), 50);
    EXPECT_FALSE(screen.isVisible("convert_running"));

    // The most that one upgrade takes is the barracks' batch size; gold upgrades them at once.
    screen.tap("convert_max");
    client.frame();
    // 50 swordsmen are at home, but the batch of 20 is the smaller limit and decides.
    EXPECT_EQ(screen.find("convert_count")->GetValue(), "20") << "of the 50 swordsmen";
    ASSERT_TRUE(client.runUntil([&] { return screen.isVisible("convert_instant_btn"); }));
    EXPECT_FALSE(screen.hasClass("convert_instant_btn", "disabled"));
    const double gold = User::current()->favor();
    screen.tap("convert_instant_btn");
    // Ten pikemen and the 20 bought make 30, and the swordsmen fall from 50 to 30 in the same
    // step.
    ASSERT_TRUE(client.runUntil([] { return idle(kPikeman) == 30; }));
    EXPECT_EQ(idle(kSwordsman), 30);
    EXPECT_TRUE(client.runUntil([&] { return User::current()->favor() < gold; })) << "the gold is paid";
    EXPECT_FALSE(ConvertingOrder::GetConvertInProgress(City::current()->id())) << "nothing waits";
}

/// The officers' school, built on its own plot, upgrades troops in larger batches; once it stands, the upgrade
/// popup names the school's second level as what teaches swordsmen to become pikemen, and after that upgrade the
/// swordsmen climb again.
TEST(TroopJourney, TheOfficersSchoolTeachesTheUpgradeFromItsSecondLevel) {
    constexpr int kPikeman = 4;
    constexpr int kSchoolPlot = 52;
    constexpr std::string_view kSchool = "building_u_officer_train";
    Journey journey;
    ASSERT_TRUE(journey.reachGame());
    TestClient& client = journey.client;
    Screen& screen = journey.screen;
    ASSERT_TRUE(client.runUntil([] { return idle(kSwordsman) == 60; }));
    journey.sandbox.setRecords(User::current()->id(),
                               {{"building", {{"1.11", {{"building_id", 9}, {"level", 2}, {"unlock_time", 0}}}}}});
    ASSERT_TRUE(client.runUntil([] { return at(11) && at(11)->isValid() && at(11)->level() == 2; }));
    // A function and not a kept reference: the plot is empty at first, and each use should see the
    // building as it stands then.
    const auto school = [] { return at(kSchoolPlot); };
    CityScene::GetInstance()->moveToTarget(kSchoolPlot, 0);
    client.frames(3);
    screen.shoot("officers_school_plot");
    // Tapping the plot needs its slot in the scene, so a missing one is reported here and not as a
    // tap without effect.
    ASSERT_TRUE(CityScene::GetInstance()->getRenderSlotById(kSchoolPlot));

    // A tap on the empty plot offers the school; building it starts the work there.
    ASSERT_TRUE(client.runUntil([&] {
        // Each round makes the next possible step: tap the plot, then choose the school from what
        // is on offer, until the button of the building page shows. A step that had no effect is
        // tried again in a later round.
        if (screen.isVisible("upgrade_btn"))
            return true;
        // The plot is tapped only in the city and with neither building page open, so that a page
        // already reached is not closed again by this branch.
        if (SceneManager::GetInstance().getActiveSceneName() == "City" && !screen.isOpen("build_list.rml") &&
            !screen.isOpen("build_new_building_page.rml")) {
            Popup::CloseAll();
            CityScene::GetInstance()->moveToTarget(kSchoolPlot, 0);
            client.frame();
            tapSlot(client, kSchoolPlot);
            client.advance(0.5);
        }
        if (screen.isVisible(kSchool))
            screen.tap(kSchool);
        return false;
    })) << testing::PrintToString(screen.documents());
    EXPECT_TRUE(screen.text("upgrade_btn").starts_with("Build")) << screen.text("upgrade_btn");
    screen.shoot("officers_school_build_page");
    screen.tap("upgrade_btn");
    ASSERT_TRUE(client.runUntil([&] { return school() && school()->uid() == kSchool; }));
    // The end of the work may have no value, and zero stands in for it then.
    journey.sandbox.advanceClockPast(school()->ends().value_or(0));
    // Both conditions are needed: the level must have been reached and the work must no longer
    // count as running before the next steps use the school.
    ASSERT_TRUE(client.runUntil([&] { return school()->getLevel() == 1 && !school()->isInProgress(); }));
    Popup::CloseAll();
    closeAllNavDocuments();
    ASSERT_TRUE(client.settle());
    CityScene::GetInstance()->moveToTarget(kSchoolPlot, 0);
    client.frames(3);
    screen.shoot("officers_school_built");

    // The upgrade takes half as many again at once, but the school's first level does not teach the second tier.
    BuildingDocuments::TryShow("building_c_urban_barracks");
    ASSERT_TRUE(client.runUntil([&] { return screen.isVisible("unit_pikeman"); }));
    screen.tap("unit_pikeman");
    ASSERT_TRUE(client.runUntil([&] { return screen.isVisible("convert_open_btn"); }));
    screen.tap("convert_open_btn");
    ASSERT_TRUE(client.runUntil([&] { return screen.isOpen("troop_convert_popup.rml"); }));
    ASSERT_TRUE(client.runUntil([&] { return screen.isVisible("convert_locked"); }));
    EXPECT_EQ(screen.text("convert_locked"), "Needs Officers' School level 2");
    // The barracks alone allowed 20 at once; half as many again makes 30.
    ASSERT_TRUE(client.runUntil([&] { return screen.text("convert_owned") == "Swordsman held: 60, up to 30 at once"; }))
        << screen.text("convert_owned");
    EXPECT_TRUE(screen.hasClass("convert_btn", "disabled"));
    EXPECT_TRUE(screen.hasClass("convert_instant_btn", "disabled"));
    client.frames(3);
    screen.shoot("troop_convert_needs_school");
    // The button is tapped although it is disabled, and three frames pass, to show that its look
    // is backed by its behaviour.
    screen.tap("convert_btn");
    client.frames(3);
    EXPECT_FALSE(ConvertingOrder::GetConvertInProgress(City::current()->id())) << "a refused upgrade starts nothing";
    Popup::CloseAll();
    closeAllNavDocuments();

    // Its second level, from the school's own page, teaches it.
    ASSERT_TRUE(client.settle());
    CityScene::GetInstance()->moveBuildingIntoScreen(*school());
    client.frame();
    tapSlot(client, kSchoolPlot);
    ASSERT_TRUE(client.advanceUntil([&] { return screen.isVisible("upgrade_btn"); }, 3))
        << testing::PrintToString(screen.documents());
    screen.shoot("officers_school_page");
    // The same button name serves twice: on the school's page it leads to the upgrade page, and
    // there it starts the work. The wait between the two taps makes sure that the second one meets
    // the new page.
    screen.tap("upgrade_btn");
    ASSERT_TRUE(client.advanceUntil([&] { return screen.isOpen("build_upgrade_page.rml"); }, 3));
    ASSERT_TRUE(client.runUntil([&] { return screen.isVisible("upgrade_btn"); }));
    client.frames(3);
    screen.shoot("officers_school_next_level");
    screen.tap("upgrade_btn");
    ASSERT_TRUE(client.runUntil([&] { return school()->isInProgress(); }))
        << testing::PrintToString(screen.documents());
    journey.sandbox.advanceClockPast(school()->ends().value_or(0));
    ASSERT_TRUE(client.runUntil([&] { return school()->getLevel() == 2 && !school()->isInProgress(); }));
    Popup::CloseAll();
    closeAllNavDocuments();

    BuildingDocuments::TryShow("building_c_urban_barracks");
    ASSERT_TRUE(client.runUntil([&] { return screen.isVisible("unit_pikeman"); }));
    screen.tap("unit_pikeman");
    ASSERT_TRUE(client.runUntil([&] { return screen.isVisible("convert_open_btn"); }));
    screen.tap("convert_open_btn");
    ASSERT_TRUE(client.runUntil([&] { return screen.isOpen("troop_convert_popup.rml"); }));
    // The popup may open before it has taken in the school's new level, so the button is waited
    // for and not checked at once.
    ASSERT_TRUE(client.runUntil([&] { return !screen.hasClass("convert_btn", "disabled"); }))
        << screen.text("convert_locked");
    EXPECT_FALSE(screen.isVisible("convert_locked"));
    // An upgrade that the kingdom refuses keeps the swordsmen and gives the button back.
    journey.sandbox.fail({.match = "city/convert_units", .count = 1});
    screen.tap("convert_btn");
    ASSERT_NO_FATAL_FAILURE(closeError(client, screen));
    EXPECT_FALSE(ConvertingOrder::GetConvertInProgress(City::current()->id()));
    EXPECT_EQ(idle(kSwordsman), 60);
    // The popup stays open after the refusal, so the upgrade is tried again from the same place
    // without opening the pages anew.
    ASSERT_TRUE(screen.isOpen("troop_convert_popup.rml"));
    EXPECT_FALSE(screen.hasClass("convert_btn", "disabled"));
    screen.tap("convert_max");
    client.frame();
    // The batch of 20 is doubled, and the 60 swordsmen kept after the refusal are more than enough
    // for 40.
    EXPECT_EQ(screen.find("convert_count")->GetValue(), "40") << "twice as many at once from the second level";
    screen.tap("convert_btn");
    ASSERT_TRUE(client.runUntil([] { return bool(ConvertingOrder::GetConvertInProgress(City::current()->id())); }));
    ASSERT_TRUE(client.runUntil([] { return idle(kSwordsman) == 20; })) << "forty leave at once";
    const Ref<ConvertingOrder> order = ConvertingOrder::GetConvertInProgress(City::current()->id());
    journey.sandbox.advanceClock(*order->ends() - *order->starts() + 1);
    ASSERT_TRUE(client.runUntil([] { return idle(kPikeman) == 40; }));
    Popup::CloseAll();
    closeAllNavDocuments();

    // The second level also keeps the barracks from offering more swordsmen than the stores pay for (fifty food
    // each): with food for about five the most on offer is what the food pays, and with full stores it is the
    // barracks' batch again. The farms go on filling the stores meanwhile.
    constexpr double kAmountScale = 3600; // the kingdom keeps resources in seconds of an hour's income
    // Read from the city at each call, because the farms go on adding to the stores while the test
    // waits.
    const auto food = [] { return City::current()->getResources().at("food"); };
    // The cast drops the fraction, as half a swordsman cannot be paid for: 260 food at 50 each is
    // 5.2, which gives Up to 5.
    const auto affordable = [&] { return "Up to " + std::to_string(static_cast<int>(food() / 50)); };
    // The record takes the scaled amount, so 260 food is written as 936000.
    journey.sandbox.setRecords(User::current()->id(), {{"CityResource", {{"1.1", {{"amount", 260 * kAmountScale}}}}}});
    // Anything from 250 up to but not including 300 pays for five, so this range also shows that
    // the new amount has arrived and has not yet grown past it.
    ASSERT_TRUE(client.runUntil([&] { return food() >= 250 && food() < 300; })) << food();
    BuildingDocuments::TryShow("building_c_urban_barracks");
    ASSERT_TRUE(client.runUntil([&] { return screen.isVisible("unit_swordsman"); }));
    screen.tap("unit_swordsman");
    // The expected text is worked out anew in each round, so a page that follows the growing
    // stores still matches when the food passes another multiple of 50.
    ASSERT_TRUE(client.runUntil([&] { return screen.text("train_max") == affordable(); }))
        << screen.text("train_max") << " with food " << food();
    // Below 400 food pays for seven at most, far under the batch of 40, so it is the stores that
    // set the limit in the checks that follow.
    ASSERT_LT(food(), 400);
    EXPECT_EQ(screen.find("train_slider")->GetAttribute("max"), std::to_string(static_cast<int>(food() / 50)));
    // Asks for more than the food can pay, so that the field has to bring the number down by
    // itself.
    screen.find("train_count")->SetValue("20");
    screen.find("train_count")->DispatchEvent("change");
    client.frame();
    EXPECT_EQ(screen.find("train_count")->GetValue(), std::to_string(static_cast<int>(food() / 50)))
        << "no more than the food pays for";
    screen.find("train_max")->ScrollIntoView();
    client.frames(3);
    screen.shoot("troop_training_limited_to_stores");
    // The hint under the panel does not send the player to the barracks alone when the stores set the limit.
    EXPECT_NE(screen.text("barrack_bottom_sect").find("training may also stop at what your stores can pay for"),
              std::string::npos)
        << screen.text("barrack_bottom_sect");
    journey.sandbox.setRecords(User::current()->id(), {{"CityResource", {{"1.1", {{"amount", 3000 * kAmountScale}}}}}});
    // 2000 food pays for 40, which is the whole batch, so from here on the stores are no longer
    // the limit.
    ASSERT_TRUE(client.runUntil([&] { return food() >= 2000; }));
    // Choosing another troop and coming back makes the page show the swordsman afresh with the
    // full stores.
    screen.tap("unit_archer");
    screen.tap("unit_swordsman");
    ASSERT_TRUE(client.runUntil([&] { return screen.text("train_max") == "Up to 40"; })) << screen.text("train_max");
    Popup::CloseAll();
}

/// The barracks keeps strategic troops on a tab of their own; a swordsman may climb into one only once the officers'
/// school teaches the change of kind at its third level, as the upgrade popup says.
TEST(TroopJourney, StrategicTroopsHaveTheirOwnTabAndSwordsmenBecomeHalberdiersOnceTheSchoolTeachesIt) {
    constexpr int kHalberdier = 11;
    Journey journey;
    ASSERT_TRUE(journey.reachGame());
    TestClient& client = journey.client;
    Screen& screen = journey.screen;
    ASSERT_TRUE(client.runUntil([] { return idle(kSwordsman) == 60; }));
    // Places the barracks at level 2 and the school at the given level in one write. Calling it
    // again with a higher level is how the school is raised later, with no building time.
    const auto school = [&journey](int level) {
        journey.sandbox.setRecords(User::current()->id(),
                                   {{"building",
                                     {{"1.11", {{"building_id", 9}, {"level", 2}, {"unlock_time", 0}}},
                                      {"1.52", {{"building_id", 52}, {"level", level}, {"unlock_time", 0}}}}}});
    };
    school(2);
    ASSERT_TRUE(client.runUntil([] { return at(52) && at(52)->isValid() && at(52)->level() == 2; }));
    // The popup's answer depends on this bonus, which may reach the client after the building, so
    // the level alone is not enough to go on.
    ASSERT_TRUE(client.runUntil([] { return City::current()->getHeroBonus("troop_convert_t1_t2") > 0; }));

    BuildingDocuments::TryShow("building_c_urban_barracks");
    ASSERT_TRUE(client.runUntil([&] { return screen.isVisible("unit_pikeman"); }));
    ASSERT_TRUE(screen.isVisible("strategic_unit_tab")) << "the kingdom opens strategic troops";
    EXPECT_FALSE(screen.isVisible("wild_unit_tab"));
    EXPECT_FALSE(screen.isVisible("unit_halberdier")) << "the regular tab comes first";
    EXPECT_TRUE(screen.hasClass("regular_unit_tab", "smal_toggle_on"));
    screen.tap("strategic_unit_tab");
    client.frame();
    EXPECT_TRUE(screen.hasClass("strategic_unit_tab", "smal_toggle_on"));
    EXPECT_TRUE(screen.hasClass("regular_unit_tab", "smal_toggle_off"));
    EXPECT_FALSE(screen.isVisible("unit_pikeman"));
    // Checked before the tap, since the halberdier was hidden until the tab was changed.
    ASSERT_TRUE(screen.isVisible("unit_halberdier"));
    screen.tap("unit_halberdier");
    ASSERT_TRUE(client.runUntil([&] { return screen.isVisible("convert_open_btn"); }));
    EXPECT_EQ(screen.text("chosen_name"), "Halberdier");
    client.frames(3);
    screen.shoot("barracks_strategic_tab");
    screen.tap("convert_open_btn");
    ASSERT_TRUE(client.runUntil([&] { return screen.isOpen("troop_convert_popup.rml"); }));
    EXPECT_EQ(screen.text("convert_names"), "Swordsman to Halberdier");
    ASSERT_TRUE(client.runUntil([&] { return screen.isVisible("convert_locked"); }));
    EXPECT_EQ(screen.text("convert_locked"), "Needs Officers' School level 3")
        << "the school's second level teaches the tier, not the change of kind";
    EXPECT_TRUE(screen.hasClass("convert_btn", "disabled"));
    // The disabled button is tapped on purpose; the frames give an order the chance to appear if
    // one had been sent.
    screen.tap("convert_btn");
    client.frames(3);
    EXPECT_FALSE(ConvertingOrder::GetConvertInProgress(City::current()->id())) << "a refused upgrade starts nothing";
    Popup::CloseAll();
    closeAllNavDocuments();

    school(3);
    // This bonus, not the school's level, is waited for, as it stands for the change of kind that
    // was missing above.
    ASSERT_TRUE(client.runUntil([] { return City::current()->getHeroBonus("troop_convert_regular_strategic") > 0; }));
    BuildingDocuments::TryShow("building_c_urban_barracks");
    ASSERT_TRUE(client.runUntil([&] { return screen.isVisible("strategic_unit_tab"); }));
    // The page was closed in between, so the tab and the troop have to be chosen again.
    screen.tap("strategic_unit_tab");
    client.frame();
    screen.tap("unit_halberdier");
    ASSERT_TRUE(client.runUntil([&] { return screen.isVisible("convert_open_btn"); }));
    screen.tap("convert_open_btn");
    ASSERT_TRUE(client.runUntil([&] { return screen.isOpen("troop_convert_popup.rml"); }));
    ASSERT_TRUE(client.runUntil([&] { return !screen.hasClass("convert_btn", "disabled"); }))
        << screen.text("convert_locked");
    EXPECT_FALSE(screen.isVisible("convert_locked"));
    screen.find("convert_count")->SetValue("10");
    screen.find("convert_count")->DispatchEvent("change");
    client.frame();
    screen.tap("convert_btn");
    ASSERT_TRUE(client.runUntil([] { return bool(ConvertingOrder::GetConvertInProgress(City::current()->id())); }));
    ASSERT_TRUE(client.runUntil([] { return idle(kSwordsman) == 50; })) << "the swordsmen leave at once";
    const Ref<ConvertingOrder> order = ConvertingOrder::GetConvertInProgress(City::current()->id());
    // Swordsmen can become pikemen too, so the order's target is checked to be the halberdier
    // before its end is awaited.
    EXPECT_EQ(order->dst_unit_id(), kHalberdier);
    journey.sandbox.advanceClock(*order->ends() - *order->starts() + 1);
    ASSERT_TRUE(client.runUntil([] { return idle(kHalberdier) == 10; }));
    Popup::CloseAll();
    closeAllNavDocuments();
}

/// The archery range trains crossbowmen in a popup over the city, and the mercenary barracks sellswords on a page of
/// its own, whose order the timer bar lists under the mercenaries' own icon.
TEST(TroopJourney, TheArcheryRangeAndTheMercenaryBarracksTrainTroopsOfTheirOwn) {
    constexpr int kCrossbowman = 12;
    constexpr int kSellsword = 13;
    Journey journey;
    ASSERT_TRUE(journey.reachGame());
    TestClient& client = journey.client;
    Screen& screen = journey.screen;
    ASSERT_TRUE(client.runUntil([] { return idle(kSwordsman) == 60; }));
    // Puts up a building at once and reports whether it is ready for use. The slot is captured by
    // value in the predicate, and the result is returned for the caller to assert.
    const auto buildNow = [&client](std::string_view uid, int slot) {
        BuildingUtils::BuildNow(
            BuildingUtils::GetCityBuildingContext({.uid = std::string(uid), .slot_id = slot}, BuildingUtils::kBuild),
            {{"cur_favor", 1}});
        return client.runUntil([slot] { return at(slot) && at(slot)->isValid() && !at(slot)->inInstantAction(); });
    };
    ASSERT_TRUE(buildNow("building_c_urban_barracks", 11));
    ASSERT_TRUE(buildNow("building_c_urban_barracks_ran", 12));
    ASSERT_TRUE(buildNow("building_c_urban_merc_barracks", 13));
    // The mercenaries' queue bonus may come after the building, and their page is opened further
    // down, so it is waited for here.
    ASSERT_TRUE(client.runUntil([] { return City::current()->getHeroBonus("super_troop_queue") > 0; }));
    // Serves both buildings, since their pages use the same names for the count and the button. It
    // reports success for any running training, so the range's order must be over before the
    // mercenaries' one is placed.
    const auto trainFive = [&] {
        return client.runUntil([&] {
            if (running())
                return true;
            if (NetController::GetInstance().pendingCount() == 0 && screen.isVisible("train_btn")) {
                screen.find("train_count")->SetValue("5");
                screen.find("train_count")->DispatchEvent("change");
                client.frame();
                screen.tap("train_btn");
                client.advance(1);
            }
            return false;
        });
    };

    // The range opens over the city and lists only what it trains.
    BuildingDocuments::TryShow("building_c_urban_barracks_ran");
    ASSERT_TRUE(client.runUntil([&] { return screen.isOpen("v_troop_training.rml"); }))
        << testing::PrintToString(screen.documents());
    ASSERT_TRUE(client.runUntil([&] { return screen.isVisible("unit_crossbowman"); }));
    EXPECT_FALSE(screen.isVisible("unit_archer"));
    EXPECT_EQ(screen.text("chosen_name"), "Crossbowman");
    client.frames(3);
    screen.shoot("archery_range_training");
    ASSERT_TRUE(trainFive());
    // The location and the slot show that the order belongs to the range and not to the ordinary
    // barracks, which also stands in this city.
    EXPECT_EQ(running()->location(), Unit::LocationId::RANGED_BARRACK);
    EXPECT_EQ(running()->building_id(), 12);
    ASSERT_TRUE(client.runUntil([&] { return screen.isVisible("train_unit_timer"); }));
    journey.sandbox.advanceClockPast(running()->ends().value_or(0));
    ASSERT_TRUE(client.runUntil([] { return idle(kCrossbowman) == 5; }));
    // The order is waited out, because with it still listed the next call of the training helper
    // would return at once.
    ASSERT_TRUE(client.runUntil([] { return !running(); }));
    screen.tap("close");
    ASSERT_TRUE(client.runUntil([&] { return !screen.isOpen("v_troop_training.rml"); }));

    // The mercenary barracks takes ten at most at its first level.
    BuildingDocuments::TryShow("building_c_urban_merc_barracks");
    ASSERT_TRUE(client.runUntil([&] { return screen.isOpen("build_training_page.rml"); }))
        << testing::PrintToString(screen.documents());
    ASSERT_TRUE(client.runUntil([&] { return screen.isVisible("unit_sellsword"); }));
    // The limit is waited for before five are ordered, which stays within the ten.
    ASSERT_TRUE(client.runUntil([&] { return screen.text("train_max") == "Up to 10"; })) << screen.text("train_max");
    client.frames(3);
    screen.shoot("mercenary_barracks_page");
    ASSERT_TRUE(trainFive());
    EXPECT_EQ(running()->location(), Unit::LocationId::MERC_BARRACK);
    Popup::CloseAll();
    closeAllNavDocuments();
    ASSERT_TRUE(client.runUntil(
        [] { return !CityTimerManager::GetTimersByType(MercBarracksTrainingCityTimer::kName).empty(); }));
    // Looks through the visible rows for one with the mercenaries' picture. The rows are fetched
    // again in each round, as the bar may fill only after the timer exists.
    ASSERT_TRUE(client.runUntil([&] {
        for (const Ref<rml::Element>& row : screen.visibleWithClass("timer"))
            if (const Ref<rml::Element> icon = row->GetElementById("timer_icon");
                icon && icon->GetAttribute("src") == "mercenary_train_icon.png")
                return true;
        return false;
    })) << screen.text("timers");
    // The order has a timer type of its own, so the same five must not be listed a second time
    // among the ordinary trainings.
    EXPECT_TRUE(CityTimerManager::GetTimersByType(TrainingCityTimer::kName).empty())
        << "the mercenaries' order is not an ordinary training";
    client.frames(3);
    screen.shoot("mercenary_training_timer");
    journey.sandbox.advanceClockPast(running()->ends().value_or(0));
    ASSERT_TRUE(client.runUntil([] { return idle(kSellsword) == 5; }));
    // The timer is waited for as well, since it may leave the list a little after the troops have
    // arrived.
    ASSERT_TRUE(client.runUntil(
        [] { return CityTimerManager::GetTimersByType(MercBarracksTrainingCityTimer::kName).empty(); }));
}

} // namespace
} // namespace veldrane
