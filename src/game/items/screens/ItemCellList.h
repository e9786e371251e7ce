#pragma once

#include "framework/core/requests/BulkUpdate.h"
#include "framework/ui/documents/Subtree.h"
#include "framework/ui/lists/LazyViewWatcherAdapter.h"
#include "game/items/cells/ItemCellRecord.h"

namespace veldrane {

/// A list of item cells that follows the inventory and the balances. Its rows are ItemCellRecords, and the tables of
/// ItemStoreLists. The row of an item has the id "item_row_<uid>", its use button "use_btn_<uid>", its get button
/// "button_<uid>".
class ItemCellList final : public LazyView {
public:
    static constexpr std::string_view kRowIdPrefix = "item_row_";
    using Action = std::function<void(ItemCellRecord&)>;

    struct Behaviour {
        Action use;
        Action get;
        std::string_view useLabel = "btn_use";
        std::string_view getLabel = "btn_buy";
        /// How many the cell's slider offers; it shows from 2 on.
        std::function<double(const ItemCellRecord&)> sliderMax;
    };

    ItemCellList(Ref<rml::Element> container, Behaviour behaviour)
        : LazyView(std::move(container)), _behaviour(std::move(behaviour)) {}

    /// A Watcher, which the list then follows, or a plain list.
    void show(const Value& rows);
    /// Fills the cells again, unless a bulk change is under way.
    void redraw();
    /// Stops listening for stock and bulk changes along with the cells.
    void shutdown() override;

private:
    void init() override;
    void willSetAllItems() override { _follower.willSetAllItems(); }
    void didSetAllItems() override { _follower.didSetAllItems(); }
    std::optional<std::string> _getTemplateId(const Value& item) const override {
        return item["template_id"_k].text("1");
    }
    Value _getCallbackData(const Value& item) const override { return item; }

    void bindCell(rml::Element& cell, const Ref<ItemCellRecord>& record);
    void releaseCell(rml::Element& cell);
    void fillItem(const Subtree& cell, ItemCellRecord& record) const;
    void fillSlider(const Subtree& cell, ItemCellRecord& record) const;
    void fillButtons(const Subtree& cell, const ItemCellRecord& record) const;
    Markup priceOf(const ItemCellRecord& record) const;
    void buyMany(const Ref<ItemCellRecord>& record);

    Behaviour _behaviour;
    LazyViewWatcherAdapter _follower{*this, {}};
    std::map<const rml::Element*, Connection> _rowListeners;
    Connections _stockListeners;
    BulkUpdateHandler _bulkUpdate;
};

/// An amount beside its currency's icon.
Markup priceMarkup(std::string_view currencyUid, double amount);

} // namespace veldrane
