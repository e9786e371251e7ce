/*
 * Indexes the synced sales by display format, groups them into store tabs, and fills their texts
 * into documents. _classupdate rebuilds the index from the records and sets one shared timer to
 * the nearest future expiry; when it fires, handleExpiredSales records what is expected of the
 * sales that ran out. The index is a coarse filter that also keeps bought-out sales, so readers
 * such as GetActiveByFormat and GetTabs test stock and status again. Rendering goes through
 * renderDynamicSale, which writes names, price and disclaimers into the record before it reads the
 * text pairs back.
 */
#include "game/store/EmpireInAppSale.h"

#include "base/FunctionRef.h"
#include "base/Json.h"
#include "base/Log.h"
#include "base/Markup.h"
#include "base/Numbers.h"
#include "base/Sort.h"
#include "base/Strings.h"
#include "framework/engine/GameTimer.h"
#include "framework/engine/Localizator.h"
#include "framework/engine/ZRConfig.h"
#include "framework/net/RTE.h"
#include "game/app/PlayerContext.h"
#include "game/app/flow/GameFlowController.h"
#include "game/app/utils/StyleUtils.h"
#include "game/city/Empire.h"
#include "game/store/FavorView.h"
#include "game/store/PromotionController.h"
#include "game/store/PurchasingController.h"
#include "game/store/SalesSearch.h"
#include "game/store/SalesViewId.h"
#include "game/store/chests/EmpireSpenderChest.h"
#include "game/world/provinces/Province.h"
#include "platform/app/ServerTime.h"
#include "platform/app/SystemTime.h"
#include "platform/rml/Element.h"

#include <cmath>
#include <limits>

namespace veldrane {

namespace {

struct SaleIndex {
    // Handed out by reference for a format that has no sales, so it must stay empty.
    std::vector<Ref<EmpireInAppSale>> none;
    // The transparent comparison lets a string_view be looked up without building a string.
    std::map<std::string, std::vector<Ref<EmpireInAppSale>>, std::less<>> byFormat;
    Ref<GameTimer> expiryTimer;
    Connection expiryListener;
    // Holds the subscriptions made in Load for as long as the index exists.
    Connections observers;
};

SaleIndex& index() {
    return Runtime::get<SaleIndex>();
}

/// The disclaimers that the law asks of a subscription's page, whatever the operators wrote.
constexpr std::pair<std::string_view, std::string_view> kDisclaimers[] = {
    {"sub_legal_disclaimer_1", "sub_legal_disclaimer_1"},
    {"sub_legal_disclaimer_2", "sub_legal_disclaimer_2_free"},
    {"sub_legal_disclaimer_4", "sub_legal_disclaimer_4"},
    {"sub_legal_disclaimer_5", "sub_legal_disclaimer_5"},
    {"sub_legal_disclaimer_6", "sub_legal_disclaimer_6"},
    {"sub_legal_disclaimer_7", "sub_legal_disclaimer_7"},
    {"sub_legal_disclaimer_8", "sub_legal_disclaimer_8_free"},
};

// Writes the form that TextPairEntries reads, such as "title:key_a,body:key_b". Nothing is
// escaped, so a comma inside an id or a value would start a new entry when read.
std::string joinPairs(const std::vector<std::pair<std::string, std::string>>& pairs) {
    std::string text;
    for (const auto& [id, value] : pairs) {
        if (!text.empty())
            text += ",";
        text += id + ":" + value;
    }
    return text;
}

/// "[...]": shown as it stands, with the three names put in.
bool isEscapeForm(std::string_view value) {
    return value.size() >= 2 && value.front() == '[' && value.back() == ']';
}

// Needs a value that passed isEscapeForm, since it cuts off the first and last character
// unchecked. With the empire name Rome, "[Hail {empire_name}]" becomes "Hail Rome".
std::string applyDynamicTextKey(std::string_view value, const Value& dictionary) {
    std::string text(value.substr(1, value.size() - 2));
    for (const char* name : {"empire_name", "alliance_name", "kingdom_name"})
        text = strings::replaceAll(text, std::string("{") + name + "}", dictionary[name].text());
    return text;
}

} // namespace

// The class's registry

const std::vector<Ref<EmpireInAppSale>>& EmpireInAppSale::GetByFormat(std::string_view format) {
    // The result refers into the index, whose map the next _classupdate clears. A caller that
    // keeps the list across an update must copy it.
    const SaleIndex& state = index();
    const auto found = state.byFormat.find(format);
    return found == state.byFormat.end() ? state.none : found->second;
}

const std::vector<Ref<EmpireInAppSale>>& EmpireInAppSale::GetByFormat(double format) {
    return GetByFormat(numberToText(format));
}

// Tests each sale at the time of the call, which drops those that were bought out or ran out since
// the index was built.
std::vector<Ref<EmpireInAppSale>> EmpireInAppSale::GetActiveByFormat(std::string_view format) {
    std::vector<Ref<EmpireInAppSale>> active;
    for (const Ref<EmpireInAppSale>& sale : GetByFormat(format))
        if (sale->isActive())
            active.push_back(sale);
    return active;
}

// Ordered by fp_id; should two records share one, the first stays.
std::map<std::int64_t, Ref<EmpireInAppSale>> EmpireInAppSale::GetAllActive() {
    std::map<std::int64_t, Ref<EmpireInAppSale>> active;
    for (const Ref<EmpireInAppSale>& sale : GetAll())
        if (sale->isActive())
            active.emplace(sale->fp_id(), sale);
    return active;
}

std::vector<std::int64_t> EmpireInAppSale::GetAllIds() {
    std::vector<std::int64_t> ids;
    for (const Ref<EmpireInAppSale>& sale : GetAll())
        ids.push_back(sale->fp_id());
    return ids;
}

void EmpireInAppSale::scheduleSyncTimer() {
    for (const Ref<EmpireInAppSale>& sale : GetAll())
        PromotionController::GetInstance().prioritizeSync(sale->expires());
}

// Stops at the first active sale, since one update is enough to run the listeners. With no active
// sale nothing happens.
void EmpireInAppSale::forceSingleUpdate() {
    for (const Ref<EmpireInAppSale>& sale : GetAll()) {
        if (sale->status() == kStatusActive) {
            sale->_applySingleUpdate(true);
            return;
        }
    }
}

void EmpireInAppSale::SyncComplete() {
    GameFlowController::getInstance().inResumeSync = false;
}

// Any payload schedules a sync. The contextual flag is raised by a numeric 1 but not lowered by
// other values, so an earlier request for contextual sales stays in force.
void EmpireInAppSale::HandleReadyRTE(const Value& payload) {
    PromotionController& promotions = PromotionController::GetInstance();
    // Only the number counts here; the completion event also takes the text.
    if (payload["withContextual"_k].isNumber() && payload["withContextual"_k].number() == 1)
        promotions.forceContextualSync = true;
    promotions.scheduleSync();
}

// The resume flag is cleared whatever the payload says, just as SyncComplete does it.
void EmpireInAppSale::HandleSyncComplete(const Value& payload) {
    if (payload["withContextual"_k].number() == 1)
        PromotionController::GetInstance().onSyncedContextualSales();
    GameFlowController::getInstance().inResumeSync = false;
}

// Records

std::vector<std::string> EmpireInAppSale::allowedFormats() const {
    // Blank entries are dropped, so "a, ,b" gives "a" and "b" and no sale is indexed under an
    // empty format.
    std::vector<std::string> formats;
    for (const std::string& name : strings::split(text("allowed_formats"_k), ","))
        if (const std::string_view trimmed = strings::trim(name); !trimmed.empty())
            formats.emplace_back(trimmed);
    return formats;
}

std::optional<std::vector<std::string>> EmpireInAppSale::goldStoreTabs() const {
    // The field is JSON in a text. Unreadable text or another kind of value gives nullopt, while
    // an empty list gives an empty vector; GetTabs places the sale in no tab either way.
    const std::optional<Value> decoded = json::decode(text("gold_store_tabs"_k));
    if (!decoded || !decoded->isList())
        return std::nullopt;
    std::vector<std::string> tabs;
    for (const Value& tab : decoded->items())
        tabs.push_back(tab.text());
    return tabs;
}

bool EmpireInAppSale::isActive() const {
    // A renewing sale counts as active past its expiry, because its next cycle follows; a sale
    // without stock does not, whatever its times.
    return status() == kStatusActive && remaining() > 0 && (expires() > serverTime() || auto_reschedule_every() > 0);
}

double EmpireInAppSale::getThisCycleStart() const {
    // Without a period there are no cycles, and the division below would be by zero.
    const double period = auto_reschedule_every();
    if (period <= 0)
        return starts();
    const double now = serverTime();
    // With a start of 100, a period of 50 and the time 230, since is 130, two full periods are
    // taken off and 30 remain, so the cycle began at 200. At time 80, since is -20, the floor is
    // -1 and the result is 50.
    const double since = now - starts();
    // Towards minus infinity, so that a time before the start gives the boundary before it.
    return now - (since - period * std::floor(since / period));
}

bool EmpireInAppSale::isLastCycle() const {
    // A cycle that starts at 200 with a period of 50 is the last one if the end is 250 or earlier.
    // A sale without an end has no last cycle.
    const std::optional<double> end = ends();
    return end && *end <= getThisCycleStart() + auto_reschedule_every();
}

Value EmpireInAppSale::getOrderedContents() const {
    return SalesSearch::GetOrderedContents(*this);
}

std::vector<std::string> EmpireInAppSale::getContextualPageNames() const {
    std::vector<std::string> names;
    const std::string pages = text("contextual_pages"_k);
    if (pages.empty())
        return names;
    // Unlike in allowedFormats, a blank entry between commas stays in the list as an empty name.
    for (const std::string& name : strings::split(pages, ","))
        names.emplace_back(strings::trim(name));
    return names;
}

// Splits at commas first and then at the first colon, so a value may hold colons but no comma:
// "title: a:b" gives the id "title" and the value "a:b".
std::vector<std::pair<std::string, std::string>> EmpireInAppSale::TextPairEntries(std::string_view text) {
    std::vector<std::pair<std::string, std::string>> entries;
    for (const std::string& entry : strings::split(text, ",")) {
        const std::size_t colon = entry.find(':');
        if (colon == std::string::npos)
            continue;
        // The substr of a view still points into entry. The substr of the string itself would be a
        // temporary, and the trimmed views would outlive it.
        const std::string_view whole = entry;
        const std::string_view id = strings::trim(whole.substr(0, colon));
        const std::string_view value = strings::trim(whole.substr(colon + 1));
        if (!id.empty() && !value.empty())
            entries.emplace_back(id, value);
    }
    return entries;
}

// Removes the entries that carry its own ids before it appends them, so it can run at every
// rendering without piling up copies, and its wording replaces whatever stood there under those
// ids.
void EmpireInAppSale::addSubscriptionDisclaimers(int days) {
    std::vector<std::pair<std::string, std::string>> pairs;
    std::vector<std::pair<std::string, std::string>> disclaimers;
    for (const auto& [id, value] : kDisclaimers)
        disclaimers.emplace_back(id, value);
    // The third disclaimer depends on the length. For other lengths, such as 90 days, none is
    // added, and an entry that already has this id is kept, because isDisclaimer knows only the
    // ids gathered here.
    if (days == DESIGN_DATA_DAYS_IN_WEEK)
        disclaimers.emplace_back("sub_legal_disclaimer_3", "sub_legal_disclaimer_3_weekly");
    else if (days == DESIGN_DATA_DAYS_IN_MONTH)
        disclaimers.emplace_back("sub_legal_disclaimer_3", "sub_legal_disclaimer_3_monthly");
    const auto isDisclaimer = [&](std::string_view id) {
        for (const auto& [own, value] : disclaimers)
            if (own == id)
                return true;
        return false;
    };
    // TextPairEntries would not do here, since it leaves out entries without a value and they
    // would be lost from the record when it is written back.
    for (const std::string& entry : strings::split(text_pairs(), ",")) {
        const std::string_view whole = entry;
        const std::size_t colon = whole.find(':');
        // Without a colon the position is npos, and substr then gives the whole entry as the id.
        const std::string_view id = strings::trim(whole.substr(0, colon));
        if (id.empty() || isDisclaimer(id))
            continue;
        // An entry "note" without a colon is kept with an empty value and written back as "note:".
        pairs.emplace_back(id, colon == std::string_view::npos ? std::string_view()
                                                               : strings::trim(whole.substr(colon + 1)));
    }
    // Moves the strings out, so isDisclaimer must not be called after this loop.
    for (auto& disclaimer : disclaimers)
        pairs.push_back(std::move(disclaimer));
    write("text_pairs"_k, joinPairs(pairs));
}

// Collects the values for the placeholders in a sale's texts, and also writes the names and the
// price into the record. It reads the current empire, alliance and price at each call, so a new
// rendering picks up their changes.
Value EmpireInAppSale::getTextSubstitutions() {
    const double bonus = bonus_amount();
    const Ref<Empire> empire = Empire::current();
    const std::string empireName = empire ? empire->getName() : std::string();
    // A player without an alliance sees the empire's name in its place; without a current empire
    // that name is empty too.
    std::string allianceName = empireName;
    if (PlayerContext::hasAlliance())
        allianceName = PlayerContext::alliance()["name"_k].text();
    const std::string kingdomName =
        empire ? Province::getProvinceName(empire->home_province_id()).value_or("") : std::string();
    const PurchasingController& purchasing = PurchasingController::GetInstance();
    const std::string price = purchasing.getPriceFromStoreId(store_id());
    write("empire_name"_k, empireName);
    write("alliance_name"_k, allianceName);
    write("kingdom_name"_k, kingdomName);
    write("legal_price"_k, price);
    // Applies only to a store id for which the purchasing controller knows a subscription length;
    // other sales keep their text pairs as they are.
    if (const std::optional<int> days = purchasing.subscriptionDays(store_id()))
        addSubscriptionDisclaimers(*days);
    // The x_bonus value is the bonus in whole hundreds, rounded down: a bonus_amount of 250 gives
    // 2.
    return {{"bonus_amount", comma_format(bonus)},
            {"x_bonus", std::floor(bonus / 100)},
            {"gold_value", comma_format(gold_value())},
            {"empire_name", empireName},
            {"alliance_name", allianceName},
            {"kingdom_name", kingdomName},
            {"legal_price", price}};
}

void EmpireInAppSale::localizeTextSubstitutions(const Ref<rml::Element>& root, const Value& dictionary) const {
    if (!has("text_pairs"_k))
        return;
    for (const auto& [id, value] : TextPairEntries(text_pairs())) {
        // A pair whose id does not occur under the root is passed over, so the same text pairs can
        // serve layouts that show just some of them.
        const Ref<rml::Element> element = root->GetElementById(id);
        if (!element)
            continue;
        if (const Ref<rml::Element> first = element->GetFirstChild())
            element->RemoveChild(first);
        // Players' names are text: the escape form is shown as text, never read as markup.
        if (isEscapeForm(value))
            element->SetInnerRML(markup("{}", applyDynamicTextKey(value, dictionary)));
        else
            element->SetInnerRML(localizeMarkup(value, dictionary));
    }
}

void EmpireInAppSale::renderDynamicSale(const Ref<rml::Element>& root) {
    if (!root)
        return;
    // Must come first: this call may put the subscription disclaimers into text_pairs, which the
    // next step reads.
    const Value dictionary = getTextSubstitutions();
    localizeTextSubstitutions(root, dictionary);
    renderDynamicElements(root, dynamic_elements(), dictionary);
}

void EmpireInAppSale::Load() {
    // Each call adds another pair of observers to the list, so this is meant to run once.
    Connections& observers = index().observers;
    observers +=
        RTE::addObserver("EVENT_INAPP_SYNC", [](const std::string&, const Value& payload) { HandleReadyRTE(payload); });
    observers += RTE::addObserver("EVENT_SALES_SYNC_COMPLETE",
                                  [](const std::string&, const Value& payload) { HandleSyncComplete(payload); });
}

// Tabs

bool EmpireInAppSale::ComesFirst(const Ref<EmpireInAppSale>& a, const Ref<EmpireInAppSale>& b) {
    // An empty optional would compare as smaller than any number, so absent orders are handled
    // apart to put them last. Two absent orders count as equal, which the sort needs for a
    // consistent order.
    const std::optional<double> left = a->view_order();
    const std::optional<double> right = b->view_order();
    if (!left || !right)
        return left.has_value() && !right.has_value();
    return *left < *right;
}

EmpireInAppSale::TabName EmpireInAppSale::SplitTabId(std::string_view id) {
    // An id with at most one underscore is a tab alone: "store_gold" gives the tab "store_gold"
    // and the virtual subtab "store_gold_general". With more, the last part marks the subtab:
    // "store_gold_daily" belongs to the tab "store_gold".
    if (std::count(id.begin(), id.end(), '_') <= 1)
        return {.tab = std::string(id), .subtab = std::string(id) + "_general", .is_virtual = true};
    return {.tab = std::string(id.substr(0, id.rfind('_'))), .subtab = std::string(id), .is_virtual = false};
}

bool EmpireInAppSale::isValidSale(const EmpireInAppSale& sale) {
    // Such a sale is left out of the tabs while no spender chest is available; the view id need
    // only contain the constant, not equal it.
    if (sale.view_id().find(FavorView::META_REWARD_VIEW_ID) != std::string::npos)
        return EmpireSpenderChest::IsAnyAvailable();
    return true;
}

std::vector<EmpireInAppSale::Tab>
EmpireInAppSale::GetTabs(const std::optional<std::vector<Ref<EmpireInAppSale>>>& sales) {
    // Both branches are existing lists, so the reference copies nothing and depends on the index
    // staying unchanged until the tabs are built.
    const std::vector<Ref<EmpireInAppSale>>& input = sales ? *sales : GetByFormat(FavorView::kFormatTraditional);
    std::vector<Tab> tabs;
    // The pointer leads into tabs and is void as soon as a tab is added, so each visit looks its
    // tab up anew.
    const auto findTab = [&tabs](const std::string& name) -> Tab* {
        for (Tab& tab : tabs)
            if (tab.tab_name == name)
                return &tab;
        return nullptr;
    };
    // Each gold store tab that a valid sale of the kind names, with the sale's place in the order.
    const auto eachTabOf = [&input](FunctionRef<bool(const EmpireInAppSale&)> kind,
                                    FunctionRef<void(const Ref<EmpireInAppSale>&, const TabName&, double)> visit) {
        for (const Ref<EmpireInAppSale>& sale : input) {
            if (!isValidSale(*sale) || !kind(*sale))
                continue;
            const std::optional<std::vector<std::string>> ids = sale->goldStoreTabs();
            if (!ids)
                continue;
            // An absent view order counts as 0 here, while ComesFirst puts such a sale last.
            const double order = sale->view_order().value_or(0);
            for (const std::string& id : *ids)
                visit(sale, SplitTabId(id), order);
        }
    };
    // A sale that SalesViewId::ShowOnSoldOut accepts is listed whatever its status or stock.
    const auto isListed = [](const EmpireInAppSale& sale) {
        return (sale.status() == kStatusActive && sale.remaining() > 0) || SalesViewId::ShowOnSoldOut(sale);
    };
    eachTabOf(isListed, [&](const Ref<EmpireInAppSale>& sale, const TabName& name, double order) {
        Tab* tab = findTab(name.tab);
        if (!tab)
            tab = &tabs.emplace_back(Tab{.tab_name = name.tab, .view_order = order});
        SubTab* subtab = nullptr;
        for (SubTab& each : tab->subtabs)
            if (each.sub_tab_name == name.subtab)
                subtab = &each;
        // The first sale to name a subtab decides whether it is virtual: "store_gold" and
        // "store_gold_general" lead to the same subtab.
        if (!subtab)
            subtab = &tab->subtabs.emplace_back(
                SubTab{.sub_tab_name = name.subtab, .view_order = order, .is_virtual = name.is_virtual});
        // The sales of a subtab keep the order of the input; the sorting below moves just tabs and
        // subtabs.
        subtab->sales.push_back(sale);
        tab->view_order = std::min(tab->view_order, order);
        subtab->view_order = std::min(subtab->view_order, order);
    });
    // A sale bought out is no longer listed, but it still marks its tab's and subtab's place, so that a purchase does
    // not move the tabs under the player's finger. Only a tab or subtab that some listed sale holds is placed so.
    const auto isBoughtOut = [](const EmpireInAppSale& sale) {
        return sale.status() == kStatusActive && sale.remaining() <= 0;
    };
    // Runs after the listed sales have made their tabs, since it creates none. If the listed sale
    // of a tab has order 5 and a bought-out one has 3, the tab stays at 3.
    eachTabOf(isBoughtOut, [&](const Ref<EmpireInAppSale>&, const TabName& name, double order) {
        Tab* tab = findTab(name.tab);
        if (!tab)
            return;
        tab->view_order = std::min(tab->view_order, order);
        for (SubTab& subtab : tab->subtabs)
            if (subtab.sub_tab_name == name.subtab)
                subtab.view_order = std::min(subtab.view_order, order);
    });
    // The numbers are positions, so they are given after sorting. Equal orders keep the sequence
    // in which the sales first named the tabs.
    stableSort(tabs, [](const Tab& a, const Tab& b) { return a.view_order < b.view_order; });
    for (std::size_t t = 0; t < tabs.size(); ++t) {
        tabs[t].tab_id = static_cast<int>(t) + 1;
        std::vector<SubTab>& subtabs = tabs[t].subtabs;
        stableSort(subtabs, [](const SubTab& a, const SubTab& b) { return a.view_order < b.view_order; });
        for (std::size_t s = 0; s < subtabs.size(); ++s)
            subtabs[s].sub_tab_id = static_cast<int>(s) + 1;
    }
    return tabs;
}

// Updates and expiry

bool EmpireInAppSale::_update(const Delta& what) {
    // When the base class reports false, no sync is asked for; otherwise the sale's expiry is
    // passed on, so that the data is fetched around its end.
    if (!SyncedData::_update(what))
        return false;
    PromotionController::GetInstance().prioritizeSync(expires());
    return true;
}

bool EmpireInAppSale::isValidForIndex(const EmpireInAppSale& sale, double now) {
    // Stock is left out on purpose of the tabs: a bought-out sale has to remain in the index for
    // GetTabs to keep its place. Readers that want buyable sales use isActive.
    return (sale.status() == kStatusActive && (sale.expires() > now || sale.auto_reschedule_every() > 0)) ||
           SalesViewId::ShowOnSoldOut(sale);
}

void EmpireInAppSale::_classupdate() {
    // For runs that need a store without any sale: nothing reaches a view that reads the index.
    if (ZRConfig::get("qdqaa_disable_sales"_k).truthy())
        return;
    SaleIndex& state = index();
    // The lists are built anew from the records, so a sale that lost a format or became invalid
    // leaves no entry behind.
    state.byFormat.clear();
    const double now = serverTime();
    double earliest = std::numeric_limits<double>::infinity();
    for (const Ref<EmpireInAppSale>& sale : GetAll()) {
        if (isValidForIndex(*sale, now))
            for (const std::string& format : sale->allowedFormats())
                state.byFormat[format].push_back(sale);
        // Looks at every sale, indexed or not, but just at expiries still ahead. A past one would
        // make the timer due at once, again and again.
        if (const double expires = sale->expires(); expires > now)
            earliest = std::min(earliest, expires);
    }
    // With no expiry ahead the value is still infinite, and a timer set earlier is left as it is.
    if (std::isfinite(earliest) && earliest > 0)
        setupSaleExpirationTimer(earliest);
}

// There is one timer for the whole class, so a new time replaces the old one, even if the old one
// was due sooner.
void EmpireInAppSale::setupSaleExpirationTimer(double time) {
    SaleIndex& state = index();
    if (state.expiryTimer)
        state.expiryTimer->cancel();
    state.expiryTimer = GameTimer::scheduleTimer(time);
    state.expiryListener = state.expiryTimer->addListener(handleExpiredSales);
}

void EmpireInAppSale::handleExpiredSales() {
    const double now = serverTime();
    // Maps a sale's key to its expected new expiry, or to false if it does not renew. With a start
    // of 100, a period of 50 and the time 201, the current cycle began at 200 and the expected
    // expiry is 300.
    Value expectations = Value::map();
    bool expired = false;
    double next = std::numeric_limits<double>::infinity();
    for (const Ref<EmpireInAppSale>& sale : GetAll()) {
        const double expires = sale->expires();
        // A sale that ends exactly now counts as expired, in line with _classupdate, which
        // schedules just later times.
        if (expires > now) {
            next = std::min(next, expires);
            continue;
        }
        expired = true;
        // A renewing sale runs one cycle ahead of the current one until the server says otherwise.
        if (sale->auto_reschedule_every() > 0 && !sale->isLastCycle())
            expectations.set(sale->key(), {{"expires", sale->getThisCycleStart() + 2 * sale->auto_reschedule_every()}});
        else
            expectations.set(sale->key(), false);
    }
    // The changes go out in one call for all expired sales. No timer is set on this path; the next
    // one comes from _classupdate.
    if (expired) {
        _expectAllByKeys(expectations);
        return;
    }
    // Reached when the timer fired before any sale had run out: it is set again for the nearest
    // expiry, as otherwise that expiry would pass unnoticed until the next update.
    if (std::isfinite(next) && next > 0) {
        log::critical("No sales actually being expired");
        setupSaleExpirationTimer(next);
    }
}

} // namespace veldrane
