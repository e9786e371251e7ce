/*
 * Checks HTTP at two levels. The first tests use form encoding alone and a client whose server is
 * scripted by the test; the rest send real requests to a sandbox process that serves a temporary
 * folder and can be told to fail in chosen ways. A request is only queued by the call and makes
 * progress while frames run, so each test enqueues, runs the client and then looks at the answer.
 * Transport failures arrive as an error, HTTP failures as a status code.
 */
#include "platform/net/HttpClient.h"

#include "platform/net/NetworkEngine.h"
#include "platform/storage/Files.h"
#include "support/SandboxProcess.h"
#include "support/TestClient.h"

#include <gmock/gmock.h>

#include <chrono>
#include <limits>
#include <thread>

namespace veldrane::platform {
namespace {

using Mode = SandboxFault::Mode;
using testing::ElementsAre;

TEST(Http, FormsCarryAnyBytes) {
    // The length is given because the bytes begin with a zero, at which a plain C string would
    // end.
    const HttpParams params{{"a b", "x&y=z+%"}, {"empty", ""}, {"bytes", std::string("\0\xff\n", 3)}};
    EXPECT_EQ(decodeForm(encodeForm(params)), params);
    // Decoding is lenient: a plus is a space, an empty part is skipped, a name without "=" gets an
    // empty value, and a broken percent escape stays as it is.
    EXPECT_EQ(decodeForm("a=1+2&&b&c=%zz%4"), (HttpParams{{"a", "1 2"}, {"b", ""}, {"c", "%zz%4"}}));
    EXPECT_EQ(withQuery("http://h/p?x=1", {{"y", "/"}}), "http://h/p?x=1&y=%2F");
}

TEST(HttpClient, AHandlerMayCancelOthersAndReleaseTheClient) {
    TestClient client;
    auto http = make<HttpClient>();
    std::vector<std::string> heard;
    const auto note = [&](const HttpResponse& response) { heard.push_back(response.url); };
    HttpClient::RequestId second = 0;
    // Captured by reference, since the id is known only after the next request has been queued.
    http->enqueueRequest({.url = "a"}, [&](const HttpResponse&) { http->cancel(second); });
    second = http->enqueueRequest({.url = "b"}, note);
    // The handler drops the last reference to the client and then still reads its response, so the
    // response must outlive the client. Request "d" is answered too but no longer heard.
    http->enqueueRequest({.url = "c"}, [&](const HttpResponse& response) { http.reset(), note(response); });
    http->enqueueRequest({.url = "d"}, note);
    // All four answers are ready before a frame runs, so the handlers of "a" and "c" act on others
    // that are already complete.
    for (const char* url : {"a", "b", "c", "d"})
        client.server().next(url).respond("");
    client.frames(2);
    EXPECT_THAT(heard, ElementsAre("c"));
}

// The order of the members matters: the folder is filled before the sandbox serves it, the client
// needs the sandbox, and destruction runs the other way, with the HTTP client going before the
// rest that it uses.
class RealHttp : public testing::Test {
protected:
    HttpResponse fetch(const HttpRequest& request) {
        std::vector<HttpResponse> responses;
        http->enqueueRequest(request, [&](const HttpResponse& response) { responses.push_back(response); });
        EXPECT_TRUE(client.runUntil([&] { return !responses.empty(); }));
        // More frames after the answer give a handler that is wrongly called twice the chance to
        // show.
        client.frames(3);
        EXPECT_EQ(responses.size(), 1u);
        // Throws if no answer came, which fails the test instead of reading an empty vector.
        return responses.at(0);
    }

    // Empty means that an answer arrived, whatever its status code.
    std::optional<HttpError::Code> errorOf(const HttpRequest& request) {
        const auto error = fetch(request).error;
        return error ? std::optional(error->code) : std::nullopt;
    }

    const std::string bytes = std::string(100'000, 'x');
    TemporaryDirectory content;
    FileResult written = files::write(content.path() + "/a b.txt", bytes);
    SandboxProcess sandbox{content.path()};
    TestClient client{{.sandbox = &sandbox}};
    Ref<HttpClient> http = make<HttpClient>();
    const std::string url = sandbox.contentUrl("a b.txt");
};

TEST_F(RealHttp, EachFailureGivesOneError) {
    auto& settings = NetworkEngine::GetInstance().settings;
    const std::string trusted = std::exchange(settings.trustedCertificate, "");
    EXPECT_EQ(errorOf({.url = url}), HttpError::Code::Certificate);
    settings.trustedCertificate = trusted;
    // Keeps the port and path but names another host. The certificate is trusted again by now, so
    // it is the name that doesn't match.
    EXPECT_EQ(errorOf({.url = "https://localhost" + url.substr(url.rfind(':'))}), HttpError::Code::Certificate);
    EXPECT_EQ(errorOf({.url = "file://" + trusted}), HttpError::Code::InvalidUrl);

    sandbox.fail({.mode = Mode::Truncate, .count = 1});
    EXPECT_EQ(errorOf({.url = url}), HttpError::Code::Interrupted);
    sandbox.fail({.mode = Mode::Stall});
    EXPECT_EQ(errorOf({.url = url, .timeout = 0.3}), HttpError::Code::Timeout);
    sandbox.refuse();
    EXPECT_EQ(errorOf({.url = url}), HttpError::Code::CannotConnect);

    sandbox.reset();
    EXPECT_EQ(fetch({.url = url}).body, bytes);
    // A missing file is a complete answer, not an error.
    EXPECT_EQ(fetch({.url = sandbox.contentUrl("missing")}).statusCode, 404);

    // The same delay of 0.6 s is too long for a timeout of 0.3 s and no trouble for one of 5 s.
    // The count of 2 makes it cover both requests.
    sandbox.fail({.mode = Mode::Delay, .count = 2, .seconds = 0.6});
    EXPECT_EQ(errorOf({.url = url, .timeout = 0.3}), HttpError::Code::Timeout);
    EXPECT_EQ(fetch({.url = url, .timeout = 5}).body, bytes);

    // A timeout too long to count in milliseconds is no limit at all, for an answer and for a download alike.
    const std::string path = client.scratchDirectory() + "/endless";
    for (const double endless : {1e300, std::numeric_limits<double>::infinity()}) {
        EXPECT_EQ(fetch({.url = url, .timeout = endless}).body, bytes);
        EXPECT_EQ(fetch({.url = url, .timeout = endless, .downloadPath = path}).statusCode, 200);
    }
}

TEST_F(RealHttp, ARequestsTimeRunsWhileItIsPolledSoAnAnswerThatCameWhileNothingPolledIsTaken) {
    constexpr double kTimeout = 3;
    // A pause between polls counts a second at most, so after it the request has the rest of its time to end in. A
    // connection that is already open lets it go out at once, and its answer come during the pause.
    ASSERT_EQ(fetch({.url = url}).body, bytes);
    std::optional<HttpResponse> answer;
    const auto keep = [&](const HttpResponse& response) { answer = response; };
    http->enqueueRequest({.url = url, .timeout = kTimeout}, keep);
    // Sends the request out before the pause; without this frame it would still be waiting in the
    // queue.
    client.frame();
    // A machine busy elsewhere, or a test that drives another client meanwhile: no poll for twice the timeout.
    std::this_thread::sleep_for(std::chrono::duration<double>(2 * kTimeout));
    // Of the 3 s, the pause of 6 s uses up one at most, which leaves about two for taking the
    // answer.
    ASSERT_TRUE(client.runUntil([&] { return answer.has_value(); }));
    EXPECT_FALSE(answer->error) << answer->error->message;
    EXPECT_EQ(answer->body, bytes);

    // Polled all along, the same timeout ends a request that gets no answer, and a gap between polls counts a little.
    sandbox.fail({.mode = Mode::Stall});
    answer.reset();
    http->enqueueRequest({.url = url, .timeout = kTimeout}, keep);
    client.frame();
    std::this_thread::sleep_for(std::chrono::duration<double>(2 * kTimeout));
    client.frame();
    EXPECT_FALSE(answer) << "the gap counted in full";
    // The limit of 12 s is for the test itself, and leaves the request ample room to reach its own
    // 3 s.
    ASSERT_TRUE(client.runUntil([&] { return answer.has_value(); }, 4 * kTimeout));
    ASSERT_TRUE(answer->error);
    EXPECT_EQ(answer->error->code, HttpError::Code::Timeout);
}

TEST_F(RealHttp, ADownloadThatDripsEndsOnceItsSizeShouldHaveArrived) {
    const std::string small = client.scratchDirectory() + "/small";
    ASSERT_TRUE(files::write(content.path() + "/small.txt", std::string(1000, 's')));
    // Twenty bytes a second never count as a stall, and would take 50 s; at the slowest rate allowed, 1 s would do.
    sandbox.fail({.match = "small.txt", .mode = Mode::Drip, .seconds = 0.05});
    const HttpRequest request{
        .url = sandbox.contentUrl("small.txt"), .timeout = 0.3, .downloadPath = small, .expectedBytes = 1000};
    // The expected size extends the 0.3 s just as far as the slowest allowed rate needs, so the
    // request ends long before the 50 s.
    EXPECT_EQ(errorOf(request), HttpError::Code::Timeout);
    EXPECT_FALSE(files::isFile(small));
}

TEST_F(RealHttp, APostIsNotRepeatedWhenItsKeptConnectionDies) {
    const HttpRequest ping{.url = sandbox.configuration()["server"].text() + "?_controller=ping&_action=time",
                           .method = HttpMethod::Post};
    // Leaves an open connection behind, which the next request uses again.
    EXPECT_TRUE(fetch(ping).isOk());
    sandbox.fail({.mode = Mode::Drop, .count = 1});
    EXPECT_EQ(errorOf(ping), HttpError::Code::Interrupted);
    // The second entry is the request that was dropped. A third would mean that the client sent
    // the post again, and a post may have taken effect before its connection died.
    EXPECT_THAT(sandbox.requests(), ElementsAre("ping/time", "ping/time"));
}

TEST_F(RealHttp, ADownloadReplacesItsFileOnlyWhenWhole) {
    const std::string path = client.scratchDirectory() + "/file";
    files::write(path, "old");
    sandbox.fail({.mode = Mode::Truncate, .count = 1});
    // The faults are used up in the order in which they were added: the first download is cut
    // short, the second gets the 503.
    sandbox.fail({.status = 503, .body = "busy", .count = 1});
    EXPECT_EQ(errorOf({.url = url, .downloadPath = path}), HttpError::Code::Interrupted);
    // The body of an error status is not written to the file, although the request itself
    // succeeds.
    EXPECT_EQ(fetch({.url = url, .downloadPath = path}).statusCode, 503);
    EXPECT_EQ(errorOf({.url = url, .downloadPath = path + "/no/folder"}), HttpError::Code::Storage);
    EXPECT_EQ(files::read(path), "old");
    // No partial download may be left beside the old file.
    EXPECT_THAT(files::list(client.scratchDirectory()), ElementsAre("file"));

    // Thirty downloads compete with the one fetched below. They have no handler, so the count of
    // pending requests tells when they are done.
    for (int i = 0; i < 30; ++i)
        http->enqueueRequest({.url = url, .downloadPath = path + std::to_string(i)}, nullptr);
    EXPECT_EQ(fetch({.url = url, .downloadPath = path}).wireBytes, bytes.size());
    ASSERT_TRUE(client.runUntil([&] { return http->pendingCount() == 0; }));
    // Compared inside EXPECT_TRUE so that a failure prints the name and not 100,000 bytes.
    for (const std::string& name : files::list(client.scratchDirectory()))
        EXPECT_TRUE(files::read(client.scratchDirectory() + "/" + name) == bytes) << name;
    EXPECT_EQ(files::list(client.scratchDirectory()).size(), 31u);
}

} // namespace
} // namespace veldrane::platform
