#pragma once

#include "framework/data/StaticData.h"

#include <optional>

namespace veldrane {

/// A kind of event, with its name, pictures, heading and banners.
class EventCategory final : public StaticRecord<EventCategory> {
public:
    /// Ignores case. Null for an empty or unknown name.
    static const EventCategory* GetByCategory(std::string_view category);
    /// The text key of the display name.
    static std::optional<std::string> GetKey(std::string_view category);
    static std::optional<std::string> GetImage(std::string_view category);
    /// None when the category has no long banner.
    static std::optional<std::string> GetBannerImage(std::string_view category);
    /// The heading, localised; none without one.
    static std::optional<std::string> GetHeading(std::string_view category);
    /// The text key of the extra line, when the category has one.
    static std::optional<std::string> GetExtraText(std::string_view category);

    std::string text_key() const { return text("text_key"_k); }
    std::string image_long() const { return text("image_long"_k); }
    std::string heading_key() const { return text("heading_key"_k); }
};

} // namespace veldrane
