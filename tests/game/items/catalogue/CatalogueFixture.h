/*
 * Drives the item catalogue from a test: define items, ask to buy or use them, answer as the
 * server, then read what the player and the caller would notice. Requests go out through start,
 * which hands over callbacks that do no more than write their name into calls. A test can
 * therefore check the order of outcomes with heard, the traffic with sent, and the popups through
 * screen.
 */
#pragma once

#include "framework/ui/widgets/Toasts.h"
#include "game/items/catalogue/FavorItem.h"
#include "game/items/catalogue/use/ItemUse.h"
#include "support/PlainPlayer.h"
#include "support/Records.h"
#include "support/Screen.h"
#include "support/ScriptedServer.h"
#include "support/TestClient.h"

#include <gtest/gtest.h>

namespace veldrane {

/// A plain player with 10,000 gold, and a catalogue that holds only what the test adds.
class CatalogueFixture : public testing::Test {
protected:
    using Texts = std::vector<std::string>;

    CatalogueFixture() {
        // Empties the sheet first, so that the ids handed out from 1 belong to the test's own
        // rows.
        defineSheet("FavorItem", "[]");
        defineRow("LegacyCurrency", {{"uid", "cur_favor"}, {"name", "Gold"}});
        defineRow("Currency", {{"uid", "cur_food"}, {"name", "Food"}});
        syncPlainPlayer();
        setGold(10'000);
    }

    void setGold(double gold) { syncRecord("user", "1", {{"favor", gold}}); }
    void own(const FavorItem& item, double count) {
        syncRecord("EmpireInventory", std::to_string(item.id()), {{"item_id", item.id()}, {"item_count", count}});
    }

    /// An item "pi_<n>", named "Item <n>", that the favor store sells for 10.
    const FavorItem& addItem(std::string_view type, const Value& fields = {}, double owned = 0) {
        // Ids follow the order of the calls: the second item added has id 2, uid "pi_2" and name
        // "Item 2". Tests write these names out, so moving an addItem call changes what they refer
        // to.
        const std::string number = std::to_string(++_lastId);
        Value row = {{"id", _lastId},    {"uid", "pi_" + number}, {"name", "Item " + number}, {"image", "icon_bag.svg"},
                     {"type", type},     {"display_type", type},  {"store", "favor"},         {"purchasable", true},
                     {"favor_cost", 10}, {"buff_uid", "-"}};
        // Merged over the defaults, so a test names just the fields that matter to it.
        if (fields.isTable())
            row.table()->merge(*fields.table());
        defineRow("FavorItem", row);
        const FavorItem& item = *FavorItem::Get(_lastId);
        // With nothing owned no inventory record is synced at all.
        if (owned > 0)
            own(item, owned);
        return item;
    }

    std::function<void()> note(std::string name) {
        return [this, name = std::move(name)] { calls.push_back(name); };
    }
    /// The callbacks heard since the last look.
    Texts heard() { return std::exchange(calls, {}); }

    UseData useData(Value context = {}) {
        return {.callback = note("done"),
                ._onError = note("error"),
                ._releaseStoreButton = note("release"),
                .context = context};
    }
    void use(const FavorItem& item, Value context = {}) { start(item, false, useData(context)); }
    void buyAndUse(const FavorItem& item) { start(item, true, useData()); }
    void start(const FavorItem& item, bool buy, UseData data) {
        ItemUse::requestUse(item.id(), buy, std::move(data));
        client.frame();
    }

    // Looking at a request does not use it up: a test can read its params and then answer the same
    // one.
    ScriptedRequest& request(std::string_view name) { return client.server().next(name); }
    void answer(std::string_view name, const Value& data = Value::map()) {
        request(name).answer(data);
        client.frames(2);
    }
    Texts sent() { return client.server().names(); }

    static std::vector<int> ids(const ItemList& items) {
        std::vector<int> result;
        for (const FavorItem* item : items)
            result.push_back(item->id());
        return result;
    }
    static std::string lastToast() {
        const auto toasts = Toasts::getToasts();
        return toasts.empty() ? "" : toasts.back().content.toMarkup().str();
    }

    TestClient client{{.game = true}};
    Screen screen{client};
    Texts calls;

private:
    int _lastId = 0;
};

} // namespace veldrane
