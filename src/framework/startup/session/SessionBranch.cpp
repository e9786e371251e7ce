/*
 * Runs the session half of the start-up as a chain of callbacks: load the credential, build the
 * request, send it, process the answer. BootstrapData collects the results on the way, and
 * request_status.game_start goes from Requested to Responded or Failed. The chain can end without
 * the completion callback: when there is no API session, when the player leaves at the
 * damaged-token alert, when the request fails, or when a patch code is handled. The callbacks
 * capture this, so the object has to outlive them.
 */
#include "framework/startup/session/SessionBranch.h"

#include "base/Json.h"
#include "base/Log.h"
#include "framework/engine/Localizator.h"
#include "framework/engine/ZRConfig.h"
#include "framework/startup/SelfUpdateProfile.h"
#include "framework/startup/SelfUpdateUtils.h"
#include "framework/startup/StartupErrors.h"
#include "framework/startup/StartupPatch.h"
#include "framework/startup/session/ClientData.h"
#include "framework/startup/session/InstallAttribution.h"
#include "framework/startup/session/ZRUtilities.h"
#include "platform/app/Application.h"
#include "platform/app/EngineSettings.h"
#include "platform/gfx/Alert.h"

namespace veldrane {

using namespace platform;

namespace {

template <class... Params> void logAutomation(std::string_view format, const Params&... params) {
    log::write(log::Level::Info, {"AUTOMATION"}, format, params...);
}

void askForPresetUser(ApiCall& call, const Value& user) {
    // The action stays "start", so a preset user goes to automation_session instead of
    // game_session with otherwise the same parameters.
    call.controller = "automation_session";
    // emplace_back returns the new pair, so the log shows exactly the text that is sent.
    logAutomation("Using user_data %s", call.params.emplace_back("user_data", json::encode(user)).second);
    if (const Value spawn = ZRConfig::get("automation_spawn_data"_k))
        logAutomation("Using spawn data %s", call.params.emplace_back("spawn_data", json::encode(spawn)).second);
}

/// Where the player reads how to put a kept copy of the client token back.
Value copyValues(const std::string& copy) {
    return {{"copy", copy}, {"folder", IdentifierStore::GetInstance().folder()}};
}

/// Before the server makes a new player in place of the one whose key was damaged, the player may leave, to put the
/// kept copy back first.
void askBeforeANewPlayer(const std::string& copy, std::function<void()> playOn) {
    log::warning("The client token was damaged; the player is asked before a new player is made");
    gfx::Alert::Show({.title = localize("client_token_damaged_title"),
                      .message = localize("client_token_damaged_message", copyValues(copy)),
                      .confirmText = localize("client_token_damaged_new_player"),
                      .cancelText = localize("client_token_damaged_quit"),
                      .onDismissed = [playOn = std::move(playOn)](gfx::AlertResult result) {
                          // Any result other than Confirm leaves the application, so no new player
                          // is made unless the player agreed to it.
                          if (result == gfx::AlertResult::Confirm)
                              playOn();
                          else
                              Application::GetInstance().exit();
                      }});
}

// Has neither a cancel text nor a dismissal handler: the alert only informs, and the start-up goes
// on without waiting for it.
void tellOfAnUnknownToken(const std::string& copy) {
    gfx::Alert::Show({.title = localize("client_token_unknown_title"),
                      .message = localize("client_token_unknown_message", copyValues(copy)),
                      .confirmText = localize("client_token_unknown_button")});
}

} // namespace

void SessionBranch::startSession(std::function<void()> onComplete) {
    _onComplete = std::move(onComplete);
    CredentialStore& store = CredentialStore::GetInstance();
    if (ZRConfig::isOn("automation_user"_k)) {
        logAutomation("Logging out of QDAccount before launch");
        store.logout();
    }
    // Connected before load() is called, so that a store which answers at once still finds its
    // listener.
    _credentialLoad = store.loaded.connectOnce([this](const auto& credential) { onCredentialLoaded(credential); });
    store.load();
}

void SessionBranch::onCredentialLoaded(const std::optional<Credential>& credential) {
    _data.apisession = SelfUpdateUtils::createApiSession();
    if (!_data.apisession)
        return;
    _data.client_credential = credential;
    const int sinceStart = millisecondsSince(SelfUpdateProfile::GetInstance().g_gameLaunchTime);
    HttpParams params{{"token", getClientToken()},
                      {"credential_json", credential ? json::encode(credential->toValue()) : ""},
                      {"client", ClientData::asJson()},
                      {"time_since_start", std::to_string(sinceStart)}};
    // An automation preset is a new player anyway; a stored account finds its city whatever the token.
    const std::optional<std::string>& damaged = IdentifierStore::GetInstance().damagedTokenCopy();
    if (!damaged || credential || ZRConfig::isOn("automation_user"_k))
        return requestStartSession(std::move(params));
    // The parameters move into the callback, so the request sent after the question is the one
    // built above, and its time_since_start does not count the time the player took to answer.
    // Because they are moved out again on the call, the callback is good for one call only.
    askBeforeANewPlayer(*damaged,
                        [this, params = std::move(params)]() mutable { requestStartSession(std::move(params)); });
}

void SessionBranch::requestStartSession(HttpParams params) {
    // Refers into the SelfUpdateUtils singleton, not to a local, because the handlers below still
    // write to it after this function has returned.
    RequestStatus& status = SelfUpdateUtils::GetInstance().request_status.game_start;
    status = RequestStatus::Requested;
    // Taken from the request itself, so that keepAnUnknownToken compares the answer with what was
    // really sent. This has to happen before params is moved into the call.
    for (const auto& [name, value] : params)
        if (name == "token")
            _sentToken = value;
    ApiCall call{.controller = "game_session", .action = "start", .params = std::move(params)};
    if (const Value user = ZRConfig::get("automation_user"_k))
        askForPresetUser(call, user);

    const auto onSuccess = [this, &status](const Value& response) {
        status = RequestStatus::Responded;
        processStartSession(response);
    };
    const auto onFailure = [&status](const StartupErrors::Failure& failure) {
        status = RequestStatus::Failed;
        log::error("Failed to start a game session! Error: %s", failure.message);
        StartupErrors::showErrorPageFor(failure, StartupErrors::kCSContextGameStart);
    };
    _data.apisession->loginRequest(std::move(call), StartupErrors::MakeJsonResponseHandler(onSuccess, onFailure));
}

void SessionBranch::processStartSession(const Value& response) {
    SelfUpdateProfile& profile = SelfUpdateProfile::GetInstance();
    profile.connect.stampEnd();
    // The order matters: keepAnUnknownToken sets the stored token aside, and only then does
    // setPersistentUID store the new one. The other way round, the new token would be the one set
    // aside. Both come before the patch check, so the token is stored even when a patch takes
    // over. An answer without a token leaves the store as it is.
    if (const std::optional<std::string> token = response["token"_k].optionalText()) {
        keepAnUnknownToken(*token);
        IdentifierStore::GetInstance().setPersistentUID(*token);
    }
    // Stored before the patch check, so isCompleted() reports the answer even when _onComplete is
    // then not called.
    _data.start_session_resp = response;
    if (StartupPatch::handlePatchCode(response["patch"_k]))
        return;

    // Tests for inequality with false, not for truth, so the allocator is switched on unless the
    // server answers false.
    if (response["enable_lua_allocator"_k] != false)
        EngineSettings::GetInstance().scriptAllocator = true;
    profile.g_preSyncTotalTime = millisecondsSince(profile.connect.start_ts);
    // Attribution can start only now, because its parameters include the user_id from this answer.
    InstallAttribution::updatePostInitialize(
        json::encode({{"client_token", response["token"_k]}, {"user_id", response["session"_k]["user_id"_k].text()}}));
    SelfUpdateUtils::startMetrics(response["kavrin_metrics"_k]);
    // Comes last, so the callback finds the response in bootstrapData() and the metrics already
    // started.
    _onComplete();
}

// For example, if "A" was sent and "A" comes back, nothing happens. If "A" was sent, "B" comes
// back and there is no account, "A" is set aside and the player is told where its copy is. If
// nothing was sent, there is nothing to keep.
void SessionBranch::keepAnUnknownToken(const std::string& handedOut) {
    // A server that knows the token hands it back. One that hands out another did not know it (it was cut short, or
    // something else stands in its file) and has made a new player; without an account nothing else leads back to
    // the old city, so the old token is kept, as a damaged one, and the player is told.
    if (_sentToken.empty() || handedOut == _sentToken || _data.client_credential || ZRConfig::isOn("automation_user"_k))
        return;
    // Without a copy there is no alert, since its text has to name one.
    if (const std::optional<std::string> copy =
            IdentifierStore::GetInstance().setAsidePersistentUID("the server did not know it"))
        tellOfAnUnknownToken(*copy);
}

} // namespace veldrane
