#pragma once

#include "framework/ui/documents/DocumentController.h"

namespace veldrane {

/// What a hero gives: the bonuses that the player's hero brings now, and what its level and the next one give.
/// "hero_stats_popup.rml", with the value `hero`.
class HeroStatsPopup final : public DocumentController {
public:
    static constexpr std::string_view kDocument = "hero_stats_popup.rml";

private:
    void onLoad() override;
};

} // namespace veldrane
