/*
 * Composes the markup of item icons and event banners from image layers. GenerateRML() finds the
 * row by uid and hands it to GenerateRMLByData(), or to GenerateRMLNoData() when there is none.
 * ItemDenomUtils supplies the layers and the rule for the value; an Icon collects them, and its
 * toMarkup() writes the one structure that all icons share. Banners skip Icon and write their
 * images straight into a div.
 */
#include "game/items/icons/ItemDenom.h"

#include "base/Log.h"
#include "base/Numbers.h"
#include "base/Strings.h"
#include "framework/data/GameFeatureProvince.h"
#include "game/crafting/CraftDefinitions.h"
#include "game/events/EventCategory.h"
#include "game/events/GameEvents.h"
#include "game/items/icons/CustomDenomVariant.h"
#include "game/items/icons/ItemDenomUtils.h"
#include "platform/rml/Document.h"

namespace veldrane {

namespace {

using ItemDenomUtils::Image;
using ItemDenomUtils::TemplateData;

constexpr std::string_view kHasBackground = "has_item_background";

Markup image(std::string_view styleClass, std::string_view source) {
    return markup(R"(<img class="{}" src="{}"/>)", styleClass, source);
}

// The parts of one icon; what a caller leaves out keeps its default or stays empty. Callers use
// designated initializers, which must follow the order of declaration, so reordering the fields
// breaks them.
struct Icon {
    // The arguments must stay in the order of the placeholders. DisplayQuantity() later finds its
    // place by the id "quantity_frame".
    Markup toMarkup() const {
        return markup(R"(<div class="{} item_denom_box">)"
                      R"(<img class="item_spacer frame" src="item_cell_border.png"/>)"
                      R"(<img id="dynamic_image" class="{}" src="{}"/>)"
                      R"(<div class="quantity_num" id="quantity_frame">{}</div>)"
                      R"(<div id="frame" class="{} {}">{}</div>{})"
                      R"(<div class="add_on_container fullscreen_cover">{}</div>{}</div>)",
                      boxClass, picture.img_class, picture.img_name, ItemDenom::CreateQuantityRML(quantity), frameClass,
                      alignmentClass, digits, foreground, addOns, background);
    }

    // The class names are views and must outlive toMarkup(); the callers here pass literals and
    // constants.
    std::string_view boxClass;
    Image picture{.img_class = "item_image"};
    double quantity = 0;
    std::string_view frameClass = "num_frame";
    std::string_view alignmentClass;
    Markup digits, foreground, addOns, background;
};

Markup addOnImages(const TemplateData& data, std::string_view specialClass = {}) {
    Markup images;
    for (const Image& addOn : data.add_ons)
        images += markup(R"(<img class="{} {}" src="{}"/>)", addOn.img_class, specialClass, addOn.img_name);
    return images;
}

// Draws one image for each character of the value, in the rule's color, followed by a sign for the
// unit.
Markup valueImages(const StaticData& item, const ItemDenominationSettings& rule) {
    Markup images;
    const auto add = [&](char character) {
        images +=
            image("num_" + rule.digitClass() + " " + rule.tint_color(),
                  formatText("pi_numbers_%s_%s.png", rule.display_color(), ItemDenomUtils::GetCharacterKey(character)));
    };
    for (const char character : ItemDenomUtils::GetDisplayValue(item, rule))
        add(character);
    // Percent types end in the percent image. Time types end in the image of their type's first
    // letter, so one starting with "h" adds an "h". Other types add nothing.
    if (const std::string type = rule.display_type(); type == "percent" || type == "short_percent")
        add('%');
    else if (ItemDenomUtils::IsTimeSetting(rule))
        add(type.front());
    return images;
}

/// Crafting cores and pieces burn.
bool hasFlame(const StaticData& item) {

    return item.flag("output_duration"_k) || item.flag("is_craft_piece"_k) || CraftPiece::GetByUID(item.uid());
}

// Template data wins if there is any. Otherwise the category's own picture is used, and `fallback`
// when the category is unknown or its field is empty. That single picture is wrapped as a layer,
// so one loop writes both cases.
Markup banner(std::optional<TemplateData> data, std::string_view category, Key imageField, std::string_view fallback) {
    if (!data) {
        const EventCategory* row = EventCategory::GetByCategory(category);
        const std::optional<std::string> own = row ? row->nonEmptyText(imageField) : std::nullopt;
        data = TemplateData{{{"item_image", own.value_or(std::string(fallback))}}};
    }
    Markup images;
    for (const Image& addOn : data->add_ons)
        images += image(addOn.img_class, addOn.img_name);
    return markup("<div>{}</div>", images);
}

} // namespace

namespace ItemDenom {

Markup GenerateRML(std::string_view item_uid, Background background, double quantity, std::optional<int> quality) {
    const StaticData* item = StaticData::FetchByUID(item_uid);
    return item ? GenerateRMLByData(item, background, quantity, quality) : GenerateRMLNoData(item_uid, quantity);
}

// The quality affects only the background, so it has no effect with NO_BG. A null item gives the
// empty icon without a log entry, since no uid is passed on.
Markup GenerateRMLByData(const StaticData* item, Background background, double quantity, std::optional<int> quality) {
    if (!item)
        return GenerateRMLNoData({}, quantity);

    const TemplateData layers = ItemDenomUtils::GetIconTemplateData(*item);
    Icon icon{
        .picture = ItemDenomUtils::GetImageData(layers, *item), .quantity = quantity, .addOns = addOnImages(layers)};
    if (background != NO_BG) {
        const Image backdrop = ItemDenomUtils::GetBackgroundData(layers, *item, quality);
        icon.background = image(backdrop.img_class, backdrop.img_name);
    }
    if (hasFlame(*item))
        icon.foreground = image("foreground_image", "cm_cf_flame.png");

    // An active rule takes precedence: the item's "background" flag sets the box class only when
    // no value is drawn.
    if (const ItemDenominationSettings* rule = ItemDenomUtils::GetActiveRule(*item)) {
        icon.alignmentClass = CustomDenomVariant::GetAlignmentClass(rule->digitClass());
        icon.digits = valueImages(*item, *rule);
    } else if (item->flag("background"_k)) {
        icon.boxClass = kHasBackground;
    }
    return icon.toMarkup();
}

// Still returns a full frame with the quantity, so the layout holds its place. Only a uid that was
// given and not found is logged.
Markup GenerateRMLNoData(std::string_view item_uid, double quantity) {
    if (!item_uid.empty())
        log::critical("Item not found for parameter item_uid %s in ItemDenom.GenerateRML", item_uid);
    return Icon{.quantity = quantity}.toMarkup();
}

Markup ForceItemImage(std::string_view image_url) {
    return Icon{.picture = {"item_image", std::string(image_url)}}.toMarkup();
}

// `alignment` serves twice: as the suffix of each digit's class and to choose the class of the
// frame.
Markup CustomDenom(const Custom& custom) {
    Icon icon{.picture = {"item_image", custom.image_url},
              .quantity = custom.quantity,
              .frameClass = "vip_num_frame",
              .alignmentClass = CustomDenomVariant::GetAlignmentClass(custom.alignment)};
    if (!custom.background_url.empty()) {
        icon.boxClass = kHasBackground;
        icon.background = image("background_image", custom.background_url);
    }
    if (!custom.foreground_url.empty())
        icon.foreground = image("foreground_image", custom.foreground_url);
    for (const char character : custom.display_value) {
        // `text_url` is a pattern: each character's key replaces "%s", which gives one image per
        // character of the value.
        icon.digits += image("num_" + custom.alignment,
                             strings::replaceAll(custom.text_url, "%s", ItemDenomUtils::GetCharacterKey(character)));
    }
    return icon.toMarkup();
}

// Accepts either a StaticData record or a plain value with the same fields. The main picture is
// cleared, class included, as the add-ons make up the image; `default_img` is drawn only when
// there are none. Inactive research puts "locked" on whichever images are used.
Markup GenerateResearchImageRML(const Value& static_data, std::string_view default_img, bool is_not_active) {
    const Ref<StaticData> record = static_data.as<StaticData>();
    const TemplateData layers = ItemDenomUtils::GetIconTemplateData(Fields(record ? record->values() : static_data));
    Icon icon{.picture = {}, .addOns = addOnImages(layers, is_not_active ? "locked" : "")};
    if (layers.add_ons.empty())
        icon.background = image(is_not_active ? "background_image locked" : "background_image", default_img);
    return icon.toMarkup();
}

// The rule is returned even when it is switched off, with an empty text, so callers must not take
// a rule as a sign that there is a value.
DisplayValue GetDisplayValue(std::string_view item_uid) {
    const StaticData* item = StaticData::FetchByUID(item_uid);
    if (!item) {
        log::error("Item %s not found in ItemDenom.getDisplayValue", item_uid);
        return {};
    }
    const auto* rule = ItemDenomUtils::GetRange(*item, ItemDenominationSettings::GetSettingsForItem(*item));
    return {rule && rule->isOn() ? ItemDenomUtils::GetDisplayValue(*item, *rule) : "", rule};
}

// Zero, negative and NaN amounts give no images; the negated test is what catches NaN. An amount
// written as "x5" becomes two images, one for "x" and one for "5", both of class "num_top_right".
// Lowering the text matters because Numbers() knows lower-case letters only.
Markup CreateQuantityRML(double value) {
    Markup images;
    if (!(value > 0))
        return images;
    const std::string styleClass = formatText("num_%s", CustomDenomVariant::QuantityClass);
    for (const char character : strings::lower(formatText(CustomDenomVariant::AmountFormat, value)))
        images += image(styleClass, CustomDenomVariant::Numbers({&character, 1}));
    return images;
}

// Adds the number to an icon that is already in a document. An amount of 1 is not shown here,
// though CreateQuantityRML() itself would draw it. The frame's content is kept and extended, so
// the icon should have been made with quantity 0.
void DisplayQuantity(rml::Element& elem, double value) {
    const Ref<rml::Element> frame = elem.GetElementById("quantity_frame");
    if (frame && value > 1 && GameFeatureProvince::isActive("ItemDenomQuantityFeature"))
        frame->SetInnerRML(frame->GetInnerRML() + CreateQuantityRML(value));
}

} // namespace ItemDenom

// The long and the short banner differ in their template data, the category field they read and
// the default image.
Markup ItemDenomBanner::GenerateBannerRML(std::string_view event_category) {
    return banner(ItemDenomUtils::GetBannerTemplateData(event_category), event_category, "image_long"_k,
                  GameEvents::longBannerDefault);
}

Markup ItemDenomBanner::GenerateShortBannerRML(std::string_view event_category) {
    return banner(ItemDenomUtils::GetShortBannerTemplateData(event_category), event_category, "image"_k,
                  GameEvents::shortBannerDefault);
}

} // namespace veldrane
