/*
 * Turns province and isolation group records into positions on the realm grid. The base locator
 * reads the coordinates held in a province's record and leaves groups at the origin; the circle
 * locator computes a ring layout instead. It does so in onUpdate, which runs once at construction
 * and again on every change of the province records until shutdown, and stores the result in one
 * map keyed by strings. The position getters only read that map, so they answer from the last
 * finished layout.
 */
#include "game/world/provinces/realm/ProvinceLocator.h"

#include "base/Log.h"
#include "base/Sort.h"
#include "game/world/provinces/Province.h"

#include <cmath>
#include <numbers>

namespace veldrane {

namespace {

std::string provinceKey(int id) {
    return "province." + std::to_string(id);
}

// The prefix keeps groups and provinces apart in the shared location map: group 5 is
// "isolation_group.5", while province 5 is "province.5".
std::string groupKey(const Value& group) {
    return "isolation_group." + Value(group["group_id"_k]).toString();
}

} // namespace

RealmPosition ProvinceLocator::getProvincePosition(const Province& province) const {
    return {province.number("province_x"_k), province.number("province_y"_k)};
}

RealmPosition ProvinceLocator::getIsolationGroupPosition(const Value&) const {
    return {};
}

ProvinceCircleLocator::ProvinceCircleLocator(ProvinceSource provinces, GroupSource groups,
                                             std::vector<std::set<int>> statusGroups, Radii radii)
    : ProvinceLocator(std::move(provinces), std::move(groups)), _statusGroups(std::move(statusGroups)), _radii(radii) {
    _listener = Province::_addClassListener([this] { onUpdate(); });
    onUpdate();
}

void ProvinceCircleLocator::shutdown() {
    _listener.disconnect();
}

// Group numbers start at 1. The first group's step grows with its size: with the default radii, 6
// members give 0.75 + (6 - 4) * 0.45 = 1.65.
double ProvinceCircleLocator::radiusConstant(int group, int firstGroupSize, bool firstRing) const {
    if (group == 1)
        return _radii.center +
               (firstGroupSize > kCentreCapacity ? (firstGroupSize - kCentreCapacity) * _radii.center_additional : 0);
    if (firstRing && _radii.first_regular)
        return *_radii.first_regular;
    return _radii.regular;
}

// Chooses how many of the remaining members the next ring takes. Fewer than three left over do not
// open a new ring but squeeze into this one, which is then widened. With a limit of 6, 8 members
// make one ring of 8 with the additional radius, while 9 make a ring of 6 and then one of 3.
ProvinceCircleLocator::Ring ProvinceCircleLocator::ringSize(int left, int group, int ringsDone) const {
    const int limit = group == 1 ? kRingStep : kRingStep * ringsDone;
    if (left - limit < kLeftoverForNewRing)
        return {left, left > limit ? _radii.additional : 0};
    return {limit, 0};
}

void ProvinceCircleLocator::onUpdate() {
    // Provinces by id, numerically, into the first group whose statuses hold theirs; a group exists once tested.
    std::vector<Ref<Province>> provinces = getProvinces();
    stableSort(provinces,
               [](const Ref<Province>& a, const Ref<Province>& b) { return a->province_id() < b->province_id(); });
    std::vector<std::vector<std::string>> groups;
    const auto slot = [&groups](std::size_t index) -> std::vector<std::string>& {
        if (groups.size() <= index)
            groups.resize(index + 1);
        return groups[index];
    };
    for (const Ref<Province>& province : provinces) {
        if (!province->isVisible())
            continue;
        std::size_t index = 0;
        while (index < _statusGroups.size() && !_statusGroups[index].contains(province->status())) {
            slot(index);
            ++index;
        }
        slot(index).push_back(provinceKey(province->province_id()));
    }
    std::vector<Value> isolationGroups = getIsolationGroups();
    stableSort(isolationGroups,
               [](const Value& a, const Value& b) { return a["created_ts"_k].number() < b["created_ts"_k].number(); });
    const int firstGroupSize = groups.empty() ? 0 : static_cast<int>(groups.front().size());
    // Later groups take their ring limit from ringsDone, which is at least 1 only because the
    // first group has members. Without them the method stops here and the earlier locations stay.
    if (firstGroupSize == 0)
        return;
    std::vector<std::string> portals;
    for (const Value& group : isolationGroups)
        portals.push_back(groupKey(group));
    // Added last, so the portals get the outermost rings.
    if (!portals.empty())
        groups.push_back(std::move(portals));

    std::map<std::string, RealmPosition> locations;
    int ringsDone = 0;
    double previous = 0;
    std::size_t start = 0;
    // A lone member sits in the centre itself and counts as a finished ring, but previous stays 0,
    // so the next group's radius is measured from the centre.
    if (firstGroupSize == 1) {
        locations[groups.front().front()] = {0, 0};
        ringsDone = 1;
        start = 1;
    }
    for (std::size_t index = start; index < groups.size(); ++index) {
        const int group = static_cast<int>(index) + 1;
        const std::vector<std::string>& keys = groups[index];
        int left = static_cast<int>(keys.size());
        Ring ring = ringSize(left, group, ringsDone);
        double radius = radiusConstant(group, firstGroupSize, true) + ring.extra + previous;
        std::size_t next = 0;
        while (left > 0) {
            for (int k = 0; k < ring.size; ++k) {
                // The first member stands at (0, -radius) and the others follow at equal angles;
                // in a ring of 4 the second is at (radius, 0).
                const double angle = k * 2 * std::numbers::pi / ring.size;
                locations[keys[next++]] = {radius * std::sin(angle), -radius * std::cos(angle)};
            }
            left -= ring.size;
            ++ringsDone;
            if (left > 0) {
                ring = ringSize(left, group, ringsDone);
                radius += radiusConstant(group, firstGroupSize, false) + ring.extra;
            }
        }
        // The next group starts from this group's outermost radius.
        previous = radius;
    }
    _locations = std::move(locations);
}

RealmPosition ProvinceCircleLocator::getProvincePosition(const Province& province) const {
    // Provinces that were not laid out, such as invisible ones, fall back to the position in their
    // record.
    if (const auto found = _locations.find(provinceKey(province.province_id())); found != _locations.end())
        return found->second;
    log::warning("location does not exist for %s", province.province_id());
    return ProvinceLocator::getProvincePosition(province);
}

RealmPosition ProvinceCircleLocator::getIsolationGroupPosition(const Value& group) const {
    if (const auto found = _locations.find(groupKey(group)); found != _locations.end())
        return found->second;
    log::warning("location does not exist for %s", Value(group["group_id"_k]).toString());
    return {};
}

} // namespace veldrane
