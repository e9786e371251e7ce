/*
 * Listens for deferred deep links from the attribution service and turns each arrival into a login
 * request to the game server. init() has to run before arrivals can reach performDeeplinkUpdate;
 * the service itself is started separately, with parameters that the session start supplies. The
 * API session is kept between reports and reused while the server address stays the same.
 */
#include "framework/startup/session/InstallAttribution.h"

#include "base/Json.h"
#include "framework/engine/ZRConfig.h"
#include "framework/startup/session/ClientData.h"
#include "framework/startup/session/ZRUtilities.h"
#include "platform/app/ApplicationInfo.h"
#include "platform/device/Device.h"
#include "platform/device/ExternalServices.h"
#include "platform/device/NativeCrashHandler.h"

namespace veldrane {

using namespace platform;

void InstallAttribution::init() {
    _arrival = Attribution::GetInstance().deferredDeeplinkArrived.connect(
        [this](const std::string& partner, const Value& data) { performDeeplinkUpdate(partner, data); });
}

void InstallAttribution::updatePostInitialize(std::string parameters) {
    Attribution::GetInstance().start(std::move(parameters));
}

void InstallAttribution::performDeeplinkUpdate(const std::string& partner, const Value& deeplink_data) {
    const std::string server = ZRConfig::text("ssl_server"_k);
    NativeCrashHandler::GetInstance().set(CrashSlot::EnvironmentUrl, server);
    // Replacing the session would cancel an earlier report that is still on its way.
    if (!_session || _session->getUrl() != server)
        _session = make<ApiSession>(server);

    const DeviceDescription& device = Device::GetInstance().description();
    const ApplicationInfo& info = ApplicationInfo::GetInstance();
    // The copy keeps the five keys added below out of the caller's table. Data that is not a table
    // is dropped, and the report then carries those five keys alone.
    Value data = deeplink_data.isTable() ? deepCopy(deeplink_data) : Value::map();
    data.set("platform", device.platform);
    data.set("osversion", device.osVersion);
    data.set("qdversion", info.version);
    data.set("advertisingId", info.advertisingId);
    data.set("game", ZRConfig::get("deployment"_k));
    _session->loginRequest({.controller = "login",
                            .action = "deeplink_data_update",
                            .params = {{"client", ClientData::asJson()},
                                       {"udid", getClientToken()},
                                       {"partner", partner},
                                       {"deeplink_data", json::encode(data)}}},
                           {});
}

} // namespace veldrane
