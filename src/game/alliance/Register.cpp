#include "game/alliance/Register.h"

#include "framework/core/controllers/BaseController.h"
#include "framework/net/Net.h"
#include "game/alliance/AllianceController.h"
#include "game/alliance/AllianceRank.h"
#include "game/alliance/screens/AllianceScreens.h"

namespace veldrane::AllianceFeature {

void Register() {
    AllianceRank::Subclass();
    Controllers::Register<AllianceController>();
    AllianceScreens::RegisterPopups();
    AllianceScreens::RegisterPages();
    // The login's answer brings the record before the controllers are made.
    Net::setMessageHandler("alliance", [](const Net::Message& message) {
        AllianceController::GetInstance().handleAllianceMessage(message.data);
    });
}

} // namespace veldrane::AllianceFeature
