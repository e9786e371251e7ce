/*
 * Answers whether a feature is active for a cohort and tells listeners when that changes for the
 * default cohort. Lookups try the given cohort first and then the global one. The default cohort
 * and the watched features live in one Gates record of the Runtime, where _classupdate compares
 * each feature's remembered state with a fresh lookup and emits only the differences.
 */
#include "framework/data/GameFeatureCohort.h"

#include "base/Errors.h"
#include "framework/data/StaticData.h"

#include <map>

namespace veldrane {

namespace {

struct WatchedFeature {
    bool active = false;
    Signal<bool> onChange;
};

struct Gates {
    std::string defaultCohortUid;
    std::map<std::string, WatchedFeature, std::less<>> watched;
};

Value activationIn(std::string_view cohortUid, Key feature) {
    const Ref<SyncedData> cohort = GameFeatureCohort::Class().Get(cohortUid);
    // A cohort without a record reads as an absent value, which lets the lookup go on to the
    // global cohort.
    return cohort ? cohort->field(feature) : Value();
}

Value activation(Key feature, std::string_view cohortUid) {
    if (feature.text().empty())
        return {};
    const Value own = activationIn(cohortUid, feature);
    return own ? own : activationIn(GameFeatureCohort::kGlobalCohortUid, feature);
}

} // namespace

bool GameFeatureCohort::isActive(Key feature) {
    return isActive(feature, Runtime::get<Gates>().defaultCohortUid);
}

bool GameFeatureCohort::isActive(Key feature, std::string_view cohortUid) {
    return activation(feature, cohortUid).truthy();
}

std::optional<double> GameFeatureCohort::getActivateTs(Key feature) {
    const Value since = activation(feature, Runtime::get<Gates>().defaultCohortUid);
    return since ? std::optional(since.number()) : std::nullopt;
}

void GameFeatureCohort::setDefaultCohortUid(std::string_view cohortUid) {
    // Setting the same uid again does not touch the class.
    if (std::exchange(Runtime::get<Gates>().defaultCohortUid, std::string(cohortUid)) != cohortUid)
        Class().touch();
}

Connection GameFeatureCohort::addActivateListener(std::string_view feature, std::function<void()> listener) {
    return addChangeListener(feature, [listener = std::move(listener)](bool active) {
        if (active)
            listener();
    });
}

Connection GameFeatureCohort::addDeactivateListener(std::string_view feature, std::function<void()> listener) {
    return addChangeListener(feature, [listener = std::move(listener)](bool active) {
        if (!active)
            listener();
    });
}

Connection GameFeatureCohort::addChangeListener(std::string_view feature, Listener<bool> listener) {
    WatchedFeature& watched = Runtime::get<Gates>().watched[std::string(feature)];
    // The first listener starts from the present state and hears only of later changes. With
    // others connected the state is left alone, since refreshing it could swallow a change they
    // have yet to hear of.
    if (watched.onChange.empty())
        watched.active = isActive(feature);
    return watched.onChange.connect(std::move(listener.call));
}

void GameFeatureCohort::_classupdate() {
    StaticData::CheckDisabledObjects();
    // Listeners may watch further features during this loop, because inserting into a std::map
    // leaves its iterators and references valid.
    for (auto& [feature, watched] : Runtime::get<Gates>().watched) {
        const bool active = isActive(feature);
        // The new state is stored before the signal goes out, so a nested update started by a
        // listener does not announce the same change twice.
        if (std::exchange(watched.active, active) != active)
            protect([&] { watched.onChange.emit(active); });
    }
}

} // namespace veldrane
