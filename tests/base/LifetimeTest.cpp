/*
 * Checks who keeps objects, listeners and services alive, and when they go. Thing and Special show
 * virtual dispatch from init; the Service types write their shutdown and destruction to the shared
 * events text, whose order is then compared.
 */
#include "base/Errors.h"
#include "base/Runtime.h"
#include "base/ScriptErrors.h"
#include "base/Signal.h"

#include <gmock/gmock.h>

#include <memory>

namespace veldrane {
namespace {

struct Thing : Object {
    // A constructor would reach only Thing's own describe; init runs once the whole object exists.
    void init() override { described = describe(); }
    virtual std::string describe() const { return "thing"; }

    std::string described;
};

struct Special final : Thing {
    std::string describe() const override { return "special"; }
};

TEST(Ref, InitReachesTheFinalClassAndWeakLinksExpire) {
    const std::size_t before = Object::LiveCount();
    Ref<Thing> thing = make<Special>();
    const Weak<Thing> weak = thing;
    EXPECT_EQ(weak.lock().as<Special>()->described, "special");

    thing.reset();
    EXPECT_FALSE(weak.lock());
    EXPECT_EQ(Object::LiveCount(), before);
    // The error names the reference's declared type, as the object itself is gone.
    EXPECT_THAT([&] { thing->describe(); }, testing::ThrowsMessage<ScriptError>(testing::HasSubstr("Thing")));
}

TEST(Ref, GuardHoldsItsOwnerDuringTheCallAndIsSilentAfterwards) {
    Ref<Thing> owner = make<Thing>();
    // The callback captures a raw pointer, so only the guard can keep the object alive once the
    // sole reference is reset. The second call finds no owner and returns an empty string.
    const auto callback = owner->guard([&owner, self = owner.get()] {
        owner.reset();
        return self->described;
    });
    EXPECT_EQ(callback(), "thing");
    EXPECT_EQ(callback(), "");

    Lifetime lifetime;
    int calls = 0;
    const auto guarded = lifetime.guard([&](int by) { calls += by; });
    guarded(1);
    lifetime.reset();
    guarded(1);
    EXPECT_EQ(calls, 1);
}

TEST(Signal, ListenersMayAddAndRemoveDuringDispatch) {
    Signal<> signal;
    std::string heard;
    Connection first, second, late;
    // In the first round the second listener is removed before its turn, and the late one, added
    // meanwhile, has to wait. The second round reaches only the late one, which leaves one
    // listener.
    first = signal.connect([&] {
        first.disconnect();
        second.disconnect();
        late = signal.connect([&] { heard += "late "; });
        heard += "first ";
    });
    second = signal.connect([&] { heard += "second "; });
    signal.connectOnce([&] { heard += "once "; }).keep();

    signal();
    signal();
    EXPECT_EQ(heard, "first once late ");
    EXPECT_EQ(signal.size(), 1u);
}

TEST(Signal, AListenerMayDestroyTheSender) {
    auto signal = std::make_unique<Signal<int>>();
    Connections connections;
    int calls = 0;
    // The count goes up after the sender is destroyed, and the next listener must no longer be
    // called, so the total stays 1.
    connections += signal->connect([&](int) { signal.reset(), ++calls; });
    connections += signal->connect([&](int) { ++calls; });
    signal->emit(1);
    EXPECT_EQ(calls, 1);
}

TEST(Signal, DetachingReleasesWhatTheListenerCapturedEvenAfterAThrow) {
    Signal<> signal;
    const Ref<Thing> captured = make<Thing>();
    Connection connection = signal.connect([captured] { throw ScriptError("failed"); });
    EXPECT_THROW(signal(), ScriptError);
    connection = {};
    // Only the local reference is left: neither the listener nor the interrupted dispatch still
    // holds a copy.
    EXPECT_EQ(captured->useCount(), 1u);
}

// Lives outside the services, because their destructors still write to it while the runtime ends.
std::string events;

template <char Name> struct Service : Singleton<Service<Name>> {
    void shutdown() { events += {'s', Name}; }
    virtual ~Service() { events += {'~', Name}; }
};

TEST(Runtime, ShutsAllDownThenDestroysInReverseOrder) {
    events.clear();
    {
        const Runtime runtime;
        EXPECT_EQ(&Service<'a'>::GetInstance(), &Service<'a'>::GetInstance());
        Service<'b'>::GetInstance();
    }
    // Service a was made first, so b leads in both rounds, and no destructor runs before all
    // shutdowns are done.
    EXPECT_EQ(events, "sbsa~b~a");

    const Runtime next;
    // Existing looks without creating, and nothing carries over from the former runtime.
    EXPECT_EQ(Service<'a'>::Existing(), nullptr);
}

TEST(Runtime, InstallsHooksAndRefusesConstructionCycles) {
    struct Cyclic {
        // Asks for the very instance under construction, which has to throw instead of recursing
        // without end.
        Cyclic() { Runtime::get<Cyclic>(); }
    };
    const Runtime runtime;
    Runtime::install<Thing, Special>();
    EXPECT_EQ(Runtime::get<Thing>().described, "special");
    EXPECT_THROW(Runtime::get<Cyclic>(), ScriptError);
}

TEST(Runtime, ProtectHandsErrorsToTheHandler) {
    const Runtime runtime;
    std::string reported;
    const Connection handler = ScriptErrors::GetInstance().onError.connect([&](auto message) { reported = message; });
    EXPECT_FALSE(protect([] { throw ScriptError("broken"); }));
    EXPECT_EQ(reported, "broken");
}

} // namespace
} // namespace veldrane
