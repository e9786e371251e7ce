/*
 * Asks the server for splash candidates, picks one at random and has the splash document show it.
 * A non-empty answer and a failure both end in setSplashScreen, which stores the name, checks that
 * its texture exists and then calls the document's script. An empty list of candidates changes
 * nothing.
 */
#include "framework/startup/splash/SplashChoice.h"

#include "base/Json.h"
#include "base/Random.h"
#include "framework/engine/DeviceConfig.h"
#include "framework/engine/ZRConfig.h"
#include "framework/startup/StartupErrors.h"
#include "framework/startup/session/ClientData.h"
#include "framework/startup/splash/ContentLoader.h"
#include "framework/ui/documents/UIDocument.h"
#include "platform/app/ApplicationInfo.h"
#include "platform/gfx/TextureCache.h"
#include "platform/net/ApiSession.h"

namespace veldrane::SplashChoice {

using namespace platform;
using namespace StartupErrors;

namespace {

// Keeps the session in Runtime after requestSplashScreen has returned, while the answer is still
// awaited.
struct Request {
    Ref<ApiSession> session;
};

void processSplashScreenRequest(const Value& response) {
    const Value names = response["splash"_k];
    if (names.size() > 0)
        setSplashScreen(names.at(Random::GetInstance().integer(0, static_cast<int>(names.size()) - 1)).text());
}

// A failed request falls back to the default image; the error itself is reported only outside
// submission builds.
void onFailure(const Failure& failure) {
    setSplashScreen(std::nullopt);
    if (!ApplicationInfo::GetInstance().submissionBuild)
        handleError("SelfUpdateUtils:requestSplashScreen ERROR: " + failure.message,
                    makeCode(kCSContextSplash, failure.nature));
}

} // namespace

void requestSplashScreen() {
    if (!ZRConfig::isOn("enable_ab_splash_testing"_k))
        return;
    const Value client = ClientData::getClientData();
    Ref<ApiSession>& session = Runtime::get<Request>().session;
    session = make<ApiSession>(ZRConfig::text("ssl_server"_k), RequestPolicy{.timeout = kSplashRequestTimeout});
    session->nakedRequest({.controller = "asset",
                           .action = "splash",
                           .params = {{"client", json::encode(client)}, {"version", client["version"_k].text()}}},
                          MakeJsonResponseHandler(processSplashScreenRequest, onFailure));
}

void setSplashScreen(std::optional<std::string_view> name) {
    DeviceConfig::setSplash(name);
    // A candidate can name an image that this client does not have. The default then replaces it
    // before the script reads the stored name.
    if (!gfx::TextureCache::GetInstance().exists(DeviceConfig::getSplash()))
        DeviceConfig::setSplash();
    callScript(ContentLoader::GetInstance().splashDocument(), "updateSplashScreen");
}

} // namespace veldrane::SplashChoice
