#pragma once

#include "framework/data/StaticData.h"

namespace veldrane {

/// How the values of one item type, within a range, are drawn on icons.
class ItemDenominationSettings final : public StaticRecord<ItemDenominationSettings> {
public:
    using List = std::vector<const ItemDenominationSettings*>;

    static const List& GetSettingsForItem(const Fields& item);

    bool isOn() const { return flag("status"_k); }
    bool covers(double value) const;
    std::string display_type() const { return text("display_type"_k); }
    std::string digitClass() const { return text("location"_k) + "_" + text("alignment"_k); }
    std::string tint_color() const { return text("tint_color"_k); }
    std::string display_color() const { return text("display_color"_k); }
};

/// A text drawn on one item's icon in place of its value.
class ItemDenominationOverrides final : public StaticRecord<ItemDenominationOverrides> {
public:
    static std::optional<std::string> GetItem(std::string_view item_uid);
};

/// What goes into an item icon: value, picture, background and the images of its template.
namespace ItemDenomUtils {

struct Image {
    std::string img_class;
    std::string img_name;
};

struct TemplateData {
    std::vector<Image> add_ons;
};

/// A lone rule applies whatever its range. Null when none fits.
const ItemDenominationSettings* GetRange(const Fields& item, const ItemDenominationSettings::List& settings);
std::string GetDisplayValue(const StaticData& item, const ItemDenominationSettings& setting);
std::optional<double> GetValueFromItem(const Fields& item);
bool IsTimeSetting(const ItemDenominationSettings& setting);
/// The rule that draws this item's value; null when there is none or it is off.
const ItemDenominationSettings* GetActiveRule(const Fields& item);
/// What stands for a character in the name of a digit image.
std::string GetCharacterKey(char character);

TemplateData GetIconTemplateData(const Fields& item);
TemplateData ParseImageData(std::string_view template_name, const Value& template_imgs);
std::optional<TemplateData> GetBannerTemplateData(std::string_view event_category);
std::optional<TemplateData> GetShortBannerTemplateData(std::string_view event_category);

Image GetImageData(const TemplateData& icon_template_data, const StaticData& item);
/// Nothing for an unknown uid; empty for an icon that its template draws.
std::optional<std::string> GetImageUrlByUid(std::string_view uid);
Image GetBackgroundData(const TemplateData& icon_template_data, const Fields& item, std::optional<int> quality);
std::string GetDisplayTextClass(std::string_view uid);
/// Turns an `icon_template_images` of the form "position:image,..." into a map, in place.
Value GetParsedString(Value item);

} // namespace ItemDenomUtils

/// Reads the class layouts of icon templates.
namespace ItemDenomUtilsHelper {

using ClassesByPosition = std::map<std::string, std::string, std::less<>>;

struct Layout {
    /// The class of the image that the item supplies.
    ClassesByPosition manual;
    /// The overlays that the template adds.
    std::map<std::string, std::vector<ItemDenomUtils::Image>, std::less<>> automatic;
};

std::optional<ClassesByPosition> ParseTemplatePositionData(const Fields& template_layout);
Layout ParseIconClassesData(const ClassesByPosition& positions);
ClassesByPosition ParseBannerClassesData(const ClassesByPosition& positions);

} // namespace ItemDenomUtilsHelper

} // namespace veldrane
