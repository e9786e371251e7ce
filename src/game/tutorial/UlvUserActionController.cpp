/*
 * Hands touches, building taps and reports to the UserActions singleton. Logging a touch also
 * nudges a tutorial that is stuck, so it does more than record.
 */
#include "game/tutorial/UlvUserActionController.h"

#include "framework/diagnostics/UserActions.h"
#include "game/city/Empire.h"
#include "game/tutorial/TutorialActionHandler.h"

namespace veldrane::UlvUserActionController {

void LogTouch(double x, double y, std::string_view place) {
    UserActions::GetInstance().logTouch(x, y, place);
    TutorialActionHandler::advanceTutorialIfStuck();
}

void OnTouchBuilding(int slot, std::string_view uid) {
    UserActions::GetInstance().addData({{"event", "touch_building"}, {"slot", slot}, {"uid", uid}});
}

void Upload(UploadType type, Value extra) {
    // The set call below needs a map, so a caller that passes nothing gets an empty one.
    if (!extra)
        extra = Value::map();
    if (const Ref<Empire> empire = Empire::current())
        extra.set("user_id"_k, empire->user_id());
    UserActions::GetInstance().upload(type, extra);
}

void UploadInfoLog(std::string_view message) {
    UserActions::Send(kTypeTutorialInfo, {{"message", message}});
}

} // namespace veldrane::UlvUserActionController
