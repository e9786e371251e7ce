#pragma once

#include "framework/ui/documents/DocumentController.h"

#include <string>
#include <vector>

namespace veldrane {

class HeroPortrait;

/// "hero_selection.rml": the hero's new look, one of the portraits that the player may choose in either gender, which
/// goes to `hero_selected` with the portrait's id and the gender once the player confirms it.
class HeroSelectionPage final : public DocumentController {
    void onLoad() override;
    void showPortraits(const std::vector<const HeroPortrait*>& portraits);
    void showSelection();
    void choose();
    /// Whether the portrait comes in that gender.
    static bool offers(const HeroPortrait& portrait, std::string_view gender);

    std::vector<const HeroPortrait*> _portraits;
    int _portrait = 0;
    std::string _gender;
};

} // namespace veldrane
