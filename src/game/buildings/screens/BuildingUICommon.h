#pragma once

#include "framework/data/StaticData.h"

namespace veldrane {

namespace rml {
class Element;
}

/// A warning that a level shows before it is started.
class BannerPopupData final : public StaticRecord<BannerPopupData> {
public:
    bool isFeatureEnabled() const;
    /// The parameters of its popup.
    Value toPopupParams() const;
};

/// What the building pages share.
namespace BuildingUICommon {

inline constexpr std::string_view kLightRow = "chart_background_light";
inline constexpr std::string_view kDarkRow = "chart_background_dark";
/// `title`, `description`, `message`, `banner_image`, and a `callback` that gets the button: 0 for no, 1 for yes.
inline constexpr std::string_view kBannerWarning = "royalspeedup_warning_popup.rml";

/// Shades the "cell" of each child that has one, light first.
void AlternateChildren(const Ref<rml::Element>& elem);
/// True when the build queue is full, after offering a way out.
bool ShowBuildQueuePopup();
/// Calls back once the player has accepted all that the upgrade from that level would cost them.
void ShowUpgradeWarningPopups(std::string_view uid, int level, std::function<void()> callback);

} // namespace BuildingUICommon

} // namespace veldrane
