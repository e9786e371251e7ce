/*
 * Declares the calls that record touches and send reports, with the numeric type that marks a
 * report; the numbers are set by hand and 3 has no name.
 */
#pragma once

#include "base/Value.h"

/// Feeds `UserActions` and sends it to the server.
namespace veldrane::UlvUserActionController {

enum UploadType : int {
    kTypeExitGameInTutorial = 1,
    kTypeStuckInTutorial = 2,
    kTypeStuck = 4,
    kTutorialError = 5,
    kTypeShowSalesTooEarly = 6,
    kTypeTutorialInfo = 7,
};

void LogTouch(double x, double y, std::string_view place);
void OnTouchBuilding(int slot, std::string_view uid);
void Upload(UploadType type, Value extra = {});
void UploadInfoLog(std::string_view message);

} // namespace veldrane::UlvUserActionController
