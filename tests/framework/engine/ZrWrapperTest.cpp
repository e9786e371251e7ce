/*
 * Checks when the promises for a wrapped object settle: at once if there is an object, otherwise
 * when one is set or cleanup rejects them.
 */
#include "framework/engine/ZrWrapper.h"

#include <gtest/gtest.h>

namespace veldrane {
namespace {

TEST(ZrWrapper, PromisesWaitForAnObjectAndSettleOnce) {
    const auto wrapper = make<ZrWrapper>();
    const auto object = make<Object>();
    std::string order;
    const auto first = wrapper->promiseGetZrObject();
    first.next([&] { order += "a"; });
    wrapper->promiseGetZrObject().next([&] { order += "b"; });

    // Setting null is not an arrival, so both promises go on waiting.
    wrapper->setZrObject(nullptr);
    EXPECT_EQ(order, "");
    wrapper->setZrObject(object);
    wrapper->promiseGetZrObject().next([&] { order += "c"; });
    // Cleanup drops the object but leaves settled promises and their value alone.
    wrapper->cleanup();

    EXPECT_EQ(order, "abc");
    ASSERT_TRUE(first.isFulfilled());
    EXPECT_EQ(*first.value(), object);
    EXPECT_FALSE(wrapper->getZrObject());
}

TEST(ZrWrapper, CleanupRejectsOnlyThePromisesThatWereWaiting) {
    const auto wrapper = make<ZrWrapper>();
    // Starts out rejected, so finding it pending proves that the handler ran during cleanup and
    // that the promise it asked for was not rejected in the same pass.
    ZrWrapper::ObjectPromise askedAgain = ZrWrapper::ObjectPromise::Reject();
    wrapper->promiseGetZrObject().catch_([&] { askedAgain = wrapper->promiseGetZrObject(); });

    wrapper->cleanup();
    EXPECT_TRUE(askedAgain.isPending());

    wrapper->setZrObject(make<Object>());
    EXPECT_TRUE(askedAgain.isFulfilled());
}

} // namespace
} // namespace veldrane
