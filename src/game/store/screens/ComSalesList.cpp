/*
 * Turns the `sales` argument into a list of formatted records, keeps that list in step with the
 * sales, and hands it to the markup together with the functions that format and clear cells.
 * onUpdate starts from nothing: it drops the old listeners and records, listens anew and reads the
 * entries. Later changes of the list or of a sale's record come in through readEntries, and those
 * of a view's layout through onViewChanged; both go by way of input and place into `_records`,
 * whose listener rebuilds `_cards`. `_changed` gathers the altered sales between two reads, and
 * readEntries empties it.
 */
#include "game/store/screens/ComSalesList.h"

#include "base/Numbers.h"
#include "framework/core/tasks/TaskScheduler.h"
#include "framework/data/Watcher.h"
#include "framework/ui/documents/scripts/ScriptFunction.h"
#include "game/store/EmpireInAppSale.h"
#include "game/store/FavorView.h"
#include "game/store/GoldStoreManager.h"
#include "game/store/formatter/SaleUIData.h"
#include "game/store/formatter/SalesFormatter.h"
#include "platform/app/ZRNotificationCenter.h"
#include "platform/rml/Document.h"
#include "platform/rml/Element.h"

#include <cmath>

namespace veldrane {

namespace {

constexpr std::string_view kSaleViewChanged = "SaleViewIdIsChanged";
// Marks the bar's record: onUpdate writes it into `template_id`, and isStreakBar tells the bar
// from the sales by it.
constexpr std::string_view kStreakBar = "streak_bar";
/// The layout branch of a tab that the daily-login store's cards draw.
constexpr int kDailyLoginBranch = 2;

Ref<rml::Element> holderElement(const Value& holder) {
    return holder["elem"_k].as<rml::Element>();
}

Ref<SaleUIData> recordOf(const Value& value) {
    return value.as<SaleUIData>();
}

// Declared ahead because followContent and fitFrame call each other.
void fitFrame(rml::Element& frame);

/// A sale's frame is as tall as the sale's own document, and stays so: the document grows and shrinks after the card
/// is first drawn, as its prices, pictures and texts come, and the list places its cells by their frames.
void followContent(rml::Element& frame, rml::Element& content) {
    // The handler holds the frame weakly, since a strong reference would let the frame's own
    // document keep it alive.
    content.BindEvent("resize", [weak = Weak<rml::Element>(&frame)](rml::Event&) {
        if (const Ref<rml::Element> alive = weak.lock())
            fitFrame(*alive);
    });
}

// Lays out the sale's document and writes its height to the frame. Without a document, without the
// `sale_tableview_cell` element, or while the content has no height yet, the frame keeps the
// height it has.
void fitFrame(rml::Element& frame) {
    const Ref<rml::Document> document = frame.GetContentDocument();
    if (!document)
        return;
    document->UpdateLayout();
    const Ref<rml::Element> content = document->GetElementById("sale_tableview_cell");
    if (!content)
        return;
    // Following starts before the height is tested, so that content that is still empty is fitted
    // by its later resize.
    followContent(frame, *content);
    if (content->GetOffsetHeight() <= 0)
        return;
    // Rounded up so that no fraction of a pixel is cut off, with 2 px to spare: content of 120.4
    // px gives 121 + 2 = 123 px.
    const std::string height = numberToText(std::ceil(content->GetOffsetHeight()) + 2) + "px";
    // The height last written is kept as an attribute. An unchanged height ends here, so a resize
    // that the fitting itself causes does not start another round.
    if (frame.GetAttribute("fitted_height") == height)
        return;
    frame.SetAttribute("fitted_height", height);
    frame.SetProperty("height", height);
}

std::vector<Ref<rml::Element>> framesOf(const Ref<rml::Element>& cell) {
    std::vector<Ref<rml::Element>> frames = cell->GetElementsByTagName("iframe");
    // The search by tag covers what is inside the cell, so a cell that is itself an iframe is
    // added here.
    if (cell->GetTagName() == "iframe")
        frames.push_back(cell);
    return frames;
}

/// Fits the cell's frames now, so that the list measures the cell at its true height before it is first drawn, where
/// the layout allows it, and again once the cell has its place.
void fitFrames(const Ref<rml::Element>& cell) {
    if (!cell)
        return;
    if (const Ref<rml::Document> owner = cell->GetOwnerDocument(); owner && !owner->IsLayoutLocked())
        owner->UpdateLayout();
    for (const Ref<rml::Element>& frame : framesOf(cell))
        fitFrame(*frame);
    // The frames are looked up again when the task runs, as the cell's content may have been
    // replaced by then. The cell is held weakly, as the list may have dropped it.
    TaskScheduler::GetInstance().spawn([weak = Weak<rml::Element>(cell.get())] {
        if (const Ref<rml::Element> alive = weak.lock())
            for (const Ref<rml::Element>& frame : framesOf(alive))
                fitFrame(*frame);
    });
}

bool isStreakBar(const SaleUIData& record) {
    return record.template_id == kStreakBar;
}

} // namespace

ComSalesList::ComSalesList()
    : RMLComponent({{"sales", ARG_REQUIRED},
                    {"show_streak_bar", ARG_OPTIONAL},
                    {"on_sale_visible", ARG_OPTIONAL},
                    {"is_fixed_size", ARG_OPTIONAL},
                    {"tab_state", ARG_OPTIONAL},
                    {"tab_names", ARG_OPTIONAL},
                    {"store_template_branch", ARG_OPTIONAL}}) {}

void ComSalesList::onBind() {
    _viewObserver =
        ZRNotificationCenter::GetInstance().addObserver(kSaleViewChanged, [this](const platform::Notification& notice) {
            // Notices are passed over until the first onUpdate has made `_records`, which place
            // uses without a test.
            if (_updated)
                onViewChanged(notice.userInfo["view_id"_k].text());
        });
}

void ComSalesList::onUnbind() {
    _viewObserver.disconnect();
    // Goes before release, which empties `_records` and would otherwise have the cards rebuilt
    // during unbinding.
    _cardsFollow.disconnect();
    release();
    RMLComponent::onUnbind();
}

// Brings the component back to no sales. The sources are disconnected first, so that nothing is
// read in halfway. `_records` is emptied and not replaced, so its listener stays attached across
// updates; before the first onUpdate it does not exist and is skipped.
void ComSalesList::release() {
    _salesListener.disconnect();
    _changeListener.disconnect();
    _classListener.disconnect();
    _changed.clear();
    _entries.clear();
    _viewGroups.clear();
    if (_records) {
        // The formatter clears a sale's record before the list lets go of it, here and wherever
        // else one is taken out or replaced.
        for (const Value& each : _records->items())
            if (const Ref<SaleUIData> record = recordOf(each))
                SalesFormatter::Clear(nullptr, *record);
        _records->clear();
    }
}

// The order matters: release works on the old state before `_args` changes, the listeners are in
// place before the first read, and bindNames comes last because it works out the count and the
// progression flag once, from the records then in the list.
void ComSalesList::onUpdate() {
    release();
    _args = getArgs();
    // Made once and reused by later updates. The cards are derived through this listener, so code
    // that alters `_records` need not call updateCards.
    if (!_records) {
        _records = make<Watcher>(Value::list());
        _cards = make<Watcher>(Value::list());
        _cardsFollow = _records->addListener([this](const Watcher::Change&) { updateCards(); });
    }
    if (const Ref<Watcher> watched = _args["sales"_k].as<Watcher>())
        _salesListener = watched->addListener([this](const Watcher::Change&) { readEntries(); });
    // A listed sale whose record changed is formatted anew in its place once the batch of changes is over; one that
    // went leaves.
    _changeListener = EmpireInAppSale::_addListener([this](const EmpireInAppSale::Notice& notice) {
        // A notice carries the changed record or, for a deletion, the deleted one. Only the id is
        // kept, so nothing here depends on how long the pointer lasts.
        const EmpireInAppSale* sale = notice.record ? notice.record : notice.deleted;
        _changed.insert(sale->fp_id());
    });
    _classListener = EmpireInAppSale::_addClassListener([this] { readEntries(); });
    readEntries();
    // Placed after the sales, yet it ends up first, since place puts the bar ahead of them.
    if (_args["show_streak_bar"_k].truthy()) {
        Ref<SaleUIData> bar = make<SaleUIData>();
        bar->template_id = std::string(kStreakBar);
        place(bar);
    }
    _updated = true;
    bindNames();
}

// Compares the wanted sales with what is held, in three passes: entries that went are removed,
// records that no longer stand at their sale's position are taken out, and the sales that need
// formatting go to input.
void ComSalesList::readEntries() {
    const Value sales = _args["sales"_k];
    std::map<std::int64_t, Entry> wanted;
    // Entries without a sale are passed over, and of two entries for one sale the later wins.
    const auto take = [&wanted](const Value& entry) {
        if (const Ref<EmpireInAppSale> sale = entry["sale"_k].as<EmpireInAppSale>())
            wanted[sale->fp_id()] = Entry{.sale = sale, .ui_index = entry["ui_index"_k].integer()};
    };
    if (const Ref<Watcher> watched = sales.as<Watcher>())
        for (const Value& entry : watched->items())
            take(entry);
    else
        for (const Value& entry : sales.items())
            take(entry);
    // Collected first, because removeEntry erases from the map that this loop walks. An entry also
    // goes when its sale can no longer be fetched by id, even if the list still names it.
    std::vector<std::int64_t> gone;
    for (const auto& [fpId, entry] : _entries)
        if (!wanted.contains(fpId) || !EmpireInAppSale::Get(fpId))
            gone.push_back(fpId);
    for (const std::int64_t fpId : gone)
        removeEntry(fpId);
    // A sale that moved leaves no record behind at its old position.
    std::set<std::int64_t> shown;
    std::set<int> held;
    // Walked from the end, so that a removal does not shift the records still to be visited.
    for (std::size_t i = _records->size(); i-- > 0;) {
        const Ref<SaleUIData> record = recordOf(_records->at(i));
        if (!record || isStreakBar(*record))
            continue;
        const auto found = wanted.find(record->fp_id);
        if (found == wanted.end() || found->second.ui_index != record->ui_index) {
            SalesFormatter::Clear(nullptr, *record);
            _records->remove(i);
        } else {
            shown.insert(record->fp_id);
            held.insert(record->ui_index);
        }
    }
    // Only what is new, moved or changed is formatted again, and a sale whose place another took and left.
    const std::set<std::int64_t> changed = std::exchange(_changed, {});
    for (const auto& [fpId, entry] : wanted) {
        if (!EmpireInAppSale::Get(fpId))
            continue;
        const auto known = _entries.find(fpId);
        // Two sales can claim one position, and one of them is drawn. With sales 11 and 12 both at
        // position 4, 12 is formatted last and replaces 11. At the next read 11 is not in `shown`,
        // but 4 is in `held`, so 11 is left alone; otherwise the two would replace each other at
        // every read. Once 12 goes, 4 is free and 11 is formatted.
        const bool same = known != _entries.end() && known->second.sale == entry.sale &&
                          known->second.ui_index == entry.ui_index && !changed.contains(fpId) &&
                          (shown.contains(fpId) || held.contains(entry.ui_index));
        if (!same)
            input(entry);
    }
}

// Formats one sale, new or known, and lets place swap out an older record at its position. The
// entry is also filed under the sale's view id, by which onViewChanged finds it.
void ComSalesList::input(const Entry& entry) {
    const Ref<EmpireInAppSale> sale = entry.sale;
    if (!sale)
        return;
    const std::int64_t fpId = sale->fp_id();
    _entries[fpId] = entry;
    _viewGroups[sale->view_id()][fpId] = entry;
    // The entry is filed before this test, since removeEntry does nothing for a sale that
    // `_entries` lacks.
    if (ComSalesListVariant::ExcludeFirstProgressionSale && FavorView::IsFirstProgressionSale(*sale))
        return removeEntry(fpId);
    Ref<SaleUIData> record = SalesFormatter::FormatSaleUIData(sale, _args["is_fixed_size"_k].truthy());
    record->ui_index = entry.ui_index;
    place(record);
}

// Takes a sale out of the entries, the view groups and the records; an unknown id is ignored. It
// goes through all view groups because an entry does not say under which view id it was filed.
void ComSalesList::removeEntry(std::int64_t fpId) {
    const auto found = _entries.find(fpId);
    if (found == _entries.end())
        return;
    const int position = found->second.ui_index;
    for (auto& [viewId, group] : _viewGroups)
        group.erase(fpId);
    _entries.erase(found);
    for (std::size_t i = 0; i < _records->size(); ++i) {
        const Ref<SaleUIData> record = recordOf(_records->at(i));
        // Position and id must both match: another sale may have taken the position, and its
        // record has to stay.
        if (record && !isStreakBar(*record) && record->ui_index == position && record->fp_id == fpId) {
            SalesFormatter::Clear(nullptr, *record);
            _records->remove(i);
            return;
        }
    }
}

// Replaces the record at the same position or inserts before the first later one. With the bar and
// sales at 1 and 4 in the list, a sale at 3 passes the bar and 1, stops at 4 and goes in at index
// 2. With nothing later it is appended.
void ComSalesList::place(const Ref<SaleUIData>& record) {
    // The streak bar leads; the sales follow by position, one record to a position.
    std::size_t at = 0;
    for (; at < _records->size(); ++at) {
        const Ref<SaleUIData> there = recordOf(_records->at(at));
        if (!there)
            continue;
        if (isStreakBar(*record)) {
            if (isStreakBar(*there))
                return _records->setAt(at, record);
            break;
        }
        if (isStreakBar(*there))
            continue;
        if (there->ui_index == record->ui_index) {
            SalesFormatter::Clear(nullptr, *there);
            return _records->setAt(at, record);
        }
        if (there->ui_index > record->ui_index)
            break;
    }
    _records->insert(at, record);
}

// The first pass finds the highest view order of each schedule, the second drops the sales below
// it. Orders 3 and 5 on one schedule leave 5; equal orders all stay, and a missing order counts as
// 0. The streak bar and sales without a schedule pass through.
Value ComSalesList::visibleRecords() const {
    std::map<int, double> newest;
    for (const Value& each : _records->items()) {
        const Ref<SaleUIData> record = recordOf(each);
        if (!record || !record->sale || !FavorView::IsDailyLoginSale(record->sale->is_bundled()))
            continue;
        if (const std::optional<int> schedule = record->sale->schedule_id()) {
            const double order = record->sale->view_order().value_or(0);
            const auto [it, fresh] = newest.emplace(*schedule, order);
            if (!fresh)
                it->second = std::max(it->second, order);
        }
    }
    // With no scheduled daily-login sale the result is `_records` itself; otherwise it is a new
    // list of what was visible at the time of the call.
    if (newest.empty())
        return _records;
    Value shown = Value::list();
    for (const Value& each : _records->items()) {
        const Ref<SaleUIData> record = recordOf(each);
        const std::optional<int> schedule =
            record && record->sale && FavorView::IsDailyLoginSale(record->sale->is_bundled())
                ? record->sale->schedule_id()
                : std::nullopt;
        if (!schedule || !newest.contains(*schedule) || record->sale->view_order().value_or(0) >= newest.at(*schedule))
            shown.push(each);
    }
    return make<Watcher>(shown);
}

void ComSalesList::updateCards() {
    // The daily store's cards are its daily-login sales alone, which a card of that kind can show; the gem store's
    // cards are all its sales. A record keeps its card, so that only the cards that changed are written again.
    const bool daily = _args["store_template_branch"_k].integer(0) == kDailyLoginBranch;
    // Cards are found again by the address of their record, so a record replaced by another object
    // gets a new card.
    std::map<const Object*, Value> kept;
    for (const Value& card : _cards->items())
        kept.emplace(card["record"_k].object(), card);
    std::vector<Value> cards;
    const Ref<Watcher> shown = visibleRecords().as<Watcher>();
    for (const Value& each : shown->items()) {
        const Ref<SaleUIData> record = recordOf(each);
        // The streak bar has no sale and so gets no card.
        if (!record || !record->sale || (daily && !FavorView::IsDailyLoginSale(record->sale->is_bundled())))
            continue;
        const auto found = kept.find(record.get());
        cards.push_back(found != kept.end() ? found->second : Value{{"record", each}});
    }
    _cards->UpdateWithTableN(cards);
}

void ComSalesList::onIndexVisible(int position) const {
    // Positions count from 1 and the bar takes the first. With the bar, position 3 is sale 2, and
    // position 1 gives 0, which is not reported; without it, position 3 is sale 3.
    const int sale = _args["show_streak_bar"_k].truthy() ? position - 1 : position;
    const Value callback = _args["on_sale_visible"_k];
    if (sale >= 1 && callback.isFunction())
        callback(sale);
}

void ComSalesList::onViewChanged(const std::string& viewId) {
    const auto group = _viewGroups.find(viewId);
    if (group == _viewGroups.end())
        return;
    // A copy, because input writes to `_viewGroups` while this loop runs.
    const std::map<std::int64_t, Entry> entries = group->second;
    for (const auto& [fpId, entry] : entries)
        input(entry);
}

void ComSalesList::bindNames() {
    const Value shown = visibleRecords();
    bool hasProgression = false;
    for (const Value& each : _records->items())
        if (const Ref<SaleUIData> record = recordOf(each); record && record->sale)
            hasProgression = hasProgression || FavorView::IsProgressionSale(record->sale->is_bundled());
    const Value tabState = _args["tab_state"_k];
    const Value tabNames = _args["tab_names"_k];
    // The format functions that take a record expect the holder first and the record second, and
    // give the record argument back; the clear functions expect the record first and the element
    // second.
    bindChildren({
        {"tab_elem", elem},
        {"ui_sales", shown},
        {"ui_cards", _cards},
        {"ui_sales_count", shown.as<Watcher>() ? static_cast<double>(shown.as<Watcher>()->size()) : 0.0},
        {"has_progression_sale", hasProgression},
        {"format_sale", Value::function([](Arguments args) {
             if (const Ref<SaleUIData> record = recordOf(args[1])) {
                 SalesFormatter::RenderAndFormat(holderElement(args[0]), *record);
                 // Fitting comes after the formatting, so that it measures the cell as it was just
                 // written.
                 fitFrames(holderElement(args[0]));
             }
             return args[1];
         })},
        {"format_meta_reward", Value::function([](Arguments args) {
             if (const Ref<SaleUIData> record = recordOf(args[1]))
                 SalesFormatter::formatMetaRewardSale(holderElement(args[0]), *record, args[2].as<Watcher>(), args[3]);
             fitFrames(holderElement(args[0]));
             return args[1];
         })},
        {"format_progression_sale", Value::function([](Arguments args) {
             if (const Ref<SaleUIData> record = recordOf(args[1]))
                 SalesFormatter::formatProgressionSaleContents(holderElement(args[0]), *record, args[2].integer(),
                                                               args[3].integer());
             fitFrames(holderElement(args[0]));
             return args[1];
         })},
        {"format_daily_sale", Value::function([](Arguments args) {
             if (const Ref<SaleUIData> record = recordOf(args[1]))
                 SalesFormatter::formatDailyLoginSale(holderElement(args[0]), *record);
             fitFrames(holderElement(args[0]));
             return args[1];
         })},
        {"format_gold_store_sale", Value::function([](Arguments args) {
             if (const Ref<SaleUIData> record = recordOf(args[1]))
                 SalesFormatter::formatGoldStoreSale(holderElement(args[0]), *record);
             return args[1];
         })},
        {"format_horizontal_scroll_page_dots",
         scriptFunction([](Ref<rml::Element> tab) { SalesFormatter::formatHorizontalScrollPageDots(tab); })},
        {"format_daily_login_card", Value::function([](Arguments args) {
             if (const Ref<SaleUIData> record = recordOf(args[1]))
                 SalesFormatter::formatDailyLoginCard(holderElement(args[0]), *record);
             return args[1];
         })},
        {"clear_sale", Value::function([](Arguments args) {
             if (const Ref<SaleUIData> record = recordOf(args[0]))
                 SalesFormatter::Clear(args[1].as<rml::Element>(), *record);
         })},
        {"clear_progression_sale", Value::function([](Arguments args) {
             if (const Ref<SaleUIData> record = recordOf(args[0]))
                 SalesFormatter::ProgresionSaleClear(args[1].as<rml::Element>(), *record);
         })},
        {"clear_gold_store_sale", Value::function([](Arguments args) {
             if (const Ref<SaleUIData> record = recordOf(args[0]))
                 SalesFormatter::GoldStoreSaleClear(args[1].as<rml::Element>(), *record);
         })},
        {"seen_tolerance", GoldStoreManager::IMPRESSION_TOLERANCE},
        {"tab_state", tabState},
        {"store_template_branch", _args["store_template_branch"_k]},
        {"tab_names", tabNames},
        {"on_index_visible", scriptFunction([this](int position) { onIndexVisible(position); })},
    });
}

} // namespace veldrane
