/*
 * Drives a batch request against a scripted server: the same action is sent again for as long as
 * the batch counts as unfinished, a modal stays open meanwhile, and the finish callback reports
 * once at the end. The fixture logs in first, and answer runs a client frame after each response
 * so that the batch gets to handle it. The finish callback condenses its arguments into the
 * outcome string, which the tests compare.
 */
#include "framework/core/requests/BatchRequest.h"

#include "base/Errors.h"
#include "platform/app/Application.h"
#include "support/ScriptedServer.h"
#include "support/TestClient.h"

#include <fmt/core.h>
#include <gmock/gmock.h>

namespace veldrane {
namespace {

struct Modal final : Object {
    void Close() { closed = true; }
    bool closed = false;
};

struct Popups final : PopupHooks {
    OpenedDocument LoadModal(std::string_view documentName) override {
        name = documentName;
        return document = make<Modal>();
    }

    // Holding a reference here lets a test read closed even after the batch is over.
    Ref<Modal> document;
    std::string name;
};

class Batches : public testing::Test {
protected:
    Batches() {
        client.server().logIn();
        client.frame();
    }

    // The finish callback also tries to start another batch. That must be refused, since the batch
    // still counts as active until this callback has returned.
    BatchRequest::Options openAll() {
        return {.controller = "gift",
                .action = "open_all",
                .params = {{"count", 9}},
                .onFinished = [this](const std::vector<Value>& responses, bool success, const Value& params) {
                    outcome = fmt::format("{} {} {}", responses.size(), success, params["count"].text("none"));
                    EXPECT_FALSE(BatchRequest::Start(openAll()));
                }};
    }

    ScriptedRequest& request() { return client.server().next("gift/open_all"); }
    void answer(const Value& data) {
        request().answer(data);
        client.frame();
    }

    TestClient client;
    Popups& popups = Runtime::install<PopupHooks, Popups>();
    std::string outcome;
};

TEST_F(Batches, RepeatWhileUnfinishedAndRefuseASecondStart) {
    EXPECT_TRUE(BatchRequest::Start(openAll()));
    EXPECT_FALSE(BatchRequest::Start(openAll()));
    EXPECT_TRUE(client.logged("Tried to start a batch request while one was already active"));
    answer({{"unfinished", true}});
    EXPECT_EQ(popups.name, "batch_request_popup.rml");
    EXPECT_FALSE(popups.document->closed);
    // Without an onResponse callback the unfinished flag of the response decides, and the request
    // is repeated with its old parameters.
    EXPECT_EQ(request().params["count"].integer(), 9);
    answer({{"unfinished", false}});
    EXPECT_EQ(outcome, "2 true 9");
    EXPECT_TRUE(popups.document->closed);
    EXPECT_TRUE(BatchRequest::Start(openAll()));
}

TEST_F(Batches, TheResponseCallbackSteersAndAFailureEnds) {
    BatchRequest::Options options = openAll();
    options.onResponse = [](const Value& response) {
        // The returned parameters are those of the next request, so count goes from 9 to the 5
        // that the response left.
        return BatchRequest::NextRequest{.unfinished = true, .params = {{"count", response["left"]}}};
    };
    BatchRequest::Start(options);
    answer({{"left", 5}});
    EXPECT_EQ(request().params["count"].integer(), 5);
    client.expectLog("A BatchRequest error occurred");
    request().fail("no_gifts");
    client.frame();
    // The failed request adds no response: one was collected, and the parameters are those in
    // force at the failure.
    EXPECT_EQ(outcome, "1 false 5");
    EXPECT_TRUE(popups.document->closed);
}

TEST_F(Batches, ACallbackThatThrowsDoesNotBlockLaterOnes) {
    platform::Application::GetInstance().delegate().error = [](const std::string&) { return true; };
    client.allowLog("boom");
    BatchRequest::Options options = openAll();
    options.onResponse = [](const Value&) -> BatchRequest::NextRequest { throw ScriptError("boom"); };
    BatchRequest::Start(options);
    // The response callback throws in here. The modal must close and the active state must end all
    // the same, or the Start below would be refused.
    answer(Value::map());
    EXPECT_TRUE(popups.document->closed);
    EXPECT_TRUE(BatchRequest::Start(openAll()));
}

} // namespace
} // namespace veldrane
