#pragma once

#include "framework/ui/documents/DocumentController.h"

namespace veldrane {

class MonsterRank;

/// "bestiary_crate_popup.rml": the monster that a crate brings to the city's bestiary, and the button that opens the
/// crate. `custom_callback` is called with the server's answer once it has.
class BestiaryCratePopup final : public DocumentController {
    void onLoad() override;
    /// Whether the city keeps that monster at the crate's rank already, or at a higher one.
    static bool isKept(const MonsterRank& rank);
    /// Whether the city keeps that monster at a lower rank, which the crate raises.
    static bool isRaised(const MonsterRank& rank);
    void recruit(const MonsterRank& rank);
};

} // namespace veldrane
