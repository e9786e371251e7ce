#pragma once

#include "framework/data/SyncedData.h"

namespace veldrane {

/// The feature gates of one cohort, keyed by the cohort's uid. Each field names a feature and holds the server time at
/// which it was switched on, or `false`. What is on for `kGlobalCohortUid` is on for everyone.
class GameFeatureCohort final : public SyncedRecord<GameFeatureCohort> {
public:
    static constexpr std::string_view kGlobalCohortUid = "Global";

    /// For the default cohort, or for the one named. An empty name is never active.
    static bool isActive(Key feature);
    static bool isActive(Key feature, std::string_view cohortUid);
    /// Nothing while the feature is off.
    static std::optional<double> getActivateTs(Key feature);

    /// Counts as a change of the gates, for all their listeners.
    static void setDefaultCohortUid(std::string_view cohortUid);

    /// These follow the default cohort. Gated sheet rows are up to date by the time they are called.
    static Connection addActivateListener(std::string_view feature, std::function<void()> listener);
    static Connection addDeactivateListener(std::string_view feature, std::function<void()> listener);
    static Connection addChangeListener(std::string_view feature, Listener<bool> listener);

    static void _classupdate();
};

} // namespace veldrane
