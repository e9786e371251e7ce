#pragma once

#include "base/Runtime.h"

#include <cstdint>
#include <set>
#include <string>

namespace veldrane {

/// Keeps the store tab of the store's later purchases and reports, and which sales the player has seen in this visit.
class GoldStoreManager final : public Singleton<GoldStoreManager> {
public:
    /// The share of a cell that must be in view for the sale to count as seen.
    static constexpr double IMPRESSION_TOLERANCE = 0.5;

    void SetTab(std::string tab) { _tab = std::move(tab); }
    const std::string& GetTab() const { return _tab; }
    /// Names one sale's showing within this visit of the store, for the reports of what the player saw and tapped.
    std::string getImpressionUid(std::int64_t fpId) const;
    /// True the first time in this visit.
    bool markSeen(std::int64_t fpId) { return _seen.insert(fpId).second; }
    /// A new visit: new impression uids, nothing seen.
    void beginVisit();

private:
    std::string _tab;
    std::string _visit;
    std::set<std::int64_t> _seen;
};

} // namespace veldrane
