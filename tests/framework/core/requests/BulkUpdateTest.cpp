/*
 * Takes one list through the bulk update handshake: a request comes first, the answer grants or
 * withdraws the update, and a granted one can be completed a single time.
 */
#include "framework/core/requests/BulkUpdate.h"

#include "support/TestClient.h"

#include <gmock/gmock.h>

namespace veldrane {
namespace {

TEST(BulkUpdate, HoldsRedrawsUntilTheListHasRedrawnOnce) {
    TestClient client;
    BulkUpdateHandler list;
    list.onBulkUpdateLoad();
    BulkUpdateUtils::receiveBulkUpdate(true);
    EXPECT_TRUE(client.logged("Received bulk update without a pending request"));

    BulkUpdateUtils::requestBulkUpdate();
    // The answer is still outstanding, so there is nothing to complete yet.
    EXPECT_FALSE(list.tryToCompleteBulkUpdate());
    BulkUpdateUtils::receiveBulkUpdate(false);
    EXPECT_FALSE(list.hasBulkUpdate());

    BulkUpdateUtils::requestBulkUpdate();
    BulkUpdateUtils::receiveBulkUpdate(true);
    EXPECT_TRUE(list.hasBulkUpdate());
    EXPECT_TRUE(list.tryToCompleteBulkUpdate());
    EXPECT_FALSE(list.tryToCompleteBulkUpdate());

    list.onBulkUpdateUnload();
    // An unloaded list no longer takes part, even when a new request is made.
    BulkUpdateUtils::requestBulkUpdate();
    EXPECT_FALSE(list.hasBulkUpdate());
}

} // namespace
} // namespace veldrane
