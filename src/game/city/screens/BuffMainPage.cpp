/*
 * Shows a page with one row for each type of city boost, its current state and a button that opens
 * the item shop for it. The rows are laid out once on load from the item catalogue. After that
 * only their status texts change, on each tick of a timer and whenever the city's buff data
 * changes, and they are matched to the boost kinds by position.
 */
#include "game/city/screens/BuffMainPage.h"

#include "base/Markup.h"
#include "base/Sort.h"
#include "framework/core/format/NumberFormatter.h"
#include "framework/engine/Localizator.h"
#include "framework/ui/views/MVCView.h"
#include "framework/ui/views/View.h"
#include "game/city/buffs/Buff.h"
#include "game/city/buffs/CityBuff.h"
#include "game/items/catalogue/FavorItem.h"
#include "game/items/catalogue/costs/ItemShop.h"
#include "game/items/presets/BoostTimerFormatting.h"
#include "platform/app/ZRTimer.h"

#include <algorithm>

namespace veldrane::BuffMainPage {

namespace {

/// One kind of boost that the player can start from an item: a buff type of the city, and the items that give it.
struct BoostKind {
    const Buff* buff;
    // Taken from the first catalogue item that gives this buff type; it selects what the shop
    // lists.
    std::string itemType;
};

/// The city's buff types that some item starts, by display category and then in the order of the buff lists.
std::vector<BoostKind> boostKinds() {
    std::vector<BoostKind> kinds;
    for (const FavorItem* item : FavorItem::GetAll()) {
        const Buff* buff = item->getBuff();
        if (!buff || buff->scope() != Buff::Scope::CITY || buff->isGift() || buff->hide())
            continue;
        // Several items can give the same buff type, but a type gets one row, so only the first
        // item found counts.
        const bool known = std::any_of(kinds.begin(), kinds.end(),
                                       [&](const BoostKind& kind) { return kind.buff->type() == buff->type(); });
        if (!known)
            kinds.push_back({buff, item->type()});
    }
    const auto category = [](const Buff& buff) {
        const auto& categories = Buff::DISPLAY_CATEGORIES;
        // The position in the display list is the sort key. A category that is not in the list
        // gets the end position, so its boosts come last.
        return std::find_if(categories.begin(), categories.end(),
                            [&](const Buff::DisplayCategory& category) { return category.name == buff.category(); }) -
               categories.begin();
    };
    // Boosts of equal category and priority stay in catalogue order, because the sort is stable.
    stableSort(kinds, [&](const BoostKind& a, const BoostKind& b) {
        const auto first = category(*a.buff), second = category(*b.buff);
        return first != second ? first < second : Buff::sort_buff_data(a.buff->priority(), b.buff->priority());
    });
    return kinds;
}

/// What a running boost gives, as the fraction that the timer shows: its first bonus.
double boostValue(const Buff& buff) {
    const CountMap benefit = buff.benefit();
    // 0 stands for no bonus, and showStatus() then shows plain time left instead of the boost
    // timer.
    return benefit.empty() ? 0 : benefit.begin()->second;
}

/// "buff_main": each boost of the city with what runs of it now, and the way to the items that start it.
class BuffMain final : public View {
public:
    static ViewDeclaration Elements() {
        return {{"boosts",
                 MVC::TABLE({{"icon", MVC::IMAGE}, {"name", MVC::TEXT}, {"status", MVC::TEXT}, {"boost", MVC::TEXT}})},
                {"close_btn"}};
    }

private:
    void onLoad(const Value& params) override {
        _onClose = params["on_close_func"_k];
        child("close_btn").onClick([this] { close(); });
        // The rows are inserted in the order of this list and showStatus() relies on that, so the
        // list must not be reordered or changed while the page is open.
        _kinds = boostKinds();
        for (const BoostKind& kind : _kinds) {
            const Ref<ViewModel> row = child("boosts").insert();
            row->child("icon").setSrc(kind.buff->text("image"_k));
            row->child("name").setText(kind.buff->buff_name());
            row->child("boost").setText("buff_main_boost");
            // The item type is copied into the handler, which runs long after this loop.
            row->child("boost").onClick([type = kind.itemType] {
                ItemShop::PopupItemShop({.favor_type = type, .params = {{"title", "buff_main_title"}}});
            });
        }
        // Fills the status texts at once, so that the rows are not blank until the first tick.
        showStatus();
        // The listener catches a boost that starts or changes between ticks; the timer below keeps
        // the remaining time counting down.
        listen(CityBuff::_addClassListener(guard([this] { showStatus(); })));
        _refresh = make<ZRTimer>(1.0, true, guard([this] { showStatus(); }));
    }

    void onUnload() override {
        _refresh.cancel();
        // The callback is taken out of the member before it is called, so it cannot run a second
        // time. A parameter that is not a function is ignored.
        if (const Value onClose = std::exchange(_onClose, {}); onClose.isFunction())
            onClose();
    }

    void showStatus() {
        for (std::size_t index = 0; index < _kinds.size(); ++index) {
            // Cells are counted from 1, while the list of kinds starts at 0.
            const Ref<ViewModel> row = child("boosts").cell(static_cast<int>(index) + 1);
            if (!row)
                continue;
            const Buff& buff = *_kinds[index].buff;
            const Ref<CityBuff> running = CityBuff::GetBuffInType(buff.type());
            if (!running) {
                row->child("status").setText("buff_main_inactive");
                continue;
            }
            // The running boost's own definition is used, since it can be a different buff of the
            // same type than the one the row was built from, with another bonus.
            const Buff* shown = running->definition();
            if (const double value = shown ? boostValue(*shown) : 0; value != 0)
                row->child("status").setMarkup(BoostTimerFormatting::FormatBoostTimer(running->getDuration(), value));
            else
                row->child("status").setText("buff_main_active_for",
                                             {{"time", NumberFormatter::formatTimer(running->getDuration())}});
        }
    }

    std::vector<BoostKind> _kinds;
    Value _onClose;
    ScopedTimer _refresh;
};

} // namespace

void Register() {
    MVCView::Register<BuffMain>("buff_main");
}

} // namespace veldrane::BuffMainPage
