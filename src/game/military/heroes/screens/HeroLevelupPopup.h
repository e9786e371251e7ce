#pragma once

#include "base/Markup.h"
#include "framework/ui/documents/DocumentController.h"

namespace veldrane {

class Hero;

/// This deployment's hooks for the level-up popup.
namespace HeroLevelupPopUpVariant {
inline constexpr bool hideSkillPointsMonster = false;
inline constexpr bool shouldShowHeroScene = true;
/// One row of gained points: the name on the left, "+1,200" on the right.
Markup getSkillPtsDiffRML(std::string_view name, double points);
} // namespace HeroLevelupPopUpVariant

/// What a hero gained by its last rise: "hero_levelup_popup.rml", with the values `hero` and `diff`.
class HeroLevelupPopup final : public DocumentController {
public:
    static constexpr std::string_view kDocument = "hero_levelup_popup.rml";

private:
    void onLoad() override;
    void onUnload() override;

    std::function<void()> _releaseImage;
};

} // namespace veldrane
