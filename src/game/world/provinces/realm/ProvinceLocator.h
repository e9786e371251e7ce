#pragma once

#include "base/Ref.h"
#include "base/Signal.h"
#include "base/Value.h"

#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace veldrane {

class Province;

/// A place on the realm grid, in provinces.
struct RealmPosition {
    double x = 0;
    double y = 0;
    bool operator==(const RealmPosition&) const = default;
};

/// Places each province at the realm-grid position that the server gives it.
class ProvinceLocator : public Object {
public:
    using ProvinceSource = std::function<std::vector<Ref<Province>>()>;
    /// Isolation group records, each with `group_id` and `created_ts`.
    using GroupSource = std::function<std::vector<Value>()>;

    explicit ProvinceLocator(ProvinceSource provinces, GroupSource groups = {})
        : _provinces(std::move(provinces)), _groups(std::move(groups)) {}

    /// Stops following the province records.
    virtual void shutdown() {}
    std::vector<Ref<Province>> getProvinces() const { return _provinces ? _provinces() : std::vector<Ref<Province>>{}; }
    std::vector<Value> getIsolationGroups() const { return _groups ? _groups() : std::vector<Value>{}; }
    virtual void onUpdate() {}
    virtual RealmPosition getProvincePosition(const Province& province) const;
    /// The base locator places no groups: they stand at the origin.
    virtual RealmPosition getIsolationGroupPosition(const Value& group) const;

private:
    ProvinceSource _provinces;
    GroupSource _groups;
};

/// The radii of the circle layout, in realm-grid units.
struct ProvinceCircleRadii {
    double center = 0.75;
    double regular = 1.2;
    double additional = 0.2;
    double center_additional = 0.45;
    /// Of the first ring of each group after the first; the regular radius when unset.
    std::optional<double> first_regular;
};

/// Lays the provinces out in rings around a centre, the kinds of the first status group innermost, the other
/// isolation groups outermost, and lays them out again whenever the province records change.
class ProvinceCircleLocator final : public ProvinceLocator {
public:
    using Radii = ProvinceCircleRadii;
    static constexpr int kRingStep = 6;
    static constexpr int kLeftoverForNewRing = 3;
    static constexpr int kCentreCapacity = 4;

    ProvinceCircleLocator(ProvinceSource provinces, GroupSource groups, std::vector<std::set<int>> statusGroups,
                          Radii radii = {});

    void shutdown() override;
    void onUpdate() override;
    RealmPosition getProvincePosition(const Province& province) const override;
    RealmPosition getIsolationGroupPosition(const Value& group) const override;

private:
    /// The radius step of a group, given the size of the first group.
    double radiusConstant(int group, int firstGroupSize, bool firstRing) const;
    struct Ring {
        int size;
        double extra;
    };
    Ring ringSize(int left, int group, int ringsDone) const;

    std::vector<std::set<int>> _statusGroups;
    Radii _radii;
    std::map<std::string, RealmPosition> _locations;
    Connection _listener;
};

} // namespace veldrane
