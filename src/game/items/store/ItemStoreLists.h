#pragma once

#include "game/items/cells/ItemCellRecord.h"
#include "game/items/store/ItemStoreTabs.h"

namespace veldrane {

/// An item's row in the item store.
class ItemStoreRow final : public ItemCellRecord {
public:
    explicit ItemStoreRow(const FavorItem& item);

    /// `text` is in lower case.
    bool nameContains(std::string_view text);

private:
    std::optional<std::string> _localizedName;
};

/// Builds the rows of the item store's tabs. Rows that are no items are tables with a `template_id`.
namespace ItemStoreLists {

/// Has `tip`.
inline constexpr int kHeaderTemplate = 2;
inline constexpr int kEmptyTemplate = 3;
/// Has `chest` and `on_use_func`.
inline constexpr int kSpenderChestTemplate = 4;

struct List {
    /// Empty while the tab is not available.
    Ref<Watcher> items;
    bool can_use_all = false;
    bool can_open_all = false;
    bool open_all_enabled = false;
    bool can_star = false;
};

/// The header, the leading rows, and then the tab's items in order.
List Build(const MainTab& mainTab, const SubTab& subTab, std::string_view filterMode,
           const std::vector<Value>& leadingRows = {});
Value EmptyRow();

/// Has the description of a resource item tell what bonuses make of it.
void ResourceItemPostProcess(ItemCellRecord& row);

} // namespace ItemStoreLists

} // namespace veldrane
