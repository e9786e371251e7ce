/*
 * Covers the helpers that the game's documents and screens call: texts for bonuses, ages and keys,
 * language override, double taps, element and button state, input events, scrolling, keyboard
 * shifts, named timers, city ownership and popups. Most tests call a helper directly and compare
 * its result; those about documents write a small page, open it and inspect its elements.
 * Callbacks are recorded through note() in the shared calls list, and time moves only as the test
 * advances the client. The last tests go through inline handlers, so they also show that the
 * helpers can be reached by name from markup.
 */
#include "game/app/utils/BonusText.h"

#include "../../framework/ui/widgets/WidgetFixture.h"
#include "framework/engine/Localizator.h"
#include "framework/scene/SceneManager.h"
#include "framework/settings/GameSettings.h"
#include "framework/ui/documents/scripts/GlobalFunctions.h"
#include "framework/ui/widgets/Popup.h"
#include "game/alliance/CityRelations.h"
#include "game/app/DoubleTap.h"
#include "game/app/GameUtils.h"
#include "game/app/GlobalDocRequirements.h"
#include "game/app/utils/ElementUtils.h"
#include "game/app/utils/OneShotTimers.h"
#include "game/app/utils/PopupUtils.h"
#include "game/app/utils/TextUtils.h"
#include "game/research/ResearchSpeedups.h"
#include "platform/device/Device.h"
#include "platform/input/SoftKeyboard.h"
#include "platform/rml/Context.h"
#include "platform/rml/Document.h"
#include "support/PlainPlayer.h"
#include "support/Records.h"

#include <gmock/gmock.h>

namespace veldrane {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;

class GameUtilsTest : public WidgetFixture {
protected:
    // Each test gets an active scene, which the tests that push and pop documents work on.
    GameUtilsTest() {
        const auto city = make<SceneBase>("City");
        SceneManager::GetInstance().addScene(city);
        SceneManager::GetInstance().setActiveScene(city);
    }
};

TEST_F(GameUtilsTest, BonusValuesTakeTheirUnitsForm) {
    // The unit chooses the form. A "percent" is a fraction, so 0.125 becomes 12.5%, while a
    // "fakepercent" is already in percent and is not multiplied. A "single" is rounded to a whole
    // number, "none" shows no plus even when asked, and an unknown unit gives an empty text.
    const struct {
        double value;
        const char* unit;
        bool plus;
        std::string text;
    } cases[] = {
        {0.125, "percent", true, "+12.5%"}, {-0.125, "percent", true, "-12.5%"},
        {0.000001, "percent", true, "+0%"}, {12.5, "fakepercent", false, "12.5%"},
        {1234.6, "single", true, "+1,235"}, {90, "time_seconds", true, "+" + localize("time_seconds", {{"time", 90}})},
        {1, "bool", false, "On"},           {0, "bool", false, "Off"},
        {2.5, "none", true, "2.5"},         {1, "parsecs", true, ""},
    };
    for (const auto& [value, unit, plus, text] : cases)
        EXPECT_EQ(localizeBonusByUnit(value, unit, plus), text) << unit << " " << value;
    // Markup may hand over what is no number.
    const Value fromMarkup =
        GlobalFunctions::GetInstance().all()["localizeBonusByUnit"_k]("abc", "single", true, false);
    // The text counts as zero, and zero takes no plus, unlike the tiny positive percentage above,
    // which rounds to "+0%".
    EXPECT_EQ(fromMarkup, "0");
    client.expectLog("No named bonus for uid:bonus_nowhere");
    // An unknown bonus gives an empty text and a log line rather than an error.
    EXPECT_EQ(localizeBonusByUID(1, "bonus_nowhere", true), "");
}

TEST_F(GameUtilsTest, AgesAndElapsedTimesInWords) {
    constexpr double kDay = 86400, kNow = 1'700'000'000;
    // Months count 30 days, so 45 days are one month and 15 days, while 50 are rounded to two
    // whole months. 365 days still read as 12 months; 400 are a year and 35 days, the rest shown
    // as one month. The unit words stay plural after a 1.
    const struct {
        double days;
        std::string text;
    } ages[] = {
        {45, "1 months, 15 days"}, {50, "2 months"}, {365, "12 months"}, {400, "1 years, 1 months"}, {-3, "-3 days"}};
    // The start lies the given number of days before now, so -3 means three days ahead and keeps
    // its sign.
    for (const auto& [days, text] : ages)
        EXPECT_EQ(ageSince(kNow - days * kDay, kNow), text) << days;
    EXPECT_EQ(ageSince(Value()), localize("blank_string"));
    // Fractions are cut, not rounded, or this would reach a full minute. A negative time counts as
    // zero, and days are the largest unit even for 1500 of them.
    EXPECT_EQ(timeSinceBySeconds(59.9), "59s ago");
    EXPECT_EQ(timeSinceBySeconds(-5), "0s ago");
    EXPECT_EQ(timeSinceBySeconds(86400), "1d ago");
    EXPECT_EQ(timeSinceBySeconds(86400 * 1500), "1,500d ago");
}

TEST_F(GameUtilsTest, WordsKeysAndSafeTexts) {
    // Only the key in brackets is replaced; the brackets and the rest of the text stay.
    EXPECT_EQ(GameUtils::localizeSubstring("(gameutils_bonus_bool_on)-x_y"), "(On)-x_y");
    EXPECT_EQ(localizeMultipleKeys("  gameutils_bonus_bool_on   age_days ", {{"age_days", {{"day", 2}}}}), "On 2 days");
    // Any run of spaces, tabs or line ends separates keys, and the words are joined by one space.
    // Each key finds its own parameters in the table.
    EXPECT_EQ(localizeMultipleKeys("\tgameutils_bonus_bool_on\nage_days\r\n", {{"age_days", {{"day", 2}}}}),
              "On 2 days");
    EXPECT_FALSE(safebool({}));
    EXPECT_FALSE(safebool(false));
    // Only an empty value and false count as false here. Zero and an empty string are true, unlike
    // in a C++ condition.
    EXPECT_TRUE(safebool(0));
    EXPECT_TRUE(safebool(""));
    // Zero as text, zero as a number and no value at all are treated alike.
    for (const Value& zero : {Value("0"), Value(0), Value()})
        EXPECT_EQ(GameUtils::strNonZeroNumberOrEmpty(zero), "");
    EXPECT_EQ(GameUtils::strNonZeroNumberOrEmpty(7), "7");
    EXPECT_EQ(GameUtils::getFullEmpireName("Ost", "OS"), "(OS) Ost");
    // Without a tag the brackets go too.
    EXPECT_EQ(GameUtils::getFullEmpireName("Ost", ""), "Ost");
}

TEST_F(GameUtilsTest, TheLanguageOverrideNeedsTheDevicesSupport) {
    EXPECT_EQ(overrideLanguage("de"), true);
    // The call above succeeds, but no override is reported while the device's description holds
    // none.
    EXPECT_EQ(getOverriddenLanguage(), std::nullopt);
    platform::Device::GetInstance().description().overrideLanguage = "fr";
    // The description's "fr" only makes the override available; the language returned is the "de"
    // chosen earlier.
    EXPECT_EQ(getOverriddenLanguage(), "de");
    EXPECT_EQ(restoreSystemLanguage(), true);
    EXPECT_EQ(getOverriddenLanguage(), std::nullopt);
}

TEST_F(GameUtilsTest, DoubleTapsPairWithinTheIntervalAndOneTimerServesAll) {
    const auto tap = [this](const std::string& id) { doubletap(id, note(id + " single"), note(id + " double")); };
    tap("a");
    client.advance(0.2);
    tap("a");
    client.advance(0.5);
    // Taps 0.2 seconds apart make a pair, and the pair's single callback never follows.
    EXPECT_THAT(calls, ElementsAre("a double"));

    calls.clear();
    tap("a");
    client.advance(0.4);
    tap("a");
    client.advance(0.4);
    // At 0.4 seconds the first tap has already been settled as a single, so the second begins a
    // new wait of its own.
    EXPECT_THAT(calls, ElementsAre("a single", "a single"));

    calls.clear();
    tap("a");
    client.advance(0.1);
    tap("b");
    client.advance(0.1);
    tap("a");
    client.advance(0.5);
    // The tap on b falls between the two on a without breaking their pair, and b still gets its
    // own single once its wait runs out.
    EXPECT_THAT(calls, ElementsAre("a double", "b single"));
}

TEST_F(GameUtilsTest, ElementTreesAndButtonsChangeByClass) {
    writePage("page.rml", {},
              "<div id='root' class='own'><div id='button' onclick='x'><p id='deep'/></div></div><p id='solo'/>");
    const Ref<rml::Document> page = Popup::LoadModal("page.rml");
    const Ref<rml::Element> root = page->GetElementById("root"), button = page->GetElementById("button");
    EXPECT_TRUE(doesElementExistInChildren(root, "deep"));
    EXPECT_FALSE(doesElementExistInChildren(button, "root"));

    disableAllElements(root);
    // Only the elements below the root are marked; its own classes stay as they were.
    EXPECT_EQ(root->GetClassNames(), "own");
    EXPECT_TRUE(page->GetElementById("deep")->IsClassSet(GameUtils::DISABLED_TAG));
    enableAllElements(root);
    EXPECT_FALSE(button->IsClassSet(GameUtils::DISABLE_CLICK_TAG));

    // An empty class table adds no class, but the handler is still removed.
    GameUtils::DisableButton(button, GameUtils::ClassTable{}, true);
    EXPECT_EQ(button->GetClassNames(), "");
    EXPECT_EQ(button->GetAttribute("onclick"), "");
    GameUtils::DisableButton(button);
    EXPECT_TRUE(button->IsClassSet("mini_disabled"));
    // The earlier call emptied the onclick attribute, so enabling the button has to supply a
    // handler again.
    GameUtils::EnableButton(button, {}, "pushDocument('profile.rml')");
    EXPECT_FALSE(button->IsClassSet("mini_disabled"));
    EXPECT_EQ(button->GetAttribute("onclick"), "pushDocument('profile.rml')");

    int clicks = 0;
    GameUtils::setOnclick(page, "solo", Value::function([&] { ++clicks; }));
    // An id that the page lacks is ignored.
    GameUtils::setOnclick(page, "missing", "x");
    page->GetElementById("solo")->Click();
    EXPECT_EQ(clicks, 1);
}

TEST_F(GameUtilsTest, InputEventsReachTheirCallbacksAndTheParent) {
    writePage("form.rml", {}, "<div id='outer'><input id='field' returnkey-type='done'/><input id='plain'/></div>");
    const Ref<rml::Document> page = Popup::LoadModal("form.rml");
    const Ref<rml::Element> field = page->GetElementById("field");
    // Built by hand, so the text and its length come from the event's parameters and not from the
    // field's content.
    rml::Event typed("textinput-didchange", *field, {{"visible_text", "Ost"}, {"visible_text_length", 3}});
    trackTextChange(typed, [this](const std::string& text) { calls.push_back(text); });
    trackTextLength(typed, [this](int length) { calls.push_back(std::to_string(length)); });
    EXPECT_THAT(calls, ElementsAre("Ost", "3"));

    int reached = 0;
    // Counts only an event that still carries its parameter, so a bare copy sent to the parent
    // would not pass.
    const Connection listening = page->GetElementById("outer")->AddEventListener(
        "tap", [&](rml::Event& event) { reached += event.GetParameter("n"_k).number() == 2 ? 1 : 0; });
    propagateUpEvent(rml::Event("tap", *field, {{"n", 2}}));
    EXPECT_EQ(reached, 1);

    // Focuses the input, sends the event and tells whether the focus was given up. The listener is
    // held only for this one call, so presses don't add up.
    const auto pressReturn = [&](std::string_view id, const Value& type) {
        const Ref<rml::Element> input = page->GetElementById(id);
        const Connection handling =
            input->AddEventListener("enter", [](rml::Event& event) { GameUtils::finishInputOnReturnKey(event); });
        input->Focus();
        input->DispatchEvent("enter", {{"return_key_type", type}});
        return !input->HasFocus();
    };
    // The key must match the field's own returnkey-type, which is "done" here.
    EXPECT_FALSE(pressReturn("field", "go"));
    EXPECT_TRUE(pressReturn("field", "done"));
    EXPECT_FALSE(pressReturn("plain", "go"));
    // A field without that attribute is finished by the "default" key.
    EXPECT_TRUE(pressReturn("plain", "default"));
}

TEST_F(GameUtilsTest, ScrollingLinesTheTargetUpWithTheContainer) {
    writePage("list.rml", {},
              "<div id='box' style='overflow-y: auto; height: 100px;'><div style='height: 300px;'/>"
              "<div id='row' style='height: 40px;'/><div style='height: 300px;'/></div><div id='still'/>");
    const Ref<rml::Document> page = Popup::LoadModal("list.rml");
    // Positions can be read only after a layout, so each scroll is followed by another one as
    // well.
    page->UpdateLayout();
    const Ref<rml::Element> box = page->GetElementById("box"), row = page->GetElementById("row");
    GameUtils::scrollToElement(row, box);
    page->UpdateLayout();
    // The row starts 300 into a box 100 high. The content is 640 high, so the box can scroll up to
    // 540 and the row can reach its top.
    EXPECT_NEAR(row->GetAbsoluteTop(), box->GetAbsoluteTop(), 0.5);
    const double scrolled = box->GetScrollTop();
    GameUtils::scrollToElement(row, box);
    // A second call must leave the position alone: the distance is taken from where the row is
    // now, not added to the earlier scroll.
    EXPECT_NEAR(box->GetScrollTop(), scrolled, 0.5);

    client.expectLog("still is not scrollable!");
    // An element that can't scroll is refused, and the log names it by its id.
    GameUtils::scrollToElement(row, page->GetElementById("still"));
    client.expectLog("Cannot scroll without container or elem scroll to!");
    GameUtils::scrollToElement(nullptr, box);
}

TEST_F(GameUtilsTest, AFocusedFieldStaysAboveTheKeyboard) {
    writePage("form.rml", {}, "<div style='height: 90%;'/><input id='field' style='height: 20px;'/>");
    const Ref<rml::Document> page = Popup::LoadModal("form.rml");
    page->UpdateLayout();
    // The 10 is the gap kept between the field and the keyboard.
    GameUtils::handleKeyboardSizing(page, 10);
    input::SoftKeyboard& keyboard = input::SoftKeyboard::GetInstance();
    // Hiding a keyboard that was never shown must not move the page.
    keyboard.hide();
    EXPECT_EQ(page->GetAbsoluteTop(), 0);

    const Ref<rml::Element> field = page->GetElementById("field");
    // Measured before the page moves, since the shift changes the absolute position.
    const double fieldBottom = field->GetAbsoluteTop() + field->GetOffsetHeight();
    const double screenHeight = page->GetContext()->GetDimensions().h;
    keyboard.setHeight(screenHeight / 2);
    field->Focus();
    keyboard.show("field");
    page->UpdateLayout();
    // The page rises by the part of the field below the keyboard's top, plus the gap. On a screen
    // 1000 high, a field ending at 920 with a keyboard of 500 gives -(920 - 500) - 10 = -430.
    EXPECT_NEAR(page->GetAbsoluteTop(), -(fieldBottom - screenHeight / 2) - 10, 0.5);
    keyboard.hide();
    page->UpdateLayout();
    EXPECT_EQ(page->GetAbsoluteTop(), 0);
}

TEST_F(GameUtilsTest, OneShotTimersAreKeptByNameUntilCleanedUp) {
    OneShotTimers owner;
    createOneShotTimer(owner, "t", 1, note("first"));
    createOneShotTimer(owner, "t", 1, note("second"));
    client.advance(1.1);
    // The second timer took over the name, so the first never fires.
    EXPECT_THAT(calls, ElementsAre("second"));
    // With the last argument true, a name already in use keeps its timer. That holds even though
    // the timer has fired, since the name is kept until a cleanup.
    createOneShotTimer(owner, "t", 1, note("kept out"), true);
    client.advance(1.1);
    EXPECT_THAT(calls, ElementsAre("second"));

    createOneShotTimer(owner, "u", 1, note("never"));
    // Cancels the waiting "u" before its second is over.
    owner.cleanupOneShotTimers();
    client.advance(1.1);
    EXPECT_THAT(calls, ElementsAre("second"));
    createOneShotTimer(owner, "t", 1, note("fresh"));
    client.advance(1.1);
    EXPECT_THAT(calls, ElementsAre("second", "fresh"));

    client.expectLog("Tried to call cleanupOneShotTimer on non-oneshot timer: nothing");
    // Cleaning up a name that was never created only logs.
    cleanupOneShotTimer(owner, "nothing");
}

TEST_F(GameUtilsTest, CitiesAreThePlayersOnlyWithBothIds) {
    // Until the player's empire is synced, no city counts as theirs.
    EXPECT_FALSE(GameUtils::isMyCity(5, 7));
    syncRecord("empire", "7", {{"user_id", 5}, {"id", 7}});
    // An id may come as text, as it does from markup; "x" below is no number and matches nothing.
    EXPECT_TRUE(GameUtils::isMyCity("5", 7));
    EXPECT_FALSE(GameUtils::isMyCity(5, 8));
    EXPECT_FALSE(GameUtils::isMyCity("x", 7));
    EXPECT_FALSE(GameUtils::isAllianceMemberCity(5, 7, 3));
    // The player has no alliance here, and an alliance id of 0 must not count as a match with
    // that.
    EXPECT_FALSE(GameUtils::isAllianceMemberCity(6, 9, 0));
    EXPECT_FALSE(GameUtils::isAllianceGroupMemberCity(6, 9, 1));
    EXPECT_EQ(GameUtils::MyChatID(), std::nullopt);
    // The chat id sits in the user record, found through the empire's user_id of 5, so there is
    // none until this arrives.
    syncRecord("user", "5", {{"chat_id", "c5"}});
    EXPECT_EQ(GameUtils::MyChatID(), "c5");
}

TEST_F(GameUtilsTest, TheResearchStoreOffersItsSpeedupsAndTakesOptions) {
    const Value params = GameUtils::ResearchSpeedupParams({.researchId = 42, .startTime = 100, .completionTime = 700});
    EXPECT_EQ(params["title"_k], "favorpopup_speedup_research");
    // The remaining time to speed up: 700 - 100 = 600 seconds.
    EXPECT_EQ(params["filter_data"_k], 600);
    EXPECT_EQ(params["can_help"_k]["type"_k], 2);
    EXPECT_EQ(params["favor_type"_k].size(), 2u);
    EXPECT_EQ(params["is_alliance_research"_k], false);

    // The player's records and the managed scenes must be in place before the store can open.
    syncPlainPlayer(100);
    SceneManager::GetInstance().initializeManagedScenes();
    const Ref<rml::Document> store = GameUtils::LoadStorePopupForResearch({.researchId = 42}, {{"title", "my_title"}});
    ASSERT_TRUE(store);
    EXPECT_TRUE(GameUtils::isDocumentInStack("favor_tableview_popup.rml"));
}

TEST_F(GameUtilsTest, AGlobalDocumentShowsWhileAllItsRequirementsHold) {
    bool open = true;
    // A document without requirements passes.
    EXPECT_TRUE(GlobalDocRequirements::CheckDocRequirements("quest_bar.rml"));
    GlobalDocRequirements::AddDocRequirement("quest_bar.rml", [] { return true; });
    // Captured by reference and asked again at each check, so changing the variable changes the
    // next answer. Requirements add up, and one that fails is enough to refuse the document.
    GlobalDocRequirements::AddDocRequirement("quest_bar.rml", [&] { return open; });
    EXPECT_TRUE(GlobalDocRequirements::CheckDocRequirements("quest_bar.rml"));
    open = false;
    EXPECT_FALSE(GlobalDocRequirements::CheckDocRequirements("quest_bar.rml"));
    EXPECT_TRUE(GlobalDocRequirements::CheckDocRequirements("other.rml"));
}

TEST_F(GameUtilsTest, InlineHandlersReachTheUtilitiesByName) {
    syncPlainPlayer();
    SceneManager::GetInstance().initializeManagedScenes();
    // The elements have no content, so they need a size of their own to be hit by a tap.
    const std::string sized = "style='display: block; width: 100px; height: 40px;' ";
    writePage("second.rml", {}, "<div id='back' " + sized + "onclick='popDocument()'/>");
    writePage("first.rml", {},
              "<div id='outer'><div id='open' " + sized + "onclick=\"pushDocument('second.rml')\"/>" +
                  "<div id='label' " + sized + "onclick='propagateUpEvent(event)'/></div>" + "<div id='fail' " + sized +
                  "onclick=\"showErrorPopup('error_generic')\"/>");
    const Ref<rml::Document> page = Popup::LoadModal("first.rml");
    int outerClicks = 0;
    const Connection counting =
        page->GetElementById("outer")->AddEventListener("click", [&](rml::Event&) { ++outerClicks; });
    screen.tap(page->GetElementById("label"));
    // Once as the click rises, once more as the handler sends it up.
    EXPECT_EQ(outerClicks, 2);

    screen.tap(page->GetElementById("fail"));
    EXPECT_TRUE(screen.isOpen("error_popup"));
    // Closed before the next tap, which is meant for the page beneath.
    Popup::Close("error_popup.rml");

    screen.tap(page->GetElementById("open"));
    ASSERT_TRUE(GameUtils::isDocumentInStack("second.rml"));
    // Closes the first page, a modal popup, while the pushed document stays in the scene's stack.
    Popup::CloseAll();
    client.frame();
    screen.tap(GameUtils::getDocumentInStack("second.rml")->GetElementById("back"));
    client.frame();
    EXPECT_FALSE(GameUtils::isDocumentInStack("second.rml"));
    // Popping the document leaves the scene itself active.
    EXPECT_EQ(SceneManager::GetInstance().getActiveSceneName(), "City");
}

TEST_F(GameUtilsTest, TheErrorPopupTakesADefaultTitle) {
    showErrorPopup("error_generic");
    EXPECT_EQ(screen.text("title"), localize("error_popup_title"));
    EXPECT_EQ(screen.text("description"), localize("error_generic"));
    // Closed first, so that the texts read next belong to the second popup.
    Popup::Close("error_popup.rml");
    showErrorPopup("error_generic", "popup_title_notice");
    EXPECT_EQ(screen.text("title"), localize("popup_title_notice"));
}

} // namespace
} // namespace veldrane
