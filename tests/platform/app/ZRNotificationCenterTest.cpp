/*
 * Checks how the notification center passes values to observers and withstands what they do during
 * a post. Observers run inside post itself, so the results can be read as soon as it returns.
 */
#include "platform/app/ZRNotificationCenter.h"

#include "base/Errors.h"
#include "base/Json.h"
#include "platform/gfx/DeveloperAlerts.h"
#include "support/TestClient.h"

#include <gtest/gtest.h>

namespace veldrane::platform {
namespace {

class ZRNotificationCenterTest : public testing::Test {
protected:
    TestClient client;
    ZRNotificationCenter& center = ZRNotificationCenter::GetInstance();
};

TEST_F(ZRNotificationCenterTest, DeliversACopyKeyedByTextsWithObjectsUnchanged) {
    Value received;
    const Connection observer = center.addObserver("n", [&](const Notification& note) { received = note.userInfo; });
    const Value list = Value::list({5, 6});
    const Value object = make<Object>();

    center.post("n");
    EXPECT_EQ(json::encode(received), "{}");

    center.post("n", {{"count", 3}, {"ok", false}, {"list", list}});
    // The list arrives as a map with the keys "1" and "2", while the poster's own list, checked
    // next, stays a list.
    EXPECT_EQ(json::encode(received), R"({"count":3,"ok":false,"list":{"1":5,"2":6}})");
    EXPECT_EQ(json::encode(list), "[5,6]");

    // The observer listens to "n" alone, so the 1 posted under "other" does not replace the
    // object.
    center.postMany({{"n", {{"war", object}}}, {"other", {{"war", 1}}}});
    EXPECT_EQ(received["war"_k], object);
}

TEST_F(ZRNotificationCenterTest, ObserversMayRemoveEachOtherPostAgainOrThrow) {
    client.expectLog("broken observer");
    std::string calls;
    Connection removed;
    Connections observers;
    observers += center.addOneTimeObserver("n", [&](const Notification&) {
        calls += "once ";
        // Removed while the outer post is under way, the second observer is skipped by that post
        // as well. The inner post finds the one-time observer already gone, so it adds just "last
        // ", and the outer one then adds the other.
        center.removeObserver(removed);
        center.post("n");
    });
    removed = center.addObserver("n", [&] { calls += "removed "; });
    observers += center.addObserver("n", [] { throw ScriptError("broken observer"); });
    observers += center.addObserver("n", [&] { calls += "last "; });

    center.post("n");

    EXPECT_EQ(calls, "once last last ");
}

TEST_F(ZRNotificationCenterTest, RefusesAnEmptyObserverAndValuesThatContainThemselves) {
    client.expectLog("validateNotificationParameters() - invalid method or name");
    EXPECT_FALSE(center.addObserver("n", std::function<void()>()).connected());
    EXPECT_EQ(gfx::DeveloperAlerts::GetInstance().list().at(0).category, "Invalid Notification Parameters");

    const Connection observer = center.addObserver("n", [] {});
    Value cycle = Value::map();
    cycle.set("self", cycle);
    // Unlike an observer's error, this one reaches the poster.
    EXPECT_THROW(center.post("n", cycle), ScriptError);
    // Takes the map out of itself again, so that the cycle does not outlast the check.
    cycle.set("self", {});
}

} // namespace
} // namespace veldrane::platform
