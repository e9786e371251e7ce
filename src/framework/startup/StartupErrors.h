#pragma once

#include "base/Value.h"
#include "platform/net/Http.h"

/// How the start-up tells of a failure before there is any screen of the game.
namespace veldrane::StartupErrors {

// A code that players read out to customer service is a context followed by a nature: "GS4422".

inline constexpr std::string_view kCSContextSplash = "SP";
inline constexpr std::string_view kCSContextManifestConfig = "MC";
inline constexpr std::string_view kCSContextManifestDownload = "MD";
inline constexpr std::string_view kCSContextGameStart = "GS";

/// A whole code.
inline constexpr std::string_view kCSErrorUnspecified = "000000";
/// Added to an HTTP status.
inline constexpr int kCSErrorResponseBase = 2000;
inline constexpr int kCSErrorHeavyLoad = 2418;
inline constexpr int kCSErrorMaintenance = 2420;
inline constexpr int kCSErrorScheduled = 2421;
inline constexpr int kCSErrorUnresponsiveRangeBegin = 2500;
inline constexpr int kCSErrorUnresponsiveRangeEnd = 2599;
inline constexpr int kCSErrorCannotConnect = 4422;
inline constexpr int kCSErrorResponseInvalid = 4477;
inline constexpr int kCSErrorResponseInsufficient = 4499;
inline constexpr int kCSErrorPatchInvalid = 6633;
inline constexpr int kCSErrorPatchFailed = 6655;
inline constexpr int kCSErrorStorageFull = 8888;
inline constexpr int kCSErrorRejected = 9999;

std::string makeCode(std::string_view context, int nature);

// The error page knows these codes, and the HTTP statuses.

inline constexpr int kErrorPreSyncFailed = 1000;
inline constexpr int kErrorPatchInvalid = 1001;
inline constexpr int kErrorPatchFailed = 1002;
inline constexpr int kErrorManifestFailed = 1003;

struct Failure {
    /// Never quotes the answer, which may hold secrets.
    std::string message;
    int nature = 0;
};

/// "status not ok : statusCode=404".
std::string describeStatus(const platform::HttpResponse& response);

/// `onSuccess` gets an answer that is a JSON object or list.
platform::HttpHandler MakeJsonResponseHandler(std::function<void(const Value&)> onSuccess,
                                              std::function<void(const Failure&)> onFailure);

/// Shows the error on the splash. A release build shows a general text in place of the message.
void handleError(const std::string& message, std::string_view code = kCSErrorUnspecified);

/// Shows the server's page for that code, or else the bundled one. Only the first call of a run does anything.
void makeRequestToErrorServer(int code, const std::string& message = {});
/// The same for a failed start-up call of that context. An answer that was not JSON has no page: it is shown on the
/// splash with its code, as `handleError` does, so that the player is not left waiting.
void showErrorPageFor(const Failure& failure, std::string_view context);

} // namespace veldrane::StartupErrors
