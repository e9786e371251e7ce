/*
 * Collects the events the player can see and offers them in three places: the list page, the HUD
 * entry and the kingdom event popup. EventScreens::VisibleEvents is the common source for the
 * list, the entry and the requirement that decides whether the entry is there, so these agree on
 * what counts as visible. List and entry rebuild themselves on the events-updated notification,
 * and a one-second timer keeps their countdowns moving. A click on a row leads either to a chest
 * page or, through openDetails, to the event's points page.
 */
#include "framework/core/format/NumberFormatter.h"
#include "framework/engine/Localizator.h"
#include "framework/scene/navigation/DocumentStack.h"
#include "framework/ui/documents/DocumentController.h"
#include "framework/ui/documents/Documents.h"
#include "framework/ui/widgets/Popup.h"
#include "game/app/GlobalDocRequirements.h"
#include "game/events/EventFilterGroup.h"
#include "game/events/GameEventSolo.h"
#include "game/events/GameEvents.h"
#include "game/events/GameEventsDetailsController.h"
#include "game/events/screens/EventScreens.h"
#include "game/hud/GameAppDelegate.h"
#include "game/store/chests/MultiplierChest.h"
#include "game/store/chests/screens/SpenderScreens.h"
#include "game/world/provinces/Province.h"
#include "platform/app/ZRNotificationCenter.h"

#include <set>

// The list of events, the HUD's way into it, and the event icons with the popups they open.

namespace veldrane {
namespace {

std::string countdownText(const GameEventRecord& event) {
    return event.getCountdownText() + " " + NumberFormatter::formatTimer(event.getCountdownTime());
}

/// The controller of the points page being opened, kept until the next one; the page keeps it too.
struct OpeningDetails {
    // The strong reference that keeps a controller alive while it loads. Opening another event
    // replaces it.
    Ref<GameEventsDetailsController> controller;
};

/// Opens the points page of an event behind the loading screen. Without a document of its own the fetch is not
/// owned, as when the popup that asked closes at once.
void openDetails(rml::Document* from, const Ref<GameEventRecord>& event, const Value& provinceInfo) {
    auto details = make<GameEventsDetailsController>(event, event->getEventTypeName(), provinceInfo);
    Runtime::get<OpeningDetails>().controller = details;
    // The callback holds the controller weakly. If another event is opened before this one has
    // loaded, and nothing else keeps the old controller, lock() gives null and the outdated page
    // does not appear.
    details->initialize(from, [details = Weak<GameEventsDetailsController>(details.get())] {
        if (const Ref<GameEventsDetailsController> alive = details.lock())
            alive->display();
    });
}

/// A multiplier-chest event has no points page: its row opens the page of its chest, whose tiers the event scores.
bool openChestOf(const GameEventRecord& event) {
    // Records that are not solo events give null here and are left to the points page.
    const auto* solo = dynamic_cast<const GameEventSolo*>(&event);
    if (!solo || solo->event_type() != GameEvents::kIsMultiplierChestEvent)
        return false;
    Ref<MultiplierChest> chest;
    // The loop runs to the end, so with several chests for one event the last one is used.
    for (const Ref<MultiplierChest>& candidate : MultiplierChest::GetAll()) {
        if (candidate->event_id() == event.getEventId())
            chest = candidate;
    }
    Popup::LoadModal(SpenderScreens::kMultiplierPage, {{"chest", chest}});
    // True tells the caller that the click is dealt with and that no points page should open.
    return true;
}

class EventListPage final : public DocumentController {
    void onLoad() override {
        // Handed on to openDetails() later. When the opener named a province, everything it passed
        // goes along; otherwise a table with just the player's event province is made.
        _provinceInfo = param("province_id"_k).isPresent() ? data() : Value{{"province_id", provinceId()}};
        publish("getTopTitle", [] { return "events_title"; });
        onClick("quests_btn", [] { pushDocument(EventScreens::kEventQuests); });
        onClick("leaderboards_btn", [] { pushDocument(EventScreens::kLeaderboards); });
        // The notification covers changes to the set of events; the timer only rewrites the
        // countdown texts.
        observe(GameEvents::kGameEventsUpdatedNotification, [this] { refresh(); });
        every(1, [this] { updateTimes(); });
        refresh();
    }

    // Empty when the opener gave no province and the player has no event province either.
    std::optional<int> provinceId() const {
        const Value given = param("province_id"_k);
        return given.isPresent() ? std::optional(given.integer()) : GameEvents::GetEventProvinceID();
    }

    void showTabs() {
        // The tabs are built anew on each refresh, which is also how the selected mark follows
        // _filter.
        removeChildren("event_tabs");
        // With the feature off the list is empty, and the whole tab bar is hidden below.
        const std::vector<const EventFilterGroup*> groups = EventFilterGroup::IsFeatureOn()
                                                                ? EventFilterGroup::GetAllPrioritySortedFilters()
                                                                : std::vector<const EventFilterGroup*>();
        setVisible("event_tabs", !groups.empty());
        if (groups.empty())
            return;
        append("event_tabs",
               markup("<div id='tab_all' class='tab{}'>event_filter_all</div>", _filter ? "" : " selected"));
        onClick("tab_all", [this] { chooseFilter(std::nullopt); });
        for (const EventFilterGroup* group : groups) {
            const std::string id = "tab_" + std::to_string(group->id());
            append("event_tabs", markup("<div id='{}' class='tab{}'><img class='tab_badge' src='{}'/></div>", id,
                                        _filter == group->id() ? " selected" : "", group->badge_image()));
            onClick(id, [this, filter = group->id()] { chooseFilter(filter); });
        }
    }

    void chooseFilter(std::optional<int> filter) {
        _filter = filter;
        refresh();
    }

    bool passes(const GameEventRecord& event) const {
        if (!_filter)
            return true;
        // The filter check takes a list of group ids, so the one chosen group is wrapped in a
        // list.
        const Value ids = Value::list({*_filter});
        if (const auto* solo = dynamic_cast<const GameEventSolo*>(&event))
            return solo->passesFilterGroup(ids);
        // The cast holds because VisibleEvents() returns only GameEventSolo and GameEvents
        // records. A third kind of record would need its own branch here and in filterGroupIds().
        return static_cast<const GameEvents&>(event).passesFilterGroup(ids);
    }

    static Value filterGroupIds(const GameEventRecord& event) {
        if (const auto* solo = dynamic_cast<const GameEventSolo*>(&event))
            return solo->getFilterGroupIds();
        return static_cast<const GameEvents&>(event).getFilterGroupIds();
    }

    /// The badges of the groups an event belongs to, the group of the highest tab first.
    Markup badgesOf(const GameEventRecord& event) const {
        Markup badges;
        for (const std::string& image : EventFilterGroup::GetPrioritySortedFilterBadgeImages(filterGroupIds(event)))
            badges += markup("<img class='event_badge' src='{}'/>", image);
        return badges;
    }

    /// The first row of a solo event under way of each type also goes by that type, so that what points at "the
    /// event under way" finds it whichever round runs now.
    static std::string runningKindId(const GameEventRecord& event, std::set<int>& named) {
        const auto* solo = dynamic_cast<const GameEventSolo*>(&event);
        // The order of the tests matters: a type is entered in `named` only by an event that is
        // running, so an upcoming round listed earlier does not use up the name. With two running
        // events of type 7, the first row gets running_solo_event_7 and the second gets an empty
        // string.
        if (!solo || !solo->isRunning() || !named.insert(solo->event_type()).second)
            return {};
        return "running_solo_event_" + std::to_string(solo->event_type());
    }

    void refresh() {
        showTabs();
        removeChildren("event_list");
        // Refilled in the loop with just the rows that pass the filter, since updateTimes()
        // addresses one time element for each entry.
        _shown.clear();
        std::set<int> named;
        for (const Ref<GameEventRecord>& event : EventScreens::VisibleEvents(provinceId())) {
            if (!passes(*event))
                continue;
            _shown.push_back(event);
            // The event id is part of each element id in the row, which lets the later callbacks
            // and the timer find their row.
            const std::string id = std::to_string(event->getEventId());
            const std::string kind = runningKindId(*event, named);
            // The row has two nested elements because it may need two ids: the outer always
            // carries the event's id, and the inner carries the running kind or, when that is
            // empty, no id at all.
            append("event_list",
                   markup("<div id='event_{}' class='event_slot'><div {} class='row event_row'>"
                          "<img id='event_icon_{}' class='icon'/>"
                          "<div class='grow vbox event_texts'><h3 id='event_name_{}' class='event_name'/>"
                          "<p id='event_heading_{}' class='small muted'/>"
                          "<p id='event_time_{}' class='small event_time'/></div>"
                          "<div id='event_badges_{}' class='event_badges'>{}</div>"
                          "<img class='arrow' src='icon_back.svg'/></div></div>",
                          id, kind.empty() ? Markup() : markup("id='{}'", kind), id, id, id, id, id, badgesOf(*event)));
            // Icon and name arrive through callbacks that look elements up by id, so the row must
            // be in the document before they are requested.
            event->loadIcon(&document(),
                            guard([this, id](const std::string& icon) { setImage("event_icon_" + id, icon); }), {});
            event->loadDisplayName(
                &document(), guard([this, id](const std::string& name) { setText("event_name_" + id, name); }), {});
            setText("event_heading_" + id, event->getHeadingName().value_or(""));
            // The handler keeps its own reference to the record, so a click works on the event the
            // row was built for.
            onClick("event_" + id, [this, event] {
                if (!openChestOf(*event))
                    openDetails(&document(), event, _provinceInfo);
            });
        }
        setVisible("no_events", _shown.empty());
        // Fills in the countdowns at once; otherwise new rows would have no time until the next
        // tick.
        updateTimes();
    }

    void updateTimes() {
        for (const Ref<GameEventRecord>& event : _shown)
            setText("event_time_" + std::to_string(event->getEventId()), countdownText(*event));
    }

    Value _provinceInfo;
    std::optional<int> _filter;
    std::vector<Ref<GameEventRecord>> _shown;
};

/// The HUD's entry to the events: the first event that shows, with its icon and time.
class EventHudEntry final : public DocumentController {
    void onLoad() override {
        onClick("gameevent_hud_btn", [] {
            // Without an event province an empty value is passed.
            GameEvents::openEventListPage(
                {{"province_id",
                  GameEvents::GetEventProvinceID() ? Value(*GameEvents::GetEventProvinceID()) : Value()}});
        });
        observe(GameEvents::kGameEventsUpdatedNotification, [this] { refresh(); });
        every(1, [this] { tick(); });
        refresh();
    }

    /// A round that ends, or one that comes into view, changes what the entry shows without any update from the
    /// server: the entry then moves to the next event, or goes when none is left.
    void tick() {
        // Compares the records and their order with those last shown. While they are the same,
        // only the time is rewritten and the icon is not loaded again each second.
        if (EventScreens::VisibleEvents(GameEvents::GetEventProvinceID()) == _shown) {
            updateTime();
            return;
        }
        refresh();
        // With nothing left, the entry's own requirement, anyVisibleEvent, no longer holds; this
        // call has the global documents looked at again.
        if (_shown.empty())
            g_appDelegate().refreshGlobalDocs();
    }

    void refresh() {
        const std::vector<Ref<GameEventRecord>> events = EventScreens::VisibleEvents(GameEvents::GetEventProvinceID());
        // Kept for tick(), which compares the next list with it.
        _shown = events;
        _first = events.empty() ? nullptr : events.front();
        // The number appears from two events on: one event gives an empty, hidden text, three give
        // "3".
        setText("gameevent_hud_count", events.size() > 1 ? std::to_string(events.size()) : "");
        setVisible("gameevent_hud_count", events.size() > 1);
        // Without an event no icon is requested, and updateTime() then clears the countdown.
        if (_first)
            _first->loadIcon(&document(),
                             guard([this](const std::string& icon) { setImage("gameevent_hud_icon", icon); }), {});
        updateTime();
    }

    void updateTime() { setText("gameevent_hud_time", _first ? countdownText(*_first) : std::string()); }

    Ref<GameEventRecord> _first;
    std::vector<Ref<GameEventRecord>> _shown;
};

/// An event icon of the HUD: opening it runs what its check chose.
class EventIcon final : public DocumentController {
    void onLoad() override {
        onClick("event_icon_btn", [this] {
            // Looked up at the click; if the parameter holds no function, the click does nothing.
            if (const Value open = param("open_func"_k); open.isFunction())
                open();
        });
    }
};

/// What a kingdom event is: its teams, its time, and the way to its points.
class KingdomEventInfoPopup final : public DocumentController {
    void onLoad() override {
        closeOnClick("close");
        _event = GameEvents::getFirstActiveEventByType(GameEvents::kEventTypeProvince);
        // With no kingdom event the popup shows just this message: no teams are listed, no timer
        // starts and the details button gets no handler.
        if (!_event) {
            setLocalizedText("kvk_time", "kvk_info_no_event");
            return;
        }
        const Value teams = _event->field("province_teams"_k);
        // The table maps a province id, as text, to its team. The key is turned into a number for
        // the name lookup, and a province without a name is shown by its id, such as "#12".
        for (const auto& [province, team] : teams.fields()) {
            const std::optional<std::string> name = Province::getProvinceName(Value(province).integer());
            append("kvk_teams", markup("<div class='row'><div class='grow'><val>{}</val></div>"
                                       "<div class='team_badge team_{}'><val>{}</val></div></div>",
                                       name.value_or("#" + province), team.integer(),
                                       Localizator::Localize("kvk_team_number", {{"team", team.integer()}})));
        }
        every(1, [this] { setText("kvk_time", countdownText(*_event)); });
        onClick("kvk_details", [this] {
            // A local reference is taken before close(), so that the steps after it depend neither
            // on the popup nor on its members.
            const Ref<GameEvents> event = _event;
            close();
            openDetails(nullptr, event, {{"province_id", GameEvents::GetEventProvinceID().value_or(0)}});
        });
    }

    Ref<GameEvents> _event;
};

bool anyVisibleEvent() {
    return !EventScreens::VisibleEvents(GameEvents::GetEventProvinceID()).empty();
}

} // namespace

// Solo events come first, then the other kind, each in the order its source gives. The HUD entry
// shows the first of them, so this order also decides which event it presents. The province
// narrows only the solo events; the others are chosen by whether they have a visible icon.
std::vector<Ref<GameEventRecord>> EventScreens::VisibleEvents(std::optional<int> provinceId) {
    std::vector<Ref<GameEventRecord>> events;
    for (const Ref<GameEventSolo>& event : GameEventSolo::GetVisibleEvents(provinceId)) {
        // City market events are left out here, and so appear neither in the list nor in the HUD.
        if (event->event_type() != GameEvents::kIsCityMarketEvent)
            events.push_back(event);
    }
    for (const Ref<GameEvents>& event : GameEvents::GetVisibleEventOrCountdown().events) {
        if (GameEvents::HasVisibleIcon(*event))
            events.push_back(event);
    }
    return events;
}

void RegisterEventListScreens() {
    Documents::Register<EventListPage>(EventScreens::kEventList);
    Documents::Register<EventHudEntry>(EventScreens::kHudEntry);
    // The requirement asks the same function that fills the entry, so the entry is wanted exactly
    // while it has something to show.
    GlobalDocRequirements::AddDocRequirement(EventScreens::kHudEntry, anyVisibleEvent);
    // These icons share one controller, because what each opens comes in its open_func parameter.
    for (const std::string_view icon :
         {"gameeventsv2_kvk_icon.rml", "gameeventsv2_crystal_fight_icon.rml", "gameeventsv2_kill_icon.rml",
          "gameeventsv2_rsw_icon.rml", "gameeventsv2_tk_icon.rml"})
        Documents::Register<EventIcon>(icon);
    Documents::Register<KingdomEventInfoPopup>("gameeventsv2_kvk_info_popup.rml");
}

} // namespace veldrane
