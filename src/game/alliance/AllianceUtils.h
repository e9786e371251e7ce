#pragma once

#include "base/NotBuilt.h"
#include "platform/rml/Document.h"

namespace veldrane::AllianceUtils {

/// Whether the player may still ask the alliance for help with that job.
inline bool canAllianceHelpTimer(int /*helpType*/, int /*itemId*/) {
    NOT_BUILT("AllianceUtils::canAllianceHelpTimer");
    return false;
}

/// Whether VIP status brings the help by itself.
bool canVipHelp();

inline void requestAndUpdateHelpRML(const Ref<rml::Element>&, int /*helpType*/, int /*itemId*/, bool /*noQueue*/,
                                    std::function<void()> /*callback*/ = {}) {
    NOT_BUILT("AllianceUtils::requestAndUpdateHelpRML");
}

} // namespace veldrane::AllianceUtils
