#pragma once

#include "framework/ui/documents/DocumentController.h"

namespace veldrane {

/// Asks before scouts go out to a tile: where, how long, and the player's loyalty. Opened with the target `tile`.
class ScoutConfirmPopup final : public DocumentController {
public:
    static constexpr std::string_view kDocument = "scout_confirm_popup.rml";

    static void Open(const Value& tile);

private:
    void onLoad() override;
};

} // namespace veldrane
