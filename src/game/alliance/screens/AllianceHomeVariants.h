#pragma once

#include "base/Markup.h"
#include "base/Signal.h"
#include "base/Value.h"
#include "framework/ui/documents/UIDocument.h"
#include "game/app/GotoManager.h"

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace veldrane {

class DocumentController;
class StaticData;

/// How this build's alliance home page behaves: its gift level bar, its store button and its leave button.
class AllianceVariant {
public:
    /// Whether the gift level bar spells out its points.
    static constexpr bool showProgressText = false;

    /// Keeps the page and redraws the bar now and at each change of the alliance.
    void onload(DocumentController& page);
    void onunload();
    void updateGiftLevelProgress();
    static void openAllianceStore();
    static void OnClickLeaveAllianceButtonVariant();

private:
    DocumentController* _page = nullptr;
    Connection _observer;
};

/// Fills the greeting of a player who has just joined an alliance.
namespace JoinedAlliancePopupVariant {
void setFirstMessage(DocumentController& popup);
void setSecondMessage(DocumentController& popup);
void setEmblem(DocumentController& popup);
void setRewardMessage(DocumentController& popup);
} // namespace JoinedAlliancePopupVariant

/// Which alliance statistics the statistics pages show: some only while a feature is on, some only while one is off.
namespace AllianceStatsHelper {

bool shouldShow(std::string_view statisticId);

} // namespace AllianceStatsHelper

/// The rows of the tabbed alliance pages, by tab.
class AllianceDataSource {
public:
    struct Row {
        Value data;
        Value dom;
    };
    struct Entry {
        bool pagination = false;
        bool cache = false;
        int page = 0;
        int total_page_count = 0;
        std::function<void()> request;
        std::function<void()> update;
        std::map<std::string, Row, std::less<>> collection;
    };

    /// Starts the tab anew, forgetting what it held.
    void add(const std::string& context, std::function<void()> request, std::function<void()> update,
             bool paging_enabled, bool caching_enabled);
    Entry* get(std::string_view context);
    /// These do nothing for a tab that was never added.
    void addSet(const std::string& id, Value data, Value dom, std::string_view context);
    void removeSet(std::string_view id, std::string_view context);
    void clear(std::string_view context);
    /// Nothing for a tab that was never added or a row that it does not hold.
    std::optional<Value> getData(std::string_view id, std::string_view context) const;
    std::optional<Value> getDom(std::string_view id, std::string_view context) const;

private:
    std::map<std::string, Entry, std::less<>> _entries;
};

/// The rows of the page on which members send each other resources.
namespace AllianceTradeDetailsVariant {

struct TradeRow {
    int index = 0;
    /// The resource's sheet row: its `image`, `name` and `group_data`.
    const StaticData* resource = nullptr;
    double resource_cap = 0;
    std::string amount_text;
    bool is_tiered_feature = false;
};

/// The trade page gets no resource header.
inline void onLoad(UIDocument&, const Value&) {}
/// One resource's slider, amount and capacity; the tax and capacity show only with tiers.
Markup getTradeSliderRML(const TradeRow& row);
/// The page shows no loading image.
inline std::string getLoadImageRml() {
    return {};
}

} // namespace AllianceTradeDetailsVariant

/// Leads into the alliance page, and on to one of its buttons when asked.
class AllianceGotoDestination final : public GotoDestination {
public:
    static constexpr std::string_view LISTENERS[] = {"AllianceGotoDestination"};
    static constexpr const char* PAGENAME = "alliance_page_short_name";
    static constexpr const char* DESC = "alliance_page_generic_desc";

    void go(std::string_view uid, const Value& params, OnFinish onFinish) override;
    bool canAccess(std::string_view) const override { return true; }
    std::optional<Info> destinationInfo(std::string_view) const override { return Info{PAGENAME, DESC}; }
};

} // namespace veldrane
