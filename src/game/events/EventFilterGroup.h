#pragma once

#include "framework/data/StaticData.h"

namespace veldrane {

/// A filter tab of the event list, with the badge that its events wear.
class EventFilterGroup final : public StaticRecord<EventFilterGroup> {
public:
    static constexpr std::string_view kFeature = "EventV2FilterFeature";

    static bool IsFeatureOn();
    /// Whether an id of the first list is in the second, as a number or as text; false when either is empty.
    static bool IntersectsFilters(const Value& myIds, const Value& passIds);
    /// Highest tab priority first.
    static std::vector<const EventFilterGroup*> GetAllPrioritySortedFilters();
    static std::vector<const EventFilterGroup*> PrioritySortFiltersByIds(const Value& ids);
    static std::vector<std::string> GetPrioritySortedFilterBadgeImages(const Value& ids);
    /// The ids, as text, of the groups that take events of that type when they name no group.
    static Value DefaultGroupIds(std::string_view typeName);

    double tab_priority() const { return number("tab_priority"_k); }
    std::string badge_image() const { return text("badge_image"_k); }
};

} // namespace veldrane
