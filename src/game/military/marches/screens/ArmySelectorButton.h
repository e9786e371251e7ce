#pragma once

#include "framework/ui/documents/DocumentController.h"

namespace veldrane {

/// The march hot key: the number of the player's armies, and a tap opens the list of them; a tap on one shows it on
/// the world map.
class ArmySelectorButton final : public DocumentController {
public:
    static constexpr std::string_view kDocument = "army_selector_button.rml";

private:
    void onLoad() override;
    void refresh();
    void toggleList();

    bool _listOpen = false;
};

} // namespace veldrane
