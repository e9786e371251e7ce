/*
 * Turns an HTTP response into a `NetAnswer`, testing in turn the transport, the status and the
 * body. The first message of the body is the outcome of the request, and the rest are kept for the
 * caller. Failures found on this side go through `failure`, refusals by the server through
 * `refusal`, so both end up in the same `error` field.
 */
#include "framework/net/NetAnswer.h"

#include "base/Json.h"
#include "platform/net/Http.h"

#include <fmt/core.h>

namespace veldrane {
namespace {

// Added to the HTTP status to form the error code: status 503 gives 2503.
constexpr int kCodeStatusBase = 2000;
constexpr int kCodeCannotConnect = 4422;
constexpr int kCodeInvalidAnswer = 4477;

// The payload repeats text and code in a map with the detail, the same form in which `refusal`
// passes on the server's content.
NetAnswer failure(NetError::Kind kind, int code, const std::string& detail) {
    const std::string text =
        kind == NetError::Kind::Connection ? "error_network_failure_client" : "error_network_failure_server";
    return {.error = NetError{kind, text, code, {{"error", text}, {"code", code}, {"detail", detail}}}};
}

NetError refusal(const Value& content) {
    const std::string reason = content["reason"_k].text();
    // An unknown or missing reason counts as a plain refusal, so a new reason from the server
    // needs no change here to be reported.
    const auto kind = reason == "rate_limit" ? NetError::Kind::RateLimited
                      : reason == "session"  ? NetError::Kind::NoSession
                                             : NetError::Kind::Refused;
    return {.kind = kind, .error = content["error"_k].text(), .payload = content};
}

} // namespace

NetAnswer NetAnswer::Read(const platform::HttpResponse& response) {
    if (response.error)
        return failure(NetError::Kind::Connection, kCodeCannotConnect, response.error->message);
    if (!response.isOk())
        return failure(NetError::Kind::Server, kCodeStatusBase + response.statusCode,
                       fmt::format("HTTP status {}", response.statusCode));

    // Stands as the detail when the body decodes but its first message is neither a response nor
    // an error.
    std::string reason = "no outcome";
    const Value messages = json::decode(response.body, &reason).value_or(Value());
    const std::string type = messages.at(0)["type"_k].text();
    if (type != "response" && type != "error")
        return failure(NetError::Kind::Server, kCodeInvalidAnswer,
                       fmt::format("unusable answer of {} bytes: {}", response.body.size(), reason));

    const Value content = messages.at(0)["content"_k];
    // Read before the type is looked at again, so a refused request still carries its data and the
    // server time.
    NetAnswer answer{.data = content["data"_k], .serverTime = content["time"_k].optionalNumber()};
    if (type == "error")
        answer.error = refusal(content);
    // Starts at 1 because message 0 is the outcome. Of three messages, the last two are kept in
    // their order, also when the outcome is an error.
    for (std::size_t i = 1; i < messages.size(); ++i)
        answer.messages.push_back(messages.at(i));
    return answer;
}

} // namespace veldrane
