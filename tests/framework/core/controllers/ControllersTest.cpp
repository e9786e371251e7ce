/*
 * Covers how shared objects come into being and are replaced: controllers made on demand or in
 * bulk, delegates stacked per interface, finalizers at a restart, and the assertion helper.
 * Registrations go to shared managers and not to objects the tests hold, so a client is created
 * before anything else.
 */
#include "framework/core/ClassUtils.h"
#include "framework/core/LangUtils.h"
#include "framework/core/controllers/BaseController.h"
#include "framework/core/controllers/DelegateManager.h"
#include "support/TestClient.h"

#include <gmock/gmock.h>

namespace veldrane {
namespace {

struct Early final : BaseController<Early> {};
struct Late final : LegacyBaseController<Late> {};

TEST(Controllers, InitializeAllMakesOnlyTheMissingOnes) {
    TestClient client;
    Controllers::Register<Early, Late>();
    const Early* early = &Early::GetInstance();
    // Registering makes no instance; `Early` exists because it was asked for above.
    EXPECT_EQ(Late::Existing(), nullptr);
    Controllers::InitializeAll();
    EXPECT_EQ(Early::Existing(), early);
    EXPECT_NE(Late::Existing(), nullptr);
}

struct IGreeter : IDelegate {
    virtual int greet() const = 0;
};

template <int N> struct Greeter final : IGreeter {
    int greet() const override { return N; }
};

TEST(DelegateManager, TheLastRegisteredIsInCharge) {
    TestClient client;
    // Taken before anything is registered: the dispatcher looks up the delegate at the time of
    // use, so it follows later changes.
    const auto greeter = DelegateDispatcher<IGreeter>::GetDispatcher();
    DelegateManager::Register<Greeter<1>, IGreeter>();
    DelegateManager::Register<Greeter<2>, IGreeter>();
    EXPECT_EQ(greeter->greet(), 2);
    EXPECT_NE(greeter(), greeter.get());
    // The removed delegate is handed back still usable, and the one registered before it takes
    // over.
    EXPECT_EQ(DelegateManager::Unregister<IGreeter>()->greet(), 2);
    EXPECT_EQ(greeter->greet(), 1);
    DelegateManager::Unregister<IGreeter>();
    client.expectLog("No delegate registered for IGreeter");
    EXPECT_FALSE(greeter.get());
}

TEST(ClassUtils, FinalizersSkipARestart) {
    TestClient client;
    int runs = 0;
    // This temporary dies at the end of the statement, which accounts for the one run. The
    // finalizer held by the runtime adds none at the restart.
    ClassUtils::Finalizer().set_finalizer([&] { ++runs; });
    Runtime::get<ClassUtils::Finalizer>().set_finalizer([&] { ++runs; });
    client.restart();
    EXPECT_EQ(runs, 1);
}

TEST(LangUtils, SafeAssertLogsOnlyAFailure) {
    TestClient client;
    client.expectLog("assertion failed!");
    client.expectLog("no slot 3");
    // Zero counts as true here, unlike in C++; false and an empty reference fail.
    EXPECT_TRUE(safe_assert(Value(0), "unseen"));
    EXPECT_FALSE(safe_assert(false));
    EXPECT_FALSE(safe_assert(Ref<Object>(), "no slot %s", 3));
}

} // namespace
} // namespace veldrane
