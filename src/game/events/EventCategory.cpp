/*
 * Looks up display data of event categories by name, ignoring case. The getters all go through
 * GetByCategory and return none for an unknown name, but they differ in what they hand back:
 * GetKey and GetExtraText give text keys for the caller to localise, while GetHeading gives
 * finished text.
 */
#include "game/events/EventCategory.h"

#include "base/Strings.h"
#include "framework/engine/Localizator.h"

namespace veldrane {

const EventCategory* EventCategory::GetByCategory(std::string_view category) {
    if (category.empty())
        return nullptr;
    const std::string wanted = strings::lower(category);
    for (const EventCategory* row : GetAll()) {
        // Both sides are lowered, so "Gold" finds a row named "gold". If two rows differ only in
        // case, the first one wins.
        if (strings::lower(row->text("category"_k)) == wanted)
            return row;
    }
    return nullptr;
}

std::optional<std::string> EventCategory::GetKey(std::string_view category) {
    const EventCategory* row = GetByCategory(category);
    return row ? std::optional(row->text_key()) : std::nullopt;
}

std::optional<std::string> EventCategory::GetImage(std::string_view category) {
    const EventCategory* row = GetByCategory(category);
    // May hold an empty string when the row has no picture, unlike GetBannerImage, so callers must
    // test for both.
    return row ? std::optional(row->getImage()) : std::nullopt;
}

std::optional<std::string> EventCategory::GetBannerImage(std::string_view category) {
    const EventCategory* row = GetByCategory(category);
    if (!row || row->image_long().empty())
        return std::nullopt;
    return row->image_long();
}

std::optional<std::string> EventCategory::GetHeading(std::string_view category) {
    const EventCategory* row = GetByCategory(category);
    if (!row || row->heading_key().empty())
        return std::nullopt;
    return Localizator::Localize(row->heading_key());
}

std::optional<std::string> EventCategory::GetExtraText(std::string_view category) {
    const EventCategory* row = GetByCategory(category);
    if (!row || !row->has("extra_text_field"_k))
        return std::nullopt;
    return row->text("extra_text_field_text_key"_k);
}

} // namespace veldrane
