#pragma once

#include "base/Runtime.h"
#include "base/Value.h"

#include <cstdint>
#include <set>
#include <string>
#include <vector>

namespace veldrane {

/// Keeps the store tab of the store's later purchases and reports, and reports which sales the player saw in a visit
/// of the store and what the player searched for.
class GoldStoreManager final : public Singleton<GoldStoreManager> {
public:
    /// The share of a cell that must be in view for the sale to count as seen.
    static constexpr double IMPRESSION_TOLERANCE = 0.5;

    void SetTab(std::string tab) { _tab = std::move(tab); }
    /// Names one sale's showing within this visit of the store, for the reports of what the player saw and tapped.
    std::string getImpressionUid(std::int64_t fpId) const;
    /// A new visit: new impression uids, nothing seen.
    void beginVisit();

    /// Positions given to `trackIndex` refer to these entries of `sale` and `ui_index` from now on.
    void setSortedSales(const Value& entries);
    /// The sale at that position, from 1, came into view; each sale counts once a visit.
    void trackIndex(int position);
    /// Sends the sales seen since the last report, one event each.
    void sendBiEvent();
    void sendSearchBiEvent(const std::string& text);
    void sendContextualSearchEvent(const std::string& text, const std::string& uid);
    /// Seen but not yet reported.
    const std::vector<std::int64_t>& pending() const { return _pending; }

private:
    std::string _tab;
    std::string _visit;
    Value _sorted;
    std::set<std::int64_t> _seen;
    std::vector<std::int64_t> _pending;
};

} // namespace veldrane
