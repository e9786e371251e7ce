/*
 * Lists the boosts now running for the player, in the city and in the empire, grouped by display
 * category, with the subscription benefits after them. A change in any of the three kinds of data
 * rebuilds the whole list through refresh(), which takes a new snapshot of the running boosts.
 * Between rebuilds a one-second tick calls showTimes(), which only rewrites the time texts of the
 * existing rows. It finds each row by an id made from the buff's uid.
 */
#include "game/city/screens/BuffPopup.h"

#include "base/Markup.h"
#include "base/Sort.h"
#include "framework/core/format/NumberFormatter.h"
#include "framework/engine/Localizator.h"
#include "framework/ui/documents/Documents.h"
#include "game/city/City.h"
#include "game/city/buffs/Buff.h"
#include "game/city/buffs/CityBuff.h"
#include "game/city/buffs/EmpireBuff.h"
#include "game/items/catalogue/FavorItem.h"
#include "game/items/catalogue/costs/ItemShop.h"
#include "game/store/chests/EmpireSubscription.h"

#include <algorithm>

namespace veldrane::BuffPopup {

namespace {

/// One running boost: its kind, and the player's row of it in the city or the empire.
struct Running {
    // Never null in a listed entry, as runningBoosts() drops rows without a definition; the code
    // that draws the rows relies on it.
    const Buff* buff;
    Ref<PlayerBuff> row;
    /// For a boost that is used up by count rather than by time.
    std::optional<int> usesLeft;
};

/// The boosts that the list shows: active, not hidden, of a display category, in the order of the buff lists.
std::vector<Running> runningBoosts() {
    std::vector<Running> running;
    // Tests for null first, because a row's definition may be missing. A buff whose category has
    // no heading in the popup is left out here, so refresh() finds a group for every entry.
    const auto shown = [](const Buff* buff) {
        return buff && !buff->hide() &&
               std::ranges::any_of(Buff::DISPLAY_CATEGORIES, [&](const Buff::DisplayCategory& category) {
                   return category.name == buff->category();
               });
    };
    const Ref<City> city = City::current();
    for (const Ref<CityBuff>& row : CityBuff::GetAll()) {
        // Without a current city all city rows are skipped, but the empire's boosts below are
        // still listed.
        if (!city || row->city_id() != city->id() || !row->isActive() || !shown(row->definition()))
            continue;
        // A maximum above 0 marks a boost that is counted in uses. Otherwise the value stays empty
        // and showTimes() falls back to the duration.
        const std::optional<int> uses = row->getMaxUses() > 0 ? std::optional(row->getRemainingUses()) : std::nullopt;
        running.push_back({row->definition(), row, uses});
    }
    for (const Ref<EmpireBuff>& row : EmpireBuff::GetAll()) {
        if (row->isActive() && shown(row->definition()))
            running.push_back({row->definition(), row, std::nullopt});
    }
    // Sorts by priority alone; the grouping by category is done later in refresh(), which keeps
    // this order within each group.
    stableSort(running, [](const Running& a, const Running& b) {
        return Buff::sort_buff_data(a.buff->priority(), b.buff->priority());
    });
    return running;
}

/// The kind of item that starts a boost of this buff's type, which the store prompt lists; none when no item does.
std::optional<std::string> itemTypeFor(const Buff& buff) {
    for (const FavorItem* item : FavorItem::GetAll()) {
        // The first item that gives the type decides, whatever strength of the boost it gives.
        if (const Buff* given = item->getBuff(); given && given->type() == buff.type())
            return item->type();
    }
    return std::nullopt;
}

/// The running subscriptions, the normal one first.
std::vector<Ref<EmpireSubscription>> runningSubscriptions() {
    std::vector<Ref<EmpireSubscription>> running;
    for (const EmpireSubscription::TypeEntry& entry : EmpireSubscription::type_map) {
        // The reward is checked here because addSubscriptionRows() dereferences it without a test.
        if (Ref<EmpireSubscription> subscription = EmpireSubscription::OfType(entry.type);
            subscription && subscription->isActive() && subscription->getSubscriptionReward())
            running.push_back(std::move(subscription));
    }
    return running;
}

class BuffPopupController final : public DocumentController {
    void onLoad() override {
        publish("getTopTitle", [] { return localize("buff_popup_title"); });
        closeOnClick("close_btn");
        refresh();
        listenTo<CityBuff>([this] { refresh(); });
        listenTo<EmpireBuff>([this] { refresh(); });
        listenTo<EmpireSubscription>([this] { refresh(); });
        every(1, [this] { showTimes(); });
    }

    /// Lays the rows out again: a boost has begun or ended, or a subscription has.
    void refresh() {
        // Must be renewed together with the rows, since showTimes() walks this list and expects a
        // row for each entry.
        _running = runningBoosts();
        removeChildren("boosts");
        int shown = 0;
        for (const Buff::DisplayCategory& category : Buff::DISPLAY_CATEGORIES) {
            const auto inCategory = [&](const Running& boost) { return boost.buff->category() == category.name; };
            // Skips the heading of a category in which nothing runs.
            if (std::ranges::none_of(_running, inCategory))
                continue;
            append("boosts", markup("<div class='section boost_heading'/>"))
                .setLocalizedText("", std::string(category.heading));
            for (const Running& boost : _running) {
                if (inCategory(boost))
                    addBoostRow(boost);
            }
            // Counts boosts, not headings: two categories with 2 and 1 boosts make 3, and a
            // subscription with 4 benefits then brings the total to 7.
            shown += static_cast<int>(std::ranges::count_if(_running, inCategory));
        }
        // A compile-time switch. Outside a template the branch must still compile when it is off,
        // so a change to the subscription code has to build for both settings.
        if constexpr (BuffPopupVariant::ShowSubscriptionBoosts) {
            for (const Ref<EmpireSubscription>& subscription : runningSubscriptions())
                shown += addSubscriptionRows(*subscription);
        }
        setVisible("no_boosts", shown == 0);
        // New rows have an empty time text, so they are filled now rather than at the next tick.
        showTimes();
    }

    void addBoostRow(const Running& boost) {
        const Buff& buff = *boost.buff;
        const Subtree row =
            append("boosts", markup("<div id='{}' class='row boost_row'><img id='icon' class='icon'/><div class='grow'>"
                                    "<div id='name' class='bold'/><div id='benefit'/><div id='time'/></div>"
                                    "<div id='extend' class='button compact primary'/></div>",
                                    "boost_" + buff.uid()));
        row.setImage("icon", buff.text("image"_k));
        row.setLocalizedText("name", buff.getName());
        row.setText("benefit", buff.getBenefitDesc());
        const std::optional<std::string> itemType = itemTypeFor(buff);
        // A boost that no item can start keeps its row, but its extend button is hidden and gets
        // no handler.
        row.setVisible("extend", bool(itemType));
        row.setLocalizedText("extend", "buff_popup_extend");
        if (itemType) {
            // Copies the type, because the local value is gone by the time the button is clicked.
            row.onClick("extend", [type = *itemType] {
                ItemShop::PopupItemShop({.favor_type = type, .params = {{"title", "buff_popup_title"}}});
            });
        }
    }

    /// A heading with the subscription's name, and a row for each of its benefits; the number of benefit rows.
    int addSubscriptionRows(const EmpireSubscription& subscription) {
        const SubscriptionReward& reward = *subscription.getSubscriptionReward();
        append("boosts", markup("<div class='section boost_heading'/>")).setLocalizedText("", reward.text("name"_k));
        // A reward without known benefits gives an empty list, so the result is 0.
        const std::vector<Value> benefits =
            SubscriptionRewardInfo::GetBenefits(reward.uid()).value_or(std::vector<Value>());
        for (const Value& benefit : benefits) {
            // These rows have no time field, and their own id prefix keeps them apart from the
            // boost rows that showTimes() updates.
            const Subtree row = append(
                "boosts", markup("<div id='{}' class='row boost_row'><img id='icon' class='icon'/><div class='grow'>"
                                 "<div id='name' class='bold'/><div id='benefit'/></div></div>",
                                 "subscription_" + benefit["uid"_k].text()));
            row.setImage("icon", reward.text("image"_k));
            row.setLocalizedText("name", benefit["title"_k]);
            row.setLocalizedText("benefit", benefit["description"_k]);
        }
        return static_cast<int>(benefits.size());
    }

    /// How long each boost has left: permanent, a count of uses, or a time.
    void showTimes() {
        for (const Running& boost : _running) {
            const Subtree row = within("boost_" + boost.buff->uid());
            // The order of the tests matters: permanent wins over a count of uses, and a duration
            // is shown only when neither applies.
            if (boost.row->isPermanentBuff())
                row.setLocalizedText("time", "buff_popup_permanent");
            else if (boost.usesLeft)
                row.setLocalizedText("time", "buff_popup_uses_left", {{"count", *boost.usesLeft}});
            else
                row.setLocalizedText("time", "buff_popup_time_left",
                                     {{"time", NumberFormatter::formatTimer(boost.row->getDuration())}});
        }
    }

    std::vector<Running> _running;
};

} // namespace

void Register() {
    Documents::Register<BuffPopupController>(kDocument);
}

} // namespace veldrane::BuffPopup
