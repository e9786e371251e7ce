/*
 * Tests the ways of calling back: events with plain and method listeners, the global event queue,
 * chains of callbacks and functors bound to a document. The callbacks append to a string or a
 * counter that the test owns, so its final content shows both which ones ran and in what order.
 * Much of this concerns changes made during a call, such as listeners that are removed, callbacks
 * that are added, or an event or chain that destroys itself.
 */
#include "base/Errors.h"
#include "framework/core/events/CallbackChain.h"
#include "framework/core/events/EventManager.h"
#include "framework/core/events/Functor.h"
#include "framework/core/events/LuaEvent.h"
#include "framework/core/hooks/DiagnosticsHooks.h"
#include "framework/core/hooks/TutorialHooks.h"
#include "support/TestClient.h"

#include <gmock/gmock.h>

namespace veldrane {
namespace {

struct Listener final : Object {
    explicit Listener(std::string& notes) : trail(notes) {}
    void first(int value) { trail += std::to_string(value); }
    void second() { trail += "s"; }

    // Refers to the test's string, which therefore has to outlive the listener and still holds the
    // trail after it is gone.
    std::string& trail;
};

TEST(LuaEvent, CallsPlainListenersFirstAndEachMethodOnce) {
    std::string trail;
    LuaEvent<int> event;
    Ref<Listener> listener = make<Listener>(trail);
    event.addListener(listener.get(), &Listener::first);
    // Adding the same method again has no effect, so the 1 appears once in the trail.
    event.addListener(listener.get(), &Listener::first);
    event.addListener(listener.get(), &Listener::second);
    const Connection plain = event.addListener([&](int value) {
        trail += "p";
        // A removal during a call already counts for that call: the second round gives "ps" and no
        // 2.
        if (value == 2)
            event.removeListener(listener.get(), &Listener::first);
    });
    event(1);
    event(2);
    // The event does not keep the listener alive. Once it is gone its methods are passed over, and
    // the third round leaves just "p".
    listener.reset();
    event(3);
    EXPECT_EQ(trail, "p1spsp");
}

TEST(LuaEvent, SurvivesAListenerThatDestroysIt) {
    std::string trail;
    auto event = std::make_unique<LuaEvent<int>>();
    const Ref<Listener> listener = make<Listener>(trail);
    event->addListener(listener.get(), &Listener::first);
    // Plain listeners go first although this one was added last. It destroys the event, and the
    // method listener is then not called.
    event->addListener([&](int) { event.reset(); }).keep();
    (*event)(1);
    EXPECT_EQ(trail, "");
}

TEST(EventManager, PostsLaterAndIsolatesFailingListeners) {
    using EventManager::Event;
    TestClient client;
    std::string heard;
    // Added before the working listener, to show that its exception is logged and does not keep
    // the next one from running.
    const Connection failing = EventManager::AddListener(Event::EndSlice, [] { throw ScriptError("boom"); });
    Connection listener = EventManager::AddListener(Event::EndSlice, [&](Arguments sent) { heard += sent[1].text(); });

    // Posting only queues the event; the listeners run in the next frame.
    EventManager::Post(Event::EndSlice, {3, "skipped"});
    EXPECT_EQ(heard, "");
    client.frame();
    EventManager::Post(Event::EndSlice, {4, "unheard"});
    // Listeners are looked up at delivery, so the event posted just before is not heard.
    EventManager::RemoveListener(Event::EndSlice, listener);
    client.frame();
    EXPECT_EQ(heard, "skipped");
    EXPECT_TRUE(client.logged("callback failed with error: boom"));

    EventManager::Send(static_cast<Event>(15));
    EXPECT_TRUE(client.logged("Event 15 is not defined"));
}

// An active tutorial changes what the chain does with errors: it shows a message and returns the
// collected texts, where it otherwise returns nothing.
struct ActiveTutorial final : TutorialHooks {
    bool isActive() const override { return true; }
    void showError(std::string_view message) override { shown = message; }
    std::string shown;
};

struct ActionLog final : DiagnosticsHooks {
    void recordScriptError(std::string_view text) override { last = text; }
    std::string last;
};

TEST(CallbackChain, RunsPastFailuresAndReportsThemToATutorial) {
    TestClient client;
    const ActionLog& actions = Runtime::install<DiagnosticsHooks, ActionLog>();
    std::string trail;
    CallbackChain chain;
    chain.addCallback([&] { trail += "a"; }, true, "first");
    // The flag true makes a callback run once. The one added here during the run waits for the
    // next run, so the trail is "a" first and "alate" after the second.
    chain.addCallback([&] { chain.addCallback([&] { trail += "late"; }, true); }, true);
    chain.addCallback([] { throw ScriptError("one"); });
    chain.addCallback([] { throw ScriptError("two"); });
    EXPECT_EQ(chain.executeAll(), std::nullopt);
    EXPECT_EQ(trail, "a");
    // The log keeps the latest report, so "two" shows that the chain went on after "one".
    EXPECT_EQ(actions.last, "[CallbackChain:executeAll()]two");

    const ActiveTutorial& tutorial = Runtime::install<TutorialHooks, ActiveTutorial>();
    EXPECT_EQ(chain.executeAll(), "one\n\ntwo");
    EXPECT_EQ(tutorial.shown, "CallbackChain Error");
    EXPECT_EQ(trail, "alate");
    // The three callbacks that run once are used up; the two that throw remain.
    EXPECT_EQ(chain.getNumCallbacks(), 2);
}

TEST(CallbackChain, StopsWhenACallbackDestroysIt) {
    TestClient client;
    bool reached = false;
    auto chain = std::make_unique<CallbackChain>();
    // The chain is gone after this callback, so it must not touch its own list again to reach the
    // next one.
    chain->addCallback([&] { chain.reset(); }, true);
    chain->addCallback([&] { reached = true; });
    chain->executeAll();
    EXPECT_FALSE(reached);
}

TEST(Functor, GoesSilentWhenItsDocumentUnloads) {
    // Has just what the functor needs of a document: a way to hear of the unloading and a flag for
    // one that is already unloaded.
    struct Document {
        Connection AddUnloadListener(std::function<void()> listener) { return unload.connect(std::move(listener)); }
        bool IsUnloaded() const { return unloaded; }
        Signal<> unload;
        bool unloaded = false;
    } document, gone{.unloaded = true};
    int total = 0;
    const std::function<void(int)> answer = doc_functor(&document, [&](int value) { total += value; });
    const std::function<void(int)> late = doc_functor(&gone, [&](int value) { total += 10 * value; });
    answer(1);
    late(1);
    // The flag stays false here, so it is the signal that silences `answer`, whereas `late` is
    // silent from the start because of the flag. The total is 1, not 1 + 10 + 2.
    document.unload();
    answer(2);
    EXPECT_EQ(total, 1);
}

} // namespace
} // namespace veldrane
