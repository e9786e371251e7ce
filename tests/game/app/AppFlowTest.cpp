/*
 * Checks how the flow passes control among an ordered list of handlers, first with fakes that
 * record every question put to them, then with the real handlers for consent, download and default
 * scene. A transition first asks the handlers whether one already has control and, if none does,
 * offers them the turn in order until one takes it. The list has to be set once and started once
 * before transitions count. Popups and the active scene decide what the real handlers claim, so
 * those tests change these and then ask the flow again.
 */
#include "game/app/flow/AppFlow.h"

#include "../../framework/ui/widgets/WidgetFixture.h"
#include "base/Errors.h"
#include "framework/scene/SceneManager.h"
#include "framework/ui/views/PageView.h"
#include "framework/ui/widgets/Popup.h"
#include "game/app/flow/DownloadPopupHelper.h"
#include "game/app/flow/FlowHandlers.h"
#include "support/Records.h"

#include <gmock/gmock.h>

namespace veldrane {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;

/// Claims control while `control` is set, and takes it when `succeeds` is.
struct FakeHandler final : FlowHandler {
    // The record is held by reference and shared by all fakes of a test, so it shows the order of
    // calls across handlers. The fixture owns it, and it has to outlive them.
    FakeHandler(std::string handlerName, std::vector<std::string>& asked)
        : handlerName(std::move(handlerName)), asked(asked) {}

    std::string_view name() const override { return handlerName; }
    bool hasControl() const override {
        // A question mark stands for being asked about control, an exclamation mark for being
        // offered the turn.
        asked.push_back(handlerName + "?");
        return control;
    }
    bool transition() override {
        asked.push_back(handlerName + "!");
        // Runs before the result is given, so a test can throw or start another transition from
        // within the turn.
        if (onTransition)
            onTransition();
        return succeeds;
    }
    void initFlow() override { asked.push_back(handlerName + " init"); }

    std::string handlerName;
    std::vector<std::string>& asked;
    bool control = false;
    bool succeeds = false;
    std::function<void()> onTransition;
};

/// A default scene with no page open.
struct IdleScene final : SceneBase {
    IdleScene() : SceneBase("City") {}
    // Being idle throughout, the scene gives the default handler no reason of its own to hold
    // control.
    bool isIdling() const override { return true; }
};

class AppFlowTest : public WidgetFixture {
protected:
    AppFlowTest() {
        // Both scenes are added but neither is made active. The default handler's test relies on
        // that when it finds no active scene name.
        const auto world = make<SceneBase>("World");
        SceneManager::GetInstance().addScene(make<IdleScene>());
        SceneManager::GetInstance().addScene(world);
    }

    Ref<FakeHandler> handler(std::string name) { return make<FakeHandler>(std::move(name), asked); }

    std::vector<std::string> asked;
};

TEST_F(AppFlowTest, MisuseOfTheListIsAScriptError) {
    // Without a list all three calls throw. A list with a repeated name, an empty name or a null
    // handler is refused as a whole, so the valid one below can still be set afterwards.
    EXPECT_THROW(AppFlow::Transition(), ScriptError);
    EXPECT_THROW(AppFlow::Start(), ScriptError);
    EXPECT_THROW(AppFlow::GetHandlersInControl(), ScriptError);
    EXPECT_THROW(AppFlow::SetHandlers({handler("a"), handler("a")}), ScriptError);
    EXPECT_THROW(AppFlow::SetHandlers({handler("")}), ScriptError);
    EXPECT_THROW(AppFlow::SetHandlers({nullptr}), ScriptError);

    AppFlow::SetHandlers({handler("a")});
    // The list can be set just once, even before the start.
    EXPECT_THROW(AppFlow::SetHandlers({handler("b")}), ScriptError);
    // With a list but no start a transition is merely logged. No handler is asked, and the query
    // for those in control comes back empty instead of throwing.
    client.expectLog("attempted transition before AppFlow.Start()");
    AppFlow::Transition();
    EXPECT_THAT(asked, IsEmpty());
    EXPECT_THAT(AppFlow::GetHandlersInControl(true), IsEmpty());
}

TEST_F(AppFlowTest, StartInitialisesInOrderAndTheFirstTakerWins) {
    const auto tou = handler("tou"), tutorial = handler("tutorial"), fallback = handler("default");
    tutorial->succeeds = fallback->succeeds = true;
    AppFlow::SetHandlers({tou, tutorial, fallback});
    AppFlow::Start();
    // All handlers are initialised before the first is asked. As none has control, the turn is
    // offered in order: tou declines, tutorial takes it, and default is never offered it although
    // it would succeed.
    EXPECT_THAT(asked, ElementsAre("tou init", "tutorial init", "default init", "tou?", "tutorial?", "default?", "tou!",
                                   "tutorial!"));
    EXPECT_TRUE(client.logged("transitioning flow to handler tutorial"));
    EXPECT_THROW(AppFlow::Start(), ScriptError);

    asked.clear();
    tutorial->control = fallback->control = true;
    AppFlow::Transition();
    // The search ends at the first handler in control, so default is not asked although it claims
    // control too.
    EXPECT_THAT(asked, ElementsAre("tou?", "tutorial?"));
    EXPECT_TRUE(client.logged("handler tutorial has control, not transitioning flow"));

    asked.clear();
    // The query asks all three, unlike a transition. The handler named default, last in the list,
    // is left out of the result unless true is passed.
    EXPECT_EQ(AppFlow::GetHandlersInControl(), std::set<std::string>{"tutorial"});
    EXPECT_THAT(asked, ElementsAre("tou?", "tutorial?", "default?"));
    EXPECT_EQ(AppFlow::GetHandlersInControl(true), (std::set<std::string>{"default", "tutorial"}));
}

TEST_F(AppFlowTest, ANestedTransitionIsRefusedAndAFlowWithoutTakerStops) {
    const auto only = handler("only");
    // Calls back into the flow from within its own turn. The inner call must be turned away, or
    // the handlers would be asked again without end.
    only->onTransition = [] { AppFlow::Transition(); };
    AppFlow::SetHandlers({only});
    client.expectLog("no flow handler available!");
    AppFlow::Start();
    EXPECT_TRUE(client.logged("already currently transitioning, not recursing"));

    asked.clear();
    AppFlow::Transition();
    EXPECT_THAT(asked, IsEmpty());
    // One line comes from the nested call and one from this later one: with no taker found, the
    // flow stays marked as transitioning and turns down whatever follows.
    EXPECT_EQ(client.countLogged("already currently transitioning, not recursing"), 2);
}

TEST_F(AppFlowTest, AHandlerThatThrowsDoesNotStopTheFlow) {
    const auto failing = handler("failing"), fallback = handler("default");
    failing->onTransition = [] { throw ScriptError("no default scene set"); };
    fallback->succeeds = true;
    AppFlow::SetHandlers({failing, fallback});
    // The error reaches the caller, and fallback does not get the turn in this round.
    EXPECT_THROW(AppFlow::Start(), ScriptError);

    asked.clear();
    // Without the hook the handler simply declines. The full round that follows shows that the
    // mark of a running transition was lifted despite the exception, unlike after a round without
    // a taker.
    failing->onTransition = nullptr;
    AppFlow::Transition();
    EXPECT_THAT(asked, ElementsAre("failing?", "default?", "failing!", "default!"));
    EXPECT_FALSE(client.logged("already currently transitioning, not recursing"));
}

TEST_F(AppFlowTest, TheDefaultHandlerHoldsAwayFromTheIdleDefaultScene) {
    const auto waiting = handler("waiting");
    // Taking the first turn keeps the default handler from it, so no scene is active after the
    // start.
    waiting->succeeds = true;
    AppFlow::SetHandlers({waiting, make<DefaultFlowHandler>()});
    AppFlow::Start();
    EXPECT_EQ(SceneManager::GetInstance().getActiveSceneName(), std::nullopt);
    EXPECT_THAT(asked, ElementsAre("waiting init", "waiting?", "waiting!"));

    SceneManager::GetInstance().setActiveScene("World");
    asked.clear();
    AppFlow::Transition();
    EXPECT_TRUE(client.logged("handler default has control, not transitioning flow"));
    // The default handler is no fake and leaves no entry. That it was asked and held control shows
    // in the log line above.
    EXPECT_THAT(asked, ElementsAre("waiting?"));

    SceneManager::GetInstance().setActiveScene("City");
    // Now the default scene is active and idle, so the open popup alone makes the default handler
    // hold.
    Popup::LoadModal("v_download_popup.rml");
    EXPECT_EQ(AppFlow::GetHandlersInControl(true), std::set<std::string>{"default"});
    Popup::CloseAll();
    // The frame lets the closing take effect before control is asked for again.
    client.frame();
    EXPECT_THAT(AppFlow::GetHandlersInControl(true), IsEmpty());

    // With the fake declining, the turn passes on to the default handler, which holds no control
    // now and takes it.
    waiting->succeeds = false;
    SceneManager::GetInstance().removeScene(SceneManager::GetInstance().getScene("World"));
    AppFlow::Transition();
    EXPECT_TRUE(client.logged("transitioning flow to handler default"));
}

TEST_F(AppFlowTest, OnlyADeclinedAgeBringsTheConsentPopup) {
    AppFlow::SetHandlers({make<TouFlowHandler>(), make<DefaultFlowHandler>()});
    AppFlow::Start();
    client.frame();
    const struct {
        Value tou;
        Value overAge;
        bool opens;
    } cases[] = {{5, Value(), false}, {0, 0, false}, {5, 1, false}, {5, 0, true}};
    for (const auto& [tou, overAge, opens] : cases) {
        syncRecord("user", "1", {{"tou_response_ts", tou}, {"is_over_age", overAge}});
        AppFlow::Transition();
        EXPECT_EQ(screen.isOpen("v_coppa_popup_v2"), opens) << tou.text() << " " << overAge.text();
    }
    EXPECT_TRUE(client.logged("1 declined ToU (5), loading popup"));
    EXPECT_EQ(AppFlow::GetHandlersInControl(), std::set<std::string>{"tou"});
}

TEST_F(AppFlowTest, ARefusedConsentPopupIsReportedAndTheOthersGetTheirTurn) {
    AppFlow::SetHandlers({make<TouFlowHandler>(), make<DefaultFlowHandler>()});
    syncRecord("user", "1", {{"tou_response_ts", 5}, {"is_over_age", 0}});
    // Popups are shut off before the start, so the consent popup is refused within the very first
    // round. The handler reports it and declines, and the default handler goes on to activate
    // City.
    Popup::SetAllPopupsDisabled(true);
    client.expectLog("could not load popup coppa_popup_v2 for declined terms-of-use, possible legal issue!");
    AppFlow::Start();
    EXPECT_TRUE(client.logged("transitioning flow to handler default"));
    EXPECT_EQ(SceneManager::GetInstance().getActiveSceneName(), "City");
}

TEST_F(AppFlowTest, TheDownloadPopupShowsOnceForEachAnswer) {
    AppFlow::SetHandlers({make<DownloadPopupFlowHandler>(), make<DefaultFlowHandler>()});
    AppFlow::Start();
    client.frame();
    client.expectLog("no download_popup response data, not showing anything");
    // An empty response is logged, and the version 0.0.9 after it is dropped without a popup.
    DownloadPopupFlowHandler::ProcessResponse({});
    DownloadPopupFlowHandler::ProcessResponse({{"version", "0.0.9"}, {"url", "https://example.org/get"}});
    EXPECT_FALSE(screen.isOpen("v_download_popup"));

    const Value newer = {{"version", "0.10"}, {"url", "https://example.org/get"}};
    // The popup opens within this call; the test needs no transition of its own.
    DownloadPopupFlowHandler::ProcessResponse(newer);
    ASSERT_TRUE(screen.isOpen("v_download_popup"));
    EXPECT_EQ(AppFlow::GetHandlersInControl(), std::set<std::string>{"downloadpopup"});
    screen.tap("later");
    client.frame();
    EXPECT_THAT(AppFlow::GetHandlersInControl(), IsEmpty());
    // The answer was used up when its popup was shown, so a further round does not bring it back.
    AppFlow::Transition();
    EXPECT_FALSE(screen.isOpen("v_download_popup"));

    // The same data counts as a new answer and opens the popup once more.
    DownloadPopupFlowHandler::ProcessResponse(newer);
    EXPECT_TRUE(screen.isOpen("v_download_popup"));
}

TEST_F(AppFlowTest, ARefusedDownloadPopupHoldsNothingAndShowsOnALaterTurn) {
    AppFlow::SetHandlers({make<DownloadPopupFlowHandler>(), make<DefaultFlowHandler>()});
    AppFlow::Start();
    client.frame();
    Popup::SetAllPopupsDisabled(true);
    // The popup is refused but the answer is kept. The handler must not claim control meanwhile,
    // or it would block the flow with nothing on screen.
    DownloadPopupFlowHandler::ProcessResponse({{"version", "0.10"}, {"url", "https://example.org/get"}});
    EXPECT_FALSE(screen.isOpen("v_download_popup"));
    EXPECT_THAT(AppFlow::GetHandlersInControl(true), IsEmpty());

    Popup::SetAllPopupsDisabled(false);
    AppFlow::Transition();
    EXPECT_TRUE(screen.isOpen("v_download_popup"));
}

TEST(DownloadPopupHelperTest, ComparesVersionsByTheirNumbers) {
    // The parts are compared as numbers, so 10 is later than 9, where a comparison as text would
    // put it earlier.
    EXPECT_TRUE(DownloadPopupHelper::isLaterVersion("1.10", "1.9"));
    EXPECT_TRUE(DownloadPopupHelper::isLaterVersion("2", "1.9.9"));
    // Missing parts count as zero: 1 equals 1.0.0, and an equal version is not a later one.
    EXPECT_FALSE(DownloadPopupHelper::isLaterVersion("1.0.0", "1"));
    EXPECT_FALSE(DownloadPopupHelper::isLaterVersion("0.1.0", "0.1.1"));
}

} // namespace
} // namespace veldrane
