/*
 * Turns failed requests into a message with a number, and decides where the player sees them.
 * `MakeJsonResponseHandler` sorts an answer into a value or a `Failure`, and `showErrorPageFor`
 * picks the display by the failure's nature: the splash, or a page fetched from the error server.
 * That page is requested at most once per run, with a bundled document as the fallback.
 */
#include "framework/startup/StartupErrors.h"

#include "base/Json.h"
#include "base/Log.h"
#include "base/Strings.h"
#include "framework/engine/Localizator.h"
#include "framework/engine/ZRConfig.h"
#include "framework/startup/SelfUpdateUtils.h"
#include "framework/startup/splash/ContentLoader.h"
#include "framework/startup/splash/StartupDocuments.h"
#include "platform/app/ApplicationInfo.h"
#include "platform/net/HttpClient.h"
#include "platform/rml/Context.h"

namespace veldrane::StartupErrors {

using namespace platform;

namespace {

constexpr std::string_view kNotJson = "Bad response, expected json table";
constexpr std::string_view kEmptyDocument = "<rml><body></body></rml>";

struct ErrorServer {
    bool contacting_error_server = false;
};

/// A document that comes from memory counts as downloaded, so its handlers reach only the allow-list.
bool showDownloadedPage(std::string_view page, int code) {
    // A blank body is replaced by an empty document, so that the context still gets markup to
    // parse.
    const std::string_view source = strings::trim(page).empty() ? kEmptyDocument : page;
    return bool(StartupDocuments::context()->LoadDocumentFromMemory(source, {{"code", code}}));
}

void processRequestFromErrorServer(const HttpResponse& response, int code) {
    if (!response.isOk() || !showDownloadedPage(response.body, code))
        StartupDocuments::Load("login_unexpectedly.rml");
}

} // namespace

std::string makeCode(std::string_view context, int nature) {
    return std::string(context) + std::to_string(nature);
}

std::string describeStatus(const HttpResponse& response) {
    return "status not ok : statusCode=" + std::to_string(response.statusCode);
}

HttpHandler MakeJsonResponseHandler(std::function<void(const Value&)> onSuccess,
                                    std::function<void(const Failure&)> onFailure) {
    return [onSuccess = std::move(onSuccess), onFailure = std::move(onFailure)](const HttpResponse& response) {
        // Stands unless the decoder writes its own text: the body `42` decodes but is no table,
        // and the message ends in "2 bytes, its root is no object or list".
        std::string parseError = "its root is no object or list";
        const Value answer = response.isOk() ? json::decode(response.body, &parseError).value_or(Value()) : Value();
        if (answer.isTable())
            return onSuccess(answer);

        log::error("Request failed for Url : %s", response.url);
        if (response.isOk()) {
            // The body itself stays out of the message, which is logged and sent with a support ticket: a cut-off
            // session answer would carry the client's token and credential.
            log::error(kNotJson);
            return onFailure(
                {formatText("%s: %d bytes, %s", kNotJson, response.body.size(), parseError), kCSErrorResponseInvalid});
        }
        // With `error` set there is no status to add, so the nature is fixed. Otherwise the status
        // goes on top of the base: 503 becomes 2000 + 503 = 2503.
        const Failure failure = response.error
                                    ? Failure{response.error->message, kCSErrorCannotConnect}
                                    : Failure{describeStatus(response), kCSErrorResponseBase + response.statusCode};
        log::error("Error : %s", failure.message);
        onFailure(failure);
    };
}

void handleError(const std::string& message, std::string_view code) {
    const bool release = ApplicationInfo::GetInstance().submissionBuild;
    // The loader gets the full message in either build; only the text for the player differs.
    ContentLoader::GetInstance().handleError(message, code, release ? localize("manifest_error") : message);
}

void makeRequestToErrorServer(int code, const std::string& message) {
    // The content and session branches run side by side and can both fail. The flag, which is not
    // lowered again here, keeps a later failure from replacing the first page.
    if (std::exchange(Runtime::get<ErrorServer>().contacting_error_server, true))
        return;
    const std::string endpoint = ZRConfig::text("error_server"_k);
    log::info("SelfUpdate:makeRequestToErrorServer: %s %s", code, message);
    log::info("%s", endpoint);
    SelfUpdateUtils::GetInstance().getHttpClient().enqueueRequest(
        {.url = endpoint, .params = {{"type", "sync"}, {"code", std::to_string(code)}, {"message", message}}},
        [code](const HttpResponse& response) { processRequestFromErrorServer(response, code); });
}

// A nature that matches neither comparison must be an HTTP status plus the base: 2503 - 2000 asks
// for page 503, while a patch code such as 6633 would ask for 4633.
void showErrorPageFor(const Failure& failure, std::string_view context) {
    // The error server is tried even though the failed call found no connection; if it cannot be
    // reached either, the bundled page appears.
    if (failure.nature == kCSErrorCannotConnect)
        makeRequestToErrorServer(kErrorPreSyncFailed, failure.message);
    else if (failure.nature == kCSErrorResponseInvalid)
        handleError(failure.message, makeCode(context, failure.nature));
    else
        makeRequestToErrorServer(failure.nature - kCSErrorResponseBase);
}

} // namespace veldrane::StartupErrors
