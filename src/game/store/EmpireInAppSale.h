#pragma once

#include "framework/data/SyncedData.h"

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace veldrane {

class GameTimer;
namespace rml {
class Element;
}

/// An offer that the store makes to this player: a bundle for money, a giveaway, a progression or daily-login package.
/// The class keeps the valid sales by display format and one timer at the earliest expiry.
class EmpireInAppSale final : public SyncedRecord<EmpireInAppSale> {
public:
    static constexpr int kStatusInactive = 0;
    static constexpr int kStatusActive = 1;
    static constexpr int kStatusExpired = 2;
    /// The store id of a sale that costs no money.
    static constexpr int FREE_STORE_ID = 1;
    /// Values of `is_free`.
    static constexpr int NOT_FREE = 0;
    static constexpr int BOGO = 1;
    static constexpr int GIVEAWAY = 2;
    static constexpr int DESIGN_DATA_DAYS_IN_WEEK = 7;
    static constexpr int DESIGN_DATA_DAYS_IN_MONTH = 30;

    struct SubTab {
        /// The position within its tab, from 1.
        int sub_tab_id = 0;
        std::string sub_tab_name;
        double view_order = 0;
        /// Stands for "no subtab": a sale that named only its tab.
        bool is_virtual = false;
        std::vector<Ref<EmpireInAppSale>> sales;
    };
    struct Tab {
        /// The position in the list, from 1.
        int tab_id = 0;
        std::string tab_name;
        double view_order = 0;
        std::vector<SubTab> subtabs;
    };

    /// Starts to follow the server's word that sales are ready or synced.
    static void Load();
    /// The index's own list: callers do not change it.
    static const std::vector<Ref<EmpireInAppSale>>& GetByFormat(std::string_view format);
    static const std::vector<Ref<EmpireInAppSale>>& GetByFormat(double format);
    static std::vector<Ref<EmpireInAppSale>> GetActiveByFormat(std::string_view format);
    static std::map<std::int64_t, Ref<EmpireInAppSale>> GetAllActive();
    static std::vector<std::int64_t> GetAllIds();
    /// The tabs of the given sales, or of the gold store's sales.
    static std::vector<Tab> GetTabs(const std::optional<std::vector<Ref<EmpireInAppSale>>>& sales = std::nullopt);
    /// Has the sales fetched again as each sale ends.
    static void scheduleSyncTimer();
    /// Runs the class's listeners again through an empty update of some active sale.
    static void forceSingleUpdate();
    static void SyncComplete();
    static void HandleReadyRTE(const Value& payload);
    static void HandleSyncComplete(const Value& payload);
    /// A store tab id's tab and subtab names, and whether the subtab is virtual.
    struct TabName {
        std::string tab;
        std::string subtab;
        bool is_virtual = false;
    };
    static TabName SplitTabId(std::string_view id);
    /// Text pairs as the documents show them: an entry without both an id and a value is left out.
    static std::vector<std::pair<std::string, std::string>> TextPairEntries(std::string_view text);

    std::int64_t fp_id() const { return integer64("fp_id"_k, keyInteger64(0)); }
    int status() const { return integer("status"_k); }
    double remaining() const { return number("remaining"_k); }
    std::string view_id() const { return text("view_id"_k); }
    /// May come as text.
    std::optional<double> view_order() const { return optionalNumber("view_order"_k); }
    /// The order in which the store shows its sales: lowest view order first, those without one last.
    static bool ComesFirst(const Ref<EmpireInAppSale>& a, const Ref<EmpireInAppSale>& b);
    double starts() const { return number("starts"_k); }
    double expires() const { return number("expires"_k); }
    std::optional<double> ends() const { return optionalNumber("ends"_k); }
    double auto_reschedule_every() const { return number("auto_reschedule_every"_k); }
    std::vector<std::string> allowedFormats() const;
    /// The decoded `gold_store_tabs`; absent when it is no list.
    std::optional<std::vector<std::string>> goldStoreTabs() const;
    std::string text_pairs() const { return text("text_pairs"_k); }
    std::string dynamic_elements() const { return text("dynamic_elements"_k); }
    int store_id() const { return integer("store_id"_k); }
    std::string voucher_version() const { return text("voucher_version"_k, field("voucher_version"_k).text()); }
    int is_free() const { return integer("is_free"_k); }
    bool can_buy() const { return flag("can_buy"_k); }
    bool debug() const { return flag("debug"_k); }
    int is_bundled() const { return integer("is_bundled"_k); }
    double favor() const { return number("favor"_k); }
    double gold_value() const { return number("gold_value"_k); }
    double raw_gold_value() const { return number("raw_gold_value"_k); }
    double bonus_amount() const { return number("bonus_amount"_k); }
    /// Entries with `uid` and `amount`.
    Value contents() const { return field("contents"_k); }
    int claim_status() const { return integer("claim_status"_k); }
    std::string free_claim_rule() const { return text("free_claim_rule"_k); }
    std::string enable_rule() const { return text("enable_rule"_k); }
    std::int64_t optin_sale() const { return integer64("optin_sale"_k); }
    std::optional<int> schedule_id() const { return optionalInteger("schedule_id"_k); }
    std::optional<double> claim_starts() const { return optionalNumber("claim_starts"_k); }
    double all_claim_ends() const { return number("all_claim_ends"_k); }
    int extend() const { return integer("extend"_k); }
    std::optional<double> extend_ends() const { return optionalNumber("extend_ends"_k); }

    /// The banner's active mark, kept by the progression layout: `state` and `stop_time`. Lives with the record.
    Value animation() const { return field("animation"_k); }
    void setAnimation(const Value& animation) { write("animation"_k, animation); }
    double all_claim_starts() const { return number("all_claim_starts"_k); }
    double reward_window() const { return number("reward_window"_k); }
    int total_rewards() const { return integer("total_rewards"_k); }

    bool isActive() const;
    bool isGiveAway() const { return is_free() == GIVEAWAY; }
    bool isFree() const { return store_id() == FREE_STORE_ID; }
    double getThisCycleStart() const;
    bool isLastCycle() const;
    /// In display order; while a search runs, the search decides it.
    Value getOrderedContents() const;
    void renderDynamicSale(const Ref<rml::Element>& root);
    /// May add the subscription disclaimers to `text_pairs`.
    Value getTextSubstitutions();
    std::vector<std::string> getContextualPageNames() const;

    static void _classupdate();

private:
    bool _update(const Delta& what) override;

    void localizeTextSubstitutions(const Ref<rml::Element>& root, const Value& dictionary) const;
    void addSubscriptionDisclaimers(int days);

    static void setupSaleExpirationTimer(double time);
    static void handleExpiredSales();
    static bool isValidSale(const EmpireInAppSale& sale);
    static bool isValidForIndex(const EmpireInAppSale& sale, double now);
};

} // namespace veldrane
