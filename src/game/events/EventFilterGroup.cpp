/*
 * Decides which filter tabs an event belongs to and in which order tabs and badges appear. Ids are
 * compared as text throughout, since lists may mix numbers and strings. Only the badge list checks
 * the feature switch here; callers of the other methods consult IsFeatureOn themselves if they
 * need it.
 */
#include "game/events/EventFilterGroup.h"

#include "base/Sort.h"
#include "framework/data/GameFeatureCohort.h"

namespace veldrane {
namespace {

/// Ids travel as numbers or as text.
bool sameId(const Value& a, const Value& b) {
    // The number 12 and the text "12" both become "12" and match.
    return a.toString() == b.toString();
}

bool contains(const Value& ids, const Value& id) {
    for (std::size_t i = 0; i < ids.size(); ++i) {
        if (sameId(ids.at(i), id))
            return true;
    }
    return false;
}

} // namespace

bool EventFilterGroup::IsFeatureOn() {
    return GameFeatureCohort::isActive(Key(kFeature));
}

bool EventFilterGroup::IntersectsFilters(const Value& myIds, const Value& passIds) {
    if (myIds.size() == 0 || passIds.size() == 0)
        return false;
    for (std::size_t i = 0; i < myIds.size(); ++i) {
        if (contains(passIds, myIds.at(i)))
            return true;
    }
    return false;
}

std::vector<const EventFilterGroup*> EventFilterGroup::GetAllPrioritySortedFilters() {
    std::vector<const EventFilterGroup*> groups = GetAll();
    // Groups of equal priority keep the order of GetAll, because the sort is stable.
    stableSort(groups, [](const EventFilterGroup* a, const EventFilterGroup* b) {
        return a->tab_priority() > b->tab_priority();
    });
    return groups;
}

std::vector<const EventFilterGroup*> EventFilterGroup::PrioritySortFiltersByIds(const Value& ids) {
    std::vector<const EventFilterGroup*> groups = GetAllPrioritySortedFilters();
    // Filtering the sorted groups, rather than looking up each id, gives priority order whatever
    // the order of the ids. Repeated ids yield one group and unknown ids none.
    std::erase_if(groups, [&](const EventFilterGroup* group) { return !contains(ids, Value(group->id())); });
    return groups;
}

std::vector<std::string> EventFilterGroup::GetPrioritySortedFilterBadgeImages(const Value& ids) {
    std::vector<std::string> images;
    if (!IsFeatureOn())
        return images;
    for (const EventFilterGroup* group : PrioritySortFiltersByIds(ids))
        images.push_back(group->badge_image());
    return images;
}

Value EventFilterGroup::DefaultGroupIds(std::string_view typeName) {
    Value ids = Value::list();
    for (const EventFilterGroup* group : GetAll()) {
        const Value types = group->field("default_event_types"_k);
        for (std::size_t i = 0; i < types.size(); ++i) {
            if (types.at(i).isText() && types.at(i).text() == typeName) {
                // Stops at the first match, so a group that lists the type twice is still added
                // once.
                ids.push(std::to_string(group->id()));
                break;
            }
        }
    }
    return ids;
}

} // namespace veldrane
