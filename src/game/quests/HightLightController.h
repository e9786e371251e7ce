#pragma once

#include "base/NotBuilt.h"
#include "base/Runtime.h"

namespace veldrane {

/// Leads the player through the steps of the quest that was tapped.
class HightLightController final : public Singleton<HightLightController> {
public:
    static HightLightController& getInstance() { return GetInstance(); }

    void cleanAll() { NOT_BUILT("HightLightController::cleanAll"); }
    void setClickedQuest(std::string_view /*uid*/) { NOT_BUILT("HightLightController::setClickedQuest"); }
};

} // namespace veldrane
