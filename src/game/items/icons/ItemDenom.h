#pragma once

#include "base/Markup.h"
#include "base/Value.h"

namespace veldrane {

class ItemDenominationSettings;
class StaticData;

namespace rml {
class Element;
}

/// Item icons: a picture in a frame, with the item's value drawn over it in digit images. An icon fills the element
/// that it is put in; "ItemDenom.rcss" lays it out.
namespace ItemDenom {

enum class Background { Own, None };
constexpr Background NO_BG = Background::None;

/// The icon of any sheet row. An unknown uid is logged and gives an empty frame. A quantity of 0 is not drawn.
Markup GenerateRML(std::string_view item_uid, Background background = Background::Own, double quantity = 0,
                   std::optional<int> quality = {});
Markup GenerateRMLByData(const StaticData* item, Background background = Background::Own, double quantity = 0,
                         std::optional<int> quality = {});
/// The empty frame. A uid that is not empty is logged as missing.
Markup GenerateRMLNoData(std::string_view item_uid, double quantity = 0);
/// An icon that shows only that image.
Markup ForceItemImage(std::string_view image_url);

struct Custom {
    std::string image_url;
    std::string background_url;
    std::string foreground_url;
    std::string display_value;
    /// The file name of a digit image, with "%s" for the character.
    std::string text_url;
    std::string alignment;
    double quantity = 0;
};

Markup CustomDenom(const Custom& icon);

/// The image of a research or skill node; `static_data` is the table of its row or level.
Markup GenerateResearchImageRML(const Value& static_data, std::string_view default_img, bool is_not_active = false);

struct DisplayValue {
    /// Empty when nothing is drawn.
    std::string text;
    const ItemDenominationSettings* rule = nullptr;
};

DisplayValue GetDisplayValue(std::string_view item_uid);

Markup CreateQuantityRML(double value);
/// Adds a quantity above 1 to an icon that is already built.
void DisplayQuantity(rml::Element& elem, double value);

} // namespace ItemDenom

/// The banners of event categories.
namespace ItemDenomBanner {

Markup GenerateBannerRML(std::string_view event_category);
Markup GenerateShortBannerRML(std::string_view event_category);

} // namespace ItemDenomBanner

} // namespace veldrane
