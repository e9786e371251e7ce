#pragma once

#include "base/Markup.h"
#include "base/Ref.h"

#include <string>

namespace veldrane {

class Pulse;
namespace rml {
class Element;
}

/// A badge that says a gear set bonus is active: an image, and behind it a background that pulses while it shows.
class GearSetBadge {
public:
    GearSetBadge(Ref<rml::Element> element, Ref<rml::Element> bgElement, std::string imageSource,
                 std::string bgImageSource);
    ~GearSetBadge();
    GearSetBadge(const GearSetBadge&) = delete;
    GearSetBadge& operator=(const GearSetBadge&) = delete;

    void setVisible(bool visible);
    void cleanup();

private:
    Ref<rml::Element> _element;
    Ref<rml::Element> _bgElement;
    std::string _imageSource;
    std::string _bgImageSource;
    Ref<Pulse> _pulse;
};

/// The markup of the set details popup.
namespace SetbonusSetdetailsPopupVariant {

inline constexpr bool checkMore = true;
Markup getItemRml(std::string_view bgImg, std::string_view cornerArtClass, std::string_view cornerArtImg,
                  std::string_view image, std::string_view background, std::string_view textColor,
                  std::string_view name);
Markup getBonusRml(const Markup& first, const Markup& second);

} // namespace SetbonusSetdetailsPopupVariant

} // namespace veldrane
