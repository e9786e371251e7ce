/*
 * Works out what an item icon shows: the text over it, its picture, its background and the images
 * of its template. For the text, the item's type selects a list of rules, its value picks one of
 * them, and that rule's display type sets the format. For templates, a row found by name gives
 * classes per position, which are joined with the images that the item or event category supplies.
 * Once a template has produced an add-on, the plain picture and background stay empty.
 */
#include "game/items/icons/ItemDenomUtils.h"

#include "base/Numbers.h"
#include "base/Strings.h"
#include "framework/data/GameFeatureProvince.h"
#include "framework/data/StaticDataIndexCache.h"
#include "game/crafting/CraftItemQuality.h"
#include "game/events/EventCategory.h"

namespace veldrane {

namespace {

// Shared index of the rules by item type. Types are lowercased here and again in the lookup, so
// case does not matter; `none` gives the lookup a list to return by reference when nothing
// matches.
struct DisplayRules {
    StaticDataIndexCache<ItemDenominationSettings, std::string, ItemDenominationSettings::List> byType{
        [](auto& index, const ItemDenominationSettings& rule) {
            index[strings::lower(rule.text("item_type"_k))].push_back(&rule);
        }};
    const ItemDenominationSettings::List none;
};

struct ValueFormat {
    std::string_view display_type;
    double multiplier = 1;
    double divisor = 1;
    bool abbreviated = false;
};

// A value is multiplied and then divided: 5400 shown as "minute" becomes 90, and 0.25 as "percent"
// becomes 25. A display type that is not in this table gives empty text.
constexpr ValueFormat kValueFormats[] = {
    {.display_type = "minute", .divisor = 60},
    {.display_type = "hour", .divisor = 3600},
    {.display_type = "day", .divisor = 86400},
    {.display_type = "value"},
    {.display_type = "percent", .multiplier = 100},
    {.display_type = "short_value", .abbreviated = true},
    {.display_type = "short_percent", .multiplier = 100, .abbreviated = true},
    {.display_type = "short_day", .divisor = 86400, .abbreviated = true},
};

// While the feature is off, no rule and no override text is found.
bool showsValues() {
    return GameFeatureProvince::isActive("ItemDenomFeature");
}

std::string formatValue(double value, std::string_view displayType) {
    for (const ValueFormat& format : kValueFormats) {
        if (format.display_type != displayType)
            continue;
        const double scaled = value * format.multiplier / format.divisor;
        return format.abbreviated ? strings::lower(shortNumber(scaled)) : numberToText(scaled);
    }
    return {};
}

std::string trimmed(std::string_view text) {
    return std::string(strings::trim(text));
}

// Nothing when the category is unknown or has no template name or images. A result can still be
// without add-ons, when the template itself is not found.
std::optional<ItemDenomUtils::TemplateData> bannerTemplate(std::string_view category, Key nameField, Key imagesField) {
    const EventCategory* row = EventCategory::GetByCategory(category);
    if (!row || !row->nonEmptyText(nameField) || row->field(imagesField).empty())
        return std::nullopt;
    return ItemDenomUtils::ParseImageData(row->text(nameField), row->field(imagesField));
}

/// Reads "class(image)".
ItemDenomUtils::Image parseOverlay(std::string_view piece) {
    const std::vector<std::string> parts = strings::split(piece, "(");
    if (parts.size() != 2)
        return {};
    return {trimmed(parts[0]), parts[1].substr(0, parts[1].find(')'))};
}

} // namespace

const ItemDenominationSettings::List& ItemDenominationSettings::GetSettingsForItem(const Fields& item) {
    DisplayRules& rules = Runtime::get<DisplayRules>();
    if (!showsValues() || !item.has("type"_k))
        return rules.none;
    const auto& index = rules.byType.all();
    const auto found = index.find(strings::lower(item.text("type"_k)));
    return found == index.end() ? rules.none : found->second;
}

// Both ends belong to the range, and a range_max of -1 means no upper limit: with 100 and -1, 99
// is outside while 100 and 5000 are inside.
bool ItemDenominationSettings::covers(double value) const {
    const double most = number("range_max"_k);
    return value >= number("range_min"_k) && (most == -1 || value <= most);
}

std::optional<std::string> ItemDenominationOverrides::GetItem(std::string_view item_uid) {
    const ItemDenominationOverrides* row = showsValues() ? GetByUID(item_uid) : nullptr;
    return row ? row->optionalText("override_name"_k) : std::nullopt;
}

namespace ItemDenomUtils {

const ItemDenominationSettings* GetRange(const Fields& item, const ItemDenominationSettings::List& settings) {
    if (settings.size() == 1)
        return settings.front();
    // An item without a positive value is matched as 0. Where ranges overlap, the first rule in
    // the list wins.
    const double value = GetValueFromItem(item).value_or(0);
    for (const ItemDenominationSettings* rule : settings) {
        if (rule->covers(value))
            return rule;
    }
    return nullptr;
}

const ItemDenominationSettings* GetActiveRule(const Fields& item) {
    const ItemDenominationSettings* rule = GetRange(item, ItemDenominationSettings::GetSettingsForItem(item));
    // The switch is tested after the choice: a rule that is off is not replaced by a later one
    // that covers the same value.
    return rule && rule->isOn() ? rule : nullptr;
}

std::string GetDisplayValue(const StaticData& item, const ItemDenominationSettings& setting) {
    if (const auto text = ItemDenominationOverrides::GetItem(item.uid()))
        return *text;
    const std::string type = setting.display_type();
    if (type == "stack") {
        const CountMap contents = item.counts("contents"_k);
        return contents.empty() ? "" : numberToText(contents.begin()->second);
    }
    if (type == "text")
        return item.text("denom_text"_k);
    const std::optional<double> value = GetValueFromItem(item);
    return value ? formatValue(*value, type) : "";
}

std::optional<double> GetValueFromItem(const Fields& item) {
    // `value` comes before `duration`, and 0 or less counts as missing: value 0 with duration 7200
    // gives 7200.
    for (const Key field : {"value"_k, "duration"_k}) {
        if (item.number(field) > 0)
            return item.number(field);
    }
    return std::nullopt;
}

bool IsTimeSetting(const ItemDenominationSettings& setting) {
    const std::string type = setting.display_type();
    return type == "minute" || type == "hour" || type == "day";
}

std::string GetCharacterKey(char character) {
    switch (character) {
    case '.': return "period";
    case ',': return "comma";
    case '%': return "percent";
    default: return {character};
    }
}

TemplateData GetIconTemplateData(const Fields& item) {
    const std::optional<std::string> name = item.nonEmptyText("icon_template_name"_k);
    return name ? ParseImageData(strings::trim(*name), item.field("icon_template_images"_k)) : TemplateData();
}

TemplateData ParseImageData(std::string_view template_name, const Value& template_imgs) {
    const StaticData* row = StaticData::FindClass("ItemDenomIconTemplateClass")->GetByUID(template_name);
    const auto positions = row ? ItemDenomUtilsHelper::ParseTemplatePositionData(*row) : std::nullopt;
    if (!positions)
        return {};

    // Not const, because operator[] below adds an empty entry for a position that the layout
    // lacks; such an image gets an empty class and no overlays.
    ItemDenomUtilsHelper::Layout layout = ItemDenomUtilsHelper::ParseIconClassesData(*positions);
    TemplateData data;
    // The supplied images lead, not the layout: a position without an image adds nothing, not even
    // its overlays. With "frame+glow(star.png)" at position 1 and the image sword.png there, the
    // add-ons are frame with sword.png, then glow with star.png.
    for (const auto& [position, image] : template_imgs.fields()) {
        data.add_ons.push_back({layout.manual[position], image.text()});
        for (const Image& overlay : layout.automatic[position])
            data.add_ons.push_back(overlay);
    }
    return data;
}

std::optional<TemplateData> GetBannerTemplateData(std::string_view event_category) {
    return bannerTemplate(event_category, "long_banner_template_name"_k, "long_banner_template_images"_k);
}

std::optional<TemplateData> GetShortBannerTemplateData(std::string_view event_category) {
    return bannerTemplate(event_category, "short_banner_template_name"_k, "short_banner_template_images"_k);
}

// Add-ons take the place of the picture, so the result is empty beside them. Otherwise the order
// is the generic picture, `image`, then getImage().
Image GetImageData(const TemplateData& icon_template_data, const StaticData& item) {
    if (!icon_template_data.add_ons.empty())
        return {};
    // The generic picture carries no number, so it is right only under digits.
    const std::optional<std::string> generic = item.nonEmptyText("generic_image"_k);
    if (generic && GetActiveRule(item))
        return {"item_image", *generic};
    return {"item_image", item.nonEmptyText("image"_k).value_or(item.getImage())};
}

std::optional<std::string> GetImageUrlByUid(std::string_view uid) {
    const StaticData* item = StaticData::FetchByUID(uid);
    return item ? std::optional(GetImageData(GetIconTemplateData(*item), *item).img_name) : std::nullopt;
}

Image GetBackgroundData(const TemplateData& icon_template_data, const Fields& item, std::optional<int> quality) {
    Image background{.img_class = "background_image"};
    if (!icon_template_data.add_ons.empty())
        return background;
    background.img_name = item.nonEmptyText("bg_image"_k).value_or(item.text("background"_k));
    // The quality's background only fills the gap when the item names none of its own; an unknown
    // quality leaves the name empty.
    if (const CraftItemQuality* grade = quality ? CraftItemQuality::Get(*quality) : nullptr;
        grade && background.img_name.empty())
        background.img_name = grade->background();
    return background;
}

std::string GetDisplayTextClass(std::string_view uid) {
    const StaticData* item = StaticData::FetchByUID(uid);
    return item ? item->text("icon_template_text_class"_k) : "";
}

Value GetParsedString(Value item) {
    const Value source = item["icon_template_images"_k];
    if (source.view().empty())
        return item;
    Value images = Value::map();
    // "*1: a.png, 2: b.png" becomes "1:a.png,2:b.png" and then a map of 1 to a.png and 2 to b.png.
    // A piece without exactly one colon is dropped.
    const std::string plain = strings::replaceAll(strings::replaceAll(source.view(), "*", ""), " ", "");
    for (const std::string& piece : strings::split(plain, ",")) {
        if (const std::vector<std::string> parts = strings::split(piece, ":"); parts.size() == 2)
            images.set(parts[0], parts[1]);
    }
    item.set("icon_template_images"_k, images);
    return item;
}

} // namespace ItemDenomUtils

namespace ItemDenomUtilsHelper {

std::optional<ClassesByPosition> ParseTemplatePositionData(const Fields& template_layout) {
    ClassesByPosition positions;
    const Value parsed = template_layout.field("classes_v2"_k);
    for (const auto& [position, classes] : parsed.fields())
        positions[position] = classes.text();
    // `classes_v2` wins as soon as it has one position; the text in `classes` is read only
    // otherwise.
    if (!positions.empty())
        return positions;

    const std::optional<std::string> source = template_layout.optionalText("classes"_k);
    if (!source)
        return std::nullopt;
    for (const std::string& piece : strings::split(*source, ";", strings::EmptyParts::Skip)) {
        const std::vector<std::string> parts = strings::split(piece, ":");
        // One malformed piece rejects the whole layout, and ParseImageData then returns no
        // add-ons.
        if (parts.size() != 2)
            return std::nullopt;
        positions[trimmed(parts[0])] = trimmed(parts[1]);
    }
    return positions;
}

Layout ParseIconClassesData(const ClassesByPosition& positions) {
    Layout layout;
    for (const auto& [position, classes] : positions) {
        std::vector<ItemDenomUtils::Image>& overlays = layout.automatic[position];
        for (const std::string& piece : strings::split(classes, "+")) {
            // The search for ')' starts at '('. With no '(' it starts at npos and finds nothing,
            // so the piece is a plain class. Several plain classes at one position overwrite each
            // other, and the last one stays.
            if (piece.find(')', piece.find('(')) != piece.npos)
                overlays.push_back(parseOverlay(piece));
            else
                layout.manual[position] = trimmed(piece);
        }
    }
    return layout;
}

ClassesByPosition ParseBannerClassesData(const ClassesByPosition& positions) {
    ClassesByPosition last;
    // Keeps what follows the last comma: "wide, tall" gives "tall". Without a comma rfind returns
    // npos, and npos + 1 wraps to 0, so the whole text is kept.
    for (const auto& [position, classes] : positions)
        last[position] = trimmed(classes.substr(classes.rfind(',') + 1));
    return last;
}

} // namespace ItemDenomUtilsHelper

} // namespace veldrane
