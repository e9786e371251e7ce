/*
 * Takes document controllers from registration through loading, events and requests to closing,
 * and checks that nothing of them runs or stays in memory afterwards. A controller is registered
 * under a page name and starts when that page is opened. Callbacks made by the fixture's note()
 * add to one list, so the order and number of calls can be compared. The later tests cover inline
 * handlers, the limits on downloaded markup and placeholder pages.
 */
#include "framework/data/SyncedData.h"
#include "framework/data/SyncedRegistry.h"
#include "framework/data/Watcher.h"
#include "framework/ui/documents/Documents.h"
#include "framework/ui/documents/RocketUtils.h"
#include "framework/ui/documents/scripts/GlobalFunctions.h"
#include "framework/ui/documents/scripts/InlineHandlers.h"
#include "platform/rml/Context.h"
#include "support/Screen.h"
#include "support/ScriptedServer.h"
#include "support/TestClient.h"

#include <gmock/gmock.h>

namespace veldrane {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;

struct DocumentControllerTest : testing::Test {
    // The callback keeps its own copy of the text but only a pointer to the fixture, so it must
    // not outlive the test.
    std::function<void()> note(std::string what) {
        return [this, what] { notes.push_back(what); };
    }

    // Declared before the client, so it is destroyed after it and can still take a note during
    // teardown.
    std::vector<std::string> notes;
    TestClient client;
    Screen screen{client};
};

/// The example of docs/screens.md.
class DonatePopup final : public DocumentController {
    // `publish` makes `add` callable from the markup's onclick, and `bind` shows `_offer` as
    // `offer`. A tap on "more" thus runs add(10), sets the amount from 10 to 20, and the bound
    // element follows without further code.
    void onLoad() override {
        setLocalizedText("title", param("title"));
        setVisible("hint", param("first_time").truthy());
        closeOnClick("cancel");
        onClick("give", [this] { give(); });
        publish("add", [this](int more) { _offer->set("amount", amount() + more); });
        bind({{"offer", _offer}});
    }

    int amount() const { return _offer->get("amount").integer(); }

    // The amount is read when the button is tapped. Closing is left to the callback, so a refused
    // request leaves the popup open for another try.
    void give() {
        waitRequest("give", {.controller = "alliance",
                             .action = "donate",
                             .params = {{"amount", amount()}},
                             .callback = [this](const Value&) { close(); }});
    }

    Ref<Watcher> _offer = make<Watcher>(Value{{"amount", 10}});
};

TEST_F(DocumentControllerTest, RunsAScreenFromOpeningToFreeing) {
    Documents::Register<DonatePopup>("donate_popup.rml");
    // The test holds weak references only; a strong one would keep the page alive and make the
    // checks for freeing at the end fail.
    const Weak<UIDocument> document = screen.openMarkup(R"x(
        <div id="title"/><div id="hint"/><div id="amount" qd-bind="offer.amount"/>
        <div id="more" onclick="add(10)"/><div id="give"/>)x",
                                                        {{"title", "Donate"}}, "donate_popup.rml");
    const Weak<DonatePopup> controller = DocumentController::Of<DonatePopup>(document.lock());
    EXPECT_FALSE(controller.expired());
    EXPECT_EQ(screen.text("title"), "Donate");
    EXPECT_FALSE(screen.isVisible("hint"));
    screen.tap("more");
    EXPECT_EQ(screen.text("amount"), "20");

    screen.tap("give");
    EXPECT_TRUE(screen.find(kLoadingSpinnerId));
    // A refusal has to take the spinner away again, as the popup stays open and is used once more
    // below.
    client.server().next("alliance/donate").fail("refused");
    client.frame();
    EXPECT_FALSE(screen.find(kLoadingSpinnerId));

    // The second tap comes while the request is still waiting and sends nothing. The count of 2
    // below is the refused request plus one of these taps.
    screen.tap("give");
    screen.tap("give");
    client.server().next("alliance/donate").answer();
    client.frame();
    EXPECT_EQ(client.server().count("alliance/donate"), 2);
    EXPECT_TRUE(controller.expired());
    EXPECT_TRUE(document.expired());
}

// Starts one piece of deferred work of each kind, closes the document, and then triggers them one
// after another.
TEST_F(DocumentControllerTest, ClosingLeavesNothingThatFires) {
    SyncedClass& forts = SyncedData::_subclass("Fort", "fort", SyncMode::SyncManual);
    std::function<void()> guarded;
    Documents::Register("busy", [&](DocumentController& page) {
        page.after(1, note("after"));
        page.observe("ping", note("ping"));
        page.netRequest({.controller = "a", .action = "b", .callback = [this](const Value&) { note("answer")(); }});
        page.publish("fire", note("binding"));
        // Binding needs a frame, and the document closes before one has passed, so neither
        // "binding" nor "bound" may be noted.
        page.bind({}, note("bound"));
        page.onClose(note("closed"));
        // The guarded function is kept outside the page and called after the close, when it must
        // do nothing.
        guarded = page.guard(note("guarded"));
    });
    client.writeContent("busy.rml", "<body><div qd-bind='fire()'/></body>");
    const Ref<UIDocument> document = screen.context().LoadDocument("busy.rml");
    // This timer also fires during setup, which is why "tick" is in the final list although no
    // time passes before the close.
    setupTimer(*document, "tick", note("tick"));
    setupClassListener(*document, forts, note("class"));
    netRequest(
        *document,
        {.controller = "a", .action = "c", ._onError = [](const NetError&) { ADD_FAILURE(); }, ._noqueue = true});

    document->Close();
    guarded();
    // A closed document accepts no new timer; the refusal shows as false.
    EXPECT_FALSE(setupTimer(*document, "late", note("late")));
    ZRNotificationCenter::GetInstance().post("ping");
    SyncedRegistry::GetInstance().apply({{"fort", {{"1", {{"level", 1}}}}}});
    client.frame();
    // Both requests are still open on the server. The answer and the refusal arrive for a page
    // that is gone, and neither callback may run.
    client.server().next("a/b").answer();
    client.server().next("a/c").fail("refused");
    client.advance(3);
    EXPECT_THAT(notes, ElementsAre("tick", "closed"));
}

TEST_F(DocumentControllerTest, ManagedTimersAndListenersAreOneToAKey) {
    SyncedClass& forts = SyncedData::_subclass("Fort", "fort", SyncMode::SyncManual);
    const Ref<UIDocument> document = screen.openMarkup("");
    // "once" waits 1.5 seconds for its single call. "tick" fires at setup and again before 1.6
    // seconds have passed, hence the order tick, tick, once.
    EXPECT_TRUE(setupTimer(*document, "once", note("once"), 1.5, false));
    EXPECT_TRUE(setupTimer(*document, "tick", note("tick")));
    EXPECT_TRUE(setupClassListener(*document, forts, note("class")));
    client.advance(1.6);
    SyncedRegistry::GetInstance().apply({{"fort", {{"1", {{"level", 1}}}}}});
    EXPECT_THAT(notes, ElementsAre("tick", "tick", "once", "class"));

    // A key stays taken after its timer has fired, until it is cleaned up. The second listener is
    // refused as well, because the class itself is the key.
    EXPECT_FALSE(setupTimer(*document, "once", note("again")));
    EXPECT_FALSE(setupClassListener(*document, forts, note("again")));
    EXPECT_TRUE(cleanupTimer(*document, "tick"));
    EXPECT_FALSE(cleanupTimer(*document, "tick"));
    EXPECT_TRUE(cleanupClassListener(*document, forts));
    EXPECT_FALSE(cleanupClassListener(*document, forts));
    EXPECT_EQ(client.countLogged("Setup failed"), 2);
    EXPECT_EQ(client.countLogged("Cleanup failed"), 2);
    // Had "tick" or "class" survived the cleanup, or "once" repeated itself, there would be more
    // than the four notes.
    client.advance(2);
    EXPECT_EQ(notes.size(), 4u);
}

TEST_F(DocumentControllerTest, InlineHandlersAreResolvedWhenTheyFireAndKeepTheirArgumentsAsData) {
    // The markup is opened before `say` is registered, which works because a handler looks its
    // functions up when it fires. `elem` is the tapped element and `data` holds the parameters of
    // the page.
    const Ref<UIDocument> document = screen.openMarkup("<div id='b' onclick='say(elem.id, data.n)'/>", {{"n", 1}});
    GlobalFunctions::Register("say",
                              [this](std::string text, double n) { notes.push_back(formatText("%s %s", text, n)); });
    screen.tap("b");
    // The text contains a quote, a call and double braces. It has to reach `say` unchanged as one
    // argument: nothing in it may end the literal or run.
    screen.find("b")->SetAttribute("onclick", scriptHandler("say", "'); closeDocument(); --{{x}}", -2.5));
    screen.tap("b");
    // A function in the document's own scope goes before the global one of the same name.
    document->GetScope().set("say", Value::function(note("own")));
    screen.tap("b");
    EXPECT_THAT(notes, ElementsAre("b 1", "'); closeDocument(); --{{x}} -2.5", "own"));

    client.expectLog("Not a valid handler: say(");
    screen.find("b")->SetAttribute("onclick", "say(");
    screen.tap("b");
}

// Markup loaded from memory counts as downloaded. It can call what was registered for downloads,
// and closeDocument, but not `spend`.
TEST_F(DocumentControllerTest, DownloadedMarkupReachesOnlyTheAllowList) {
    GlobalFunctions::Register("spend", note("spend"));
    GlobalFunctions::RegisterForDownloads("retry", note("retry"));
    // Fails the test if the script tag below manages to start a local controller.
    Documents::Register("bank", [](DocumentController&) { ADD_FAILURE(); });
    client.writeContent("bank.rml", "<body onload='spend()'/>");
    client.expectLog("Cannot evaluate spend()");

    // Three ways out are tried: the script tag, the onload call and the iframe, whose page would
    // itself call spend(). The onload call is logged as one that cannot be evaluated.
    const Ref<UIDocument> page = screen.context().LoadDocumentFromMemory(R"x(
        <rml><head><script src="bank"/></head><body onload="spend()">
        <div id="ok" style="height: 20px" onclick="retry(); closeDocument()"/><iframe src="bank.rml"/></body></rml>)x");
    screen.tap("ok");
    EXPECT_TRUE(page->IsUnloaded());

    Documents::Register("mail", [](DocumentController& mail) {
        // The mark covers the children too, so it holds for `bait`. It must be set before bind(),
        // which would otherwise evaluate spend() at once.
        InlineHandlers::MarkAsDownloaded(*mail.find("letter"));
        mail.bind();
    });
    screen.openMarkup("<div id='letter'><div id='bait' onclick='spend()' qd-bind='spend()'/></div>", {}, "mail.rml");
    screen.tap("bait");
    EXPECT_THAT(notes, ElementsAre("retry"));
}

TEST_F(DocumentControllerTest, APlaceholderStandsInWhileTheContentLacksThePage) {
    // The placeholder answers to the name of the missing page, so callers can open it, look it up
    // and ask for its title as usual.
    Documents::RegisterPlaceholder("hall_of_fame.rml", "Hall of Fame");
    const Ref<UIDocument> page = screen.open("hall_of_fame.rml");
    EXPECT_TRUE(screen.isOpen("hall_of_fame.rml"));
    EXPECT_EQ(callScript(page, "getTopTitle").text(), "Hall of Fame");
    EXPECT_EQ(screen.text("title"), "Hall of Fame");
    EXPECT_EQ(screen.text("message"), "The sample content does not include this page.");
    screen.tap("close");
    EXPECT_THAT(screen.documents(), IsEmpty());

    // Real content under the same name goes before the placeholder, even though that is still
    // registered.
    screen.openMarkup("<div id='real'/>", {}, "hall_of_fame.rml");
    EXPECT_TRUE(screen.find("real"));
}

} // namespace
} // namespace veldrane
