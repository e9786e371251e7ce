#pragma once

#include "framework/ui/documents/binding/RMLComponent.h"

#include <cstdint>
#include <map>
#include <set>
#include <string>

namespace veldrane {

/// This deployment's setting of the sales list: the first sale of a progression chain stays in the list.
namespace ComSalesListVariant {
inline constexpr bool ExcludeFirstProgressionSale = false;
}

class EmpireInAppSale;
class SaleUIData;
class Watcher;

/// `<component src="sales_list" sales="..."/>`: the sales of a list, each formatted into its record, in order of
/// position with the streak bar first when asked for. A sale is formatted again when its record changes, when it moves
/// in the list or when its view's layout arrives; the other records stay as they are, since the list's markup draws
/// them all again for each record that it is given. Of a recurring daily-login schedule only the newest sale shows.
///
/// Arguments: `sales` (entries of `sale` and `ui_index`, followed when watched), and optionally `show_streak_bar`,
/// `on_sale_visible` (a function of the sale position), `is_fixed_size`, `tab_state`, `tab_names` and
/// `store_template_branch`.
class ComSalesList final : public RMLComponent {
public:
    ComSalesList();

    /// The records to draw, for tests and the page.
    const Ref<Watcher>& records() const { return _records; }

private:
    void onBind() override;
    void onUpdate() override;
    void onUnbind() override;

    void release();
    /// Follows the list and the sale records: formats the entries that are new, moved or changed, and takes out the
    /// records of those that went.
    void readEntries();
    /// A copy: the list's own entries may be rewritten in place.
    struct Entry {
        Ref<EmpireInAppSale> sale;
        int ui_index = 0;
    };

    void input(const Entry& entry);
    void removeEntry(std::int64_t fpId);
    void place(const Ref<SaleUIData>& record);
    void bindNames();
    void updateCards();
    Value visibleRecords() const;
    void onIndexVisible(int position) const;
    void onViewChanged(const std::string& viewId);

    Value _args;
    Ref<Watcher> _records;
    /// The same records for the card layouts, each as `{record}`, which any sale's layout fits.
    Ref<Watcher> _cards;
    Connection _cardsFollow;
    std::map<std::int64_t, Entry> _entries;
    std::map<std::string, std::map<std::int64_t, Entry>> _viewGroups;
    /// The sales whose records changed, came or went since the entries were last read.
    std::set<std::int64_t> _changed;
    Connection _salesListener;
    Connection _changeListener;
    Connection _classListener;
    Connection _viewObserver;
    bool _updated = false;
};

} // namespace veldrane
