/*
 * Lists reported marches in a LazyView whose rows come from three templates: march, lock
 * information and more information. On init the templates are registered with their fill
 * functions, then setData appends small data records; the alert behind a march row is looked up by
 * its key again when the row is filled. Taps travel back through the two callbacks given to the
 * constructor. While _towerView is empty, as it is before init and after destroy, setData and
 * clear do nothing.
 */
#include "game/military/marches/screens/TowerMarchTable.h"

#include "framework/core/format/TimeFormatter.h"
#include "framework/ui/documents/Subtree.h"
#include "framework/ui/lists/LazyView.h"
#include "framework/ui/widgets/timers/TimeBar.h"
#include "game/buildings/model/Building.h"
#include "game/city/City.h"
#include "game/world/Watchtower.h"

namespace veldrane {

namespace BuildWatchtowerVariant {

// The cell starts with the class "hidden", which the fill function removes once it has found the
// alert, so a fresh row whose alert is gone does not show an empty frame.
Markup tower_march_table_cell_rml() {
    return markup(R"(<div class="tower_row"><div id="march_cell" class="hidden">
  <img id="march_image" class="march_image"/>
  <div class="march_text">
    <div id="march_name" class="march_name"></div>
    <div id="time_text" class="time_text"></div>
    <div id="timer_div" class="hide"><div id="time_bar" class="time_bar"><progress id="time_progress"/><div id="timerbar_info"></div></div></div>
  </div>
  <img id="arrow_image" class="arrow_image" src="arrow_right.svg"/>
  <div id="goto_btn" class="goto_btn hide">watchtower_goto</div>
</div></div>)");
}

Markup tower_march_table_moreinfo_rml() {
    return markup(
        R"(<div class="tower_row"><div id="info_btn" class="button info_btn hidden">watchtower_more_info</div></div>)");
}

std::optional<Markup> tower_march_table_lockinfo_rml() {
    return markup(R"(<div class="tower_row"><div id="show_lock_info_div" class="hidden"></div></div>)");
}

// Without a current city the level counts as 0, giving 0 and 1; with a highest watchtower of 4 the
// text receives 4 and 5.
void showLockInformation(rml::Element& element) {
    const Ref<City> city = City::current();
    const int level = city ? city->highestLevelForBuilding(Building::kWatchtowerUid) : 0;
    element.SetLocalizedText("watchtower_lock_info", Value{{"level", level}, {"next", level + 1}});
}

} // namespace BuildWatchtowerVariant

namespace {

constexpr std::string_view kCell = "cell";
constexpr std::string_view kMoreInfo = "moreinfo";
constexpr std::string_view kLockInfo = "lockinfo";

Subtree rowOf(rml::Element& cell) {
    return Subtree(Ref<rml::Element>(&cell));
}

/// Releases the time bar that a row keeps in its data.
void recycleMarchRow(rml::Element&, const Value& data, int) {
    // Also run at each fill, when there may be no bar yet; the entry is then cleared so that a
    // closed bar is not closed again.
    if (const Ref<TimeBar> bar = data["time_bar"_k].as<TimeBar>())
        bar->close();
    Value(data).set("time_bar"_k, {});
}

} // namespace

TowerMarchTable::TowerMarchTable(std::vector<std::string> alertKeys, int towerLevel, Ref<rml::Element> container,
                                 std::string tower, MarchSelected marchSelected, std::function<void()> moreInfo)
    : _initialKeys(std::move(alertKeys)), _towerLevel(towerLevel), _containerElement(std::move(container)),
      _tower(std::move(tower)), _marchSelected(std::move(marchSelected)), _moreInfo(std::move(moreInfo)) {}

void TowerMarchTable::init() {
    if (!_containerElement)
        return;
    _towerView = make<LazyView>(_containerElement);

    // The table owns the view and the view keeps this function, so a strong reference here would
    // be a cycle that keeps both alive.
    const auto fillMarch = [self = Weak<TowerMarchTable>(this)](rml::Element& cell, const Value& data, int) {
        const Ref<TowerMarchTable> table = self.lock();
        const Ref<City> city = City::current();
        const std::string marchKey = data["marchKey"_k].text();
        const Ref<WatchtowerAlert> alert = city ? Watchtower::AlertOf(city->id(), marchKey) : Ref<WatchtowerAlert>();
        if (!table || !alert)
            return;
        // Rows of the watchtower carry one threatened tile as metadata; rows of other towers have
        // none and use the alert's own values.
        const Fields target = data["metadata"_k].isTable() ? Fields(data["metadata"_k]) : Fields(alert->values());
        const bool timesShown = Watchtower::IsUnlockedBy(Watchtower::MARCH_SPEED);
        const Subtree row = rowOf(cell);

        row.setClass("march_cell", "hidden", false);
        // The row's values travel as data: the texts of the server never become part of a handler.
        const int province = target.integer("target_province_id"_k);
        const int chunk = target.integer("target_chunk_id"_k);
        const int tile = target.integer("target_tile_id"_k);
        row.onClick("march_cell", [self, marchKey, province, chunk, tile] {
            if (const Ref<TowerMarchTable> owner = self.lock(); owner && owner->_marchSelected)
                owner->_marchSelected(marchKey, province, chunk, tile);
        });

        // An unrevealed target swaps the arrow for the go-to button and changes the row's styling;
        // the tap handler is the same in both cases.
        const bool unrevealed = target.integer("target_type"_k) == Watchtower::TARGET_UNKNOWN;
        row.setClass("march_cell", "footer_bg", unrevealed);
        row.setClass("march_cell", "tableview_small", !unrevealed);
        row.setVisible("goto_btn", unrevealed);
        row.setVisible("arrow_image", !unrevealed);
        row.setClass("time_text", "white_text", unrevealed);

        row.setText("march_name", alert->getTargetName(target));
        row.setAttribute("march_image", "src", alert->_getWatchtowerAlertImage(target));

        row.setVisible("time_text", !timesShown);
        row.setVisible("timer_div", timesShown);
        if (!timesShown)
            row.setText("time_text", alert->timestamp_str().value_or(
                                         TimeFormatter::FormatLocalizedTimestampStr(alert->timestamp())));

        // A row can be filled again while its old bar still runs, so that bar is closed before a
        // new one takes its place. This happens even if the alert has no start time and gets no
        // new bar.
        recycleMarchRow(cell, data, 0);
        if (const std::optional<double> start = alert->start_time()) {
            if (const Ref<rml::Element> bar = row.find("time_bar"))
                Value(data).set("time_bar"_k, make<TimeBar>(bar, *start, alert->dest_time()));
        }
    };
    const auto fillMoreInfo = [self = Weak<TowerMarchTable>(this)](rml::Element& cell, const Value&, int) {
        const Subtree row = rowOf(cell);
        row.setClass("info_btn", "hidden", false);
        row.onClick("info_btn", [self] {
            if (const Ref<TowerMarchTable> owner = self.lock(); owner && owner->_moreInfo)
                owner->_moreInfo();
        });
    };
    const auto fillLockInfo = [](rml::Element& cell, const Value&, int) {
        const Ref<rml::Element> info = rowOf(cell).find("show_lock_info_div");
        if (!info)
            return;
        info->RemoveClass("hidden");
        BuildWatchtowerVariant::showLockInformation(*info);
    };

    _towerView->addTemplate({.rml = BuildWatchtowerVariant::tower_march_table_cell_rml(),
                             .formator = fillMarch,
                             .onRecycle = recycleMarchRow},
                            std::string(kCell));
    _towerView->addTemplate({.rml = BuildWatchtowerVariant::tower_march_table_moreinfo_rml(), .formator = fillMoreInfo},
                            std::string(kMoreInfo));
    // Registered whenever there is markup for it; whether a row uses the template is decided in
    // setData by show_lock_info.
    if (const std::optional<Markup> lockInfo = BuildWatchtowerVariant::tower_march_table_lockinfo_rml())
        _towerView->addTemplate({.rml = *lockInfo, .formator = fillLockInfo}, std::string(kLockInfo));
    setData(_initialKeys);
}

void TowerMarchTable::setData(const std::vector<std::string>& alertKeys) {
    if (!_towerView)
        return;
    const Ref<City> city = City::current();
    for (const std::string& key : alertKeys) {
        // Other towers get one row per key, even for an alert that cannot be found; the fill
        // function checks for that.
        if (_tower != WATCH_TOWER) {
            _towerView->append(ListItem::Of(std::string(kCell), Value{{"marchKey", key}}));
            continue;
        }
        const Ref<WatchtowerAlert> alert = city ? Watchtower::AlertOf(city->id(), key) : Ref<WatchtowerAlert>();
        if (!alert)
            continue;
        // An alert that threatens three of the player's tiles gives three rows with the same key,
        // each with its own tile.
        for (const Fields& tile : alert->getAllOwnedTileMetadata())
            _towerView->append(ListItem::Of(std::string(kCell), Value{{"marchKey", key}, {"metadata", tile.values()}}));
    }
    if (BuildWatchtowerVariant::show_lock_info)
        _towerView->append(ListItem::Of(std::string(kLockInfo), Value{{"marchKey", "lock_info_cell"}}));
    // Added by each call, even for an empty key list, so replacing the rows takes a clear() before
    // setData.
    _towerView->append(ListItem::Of(std::string(kMoreInfo), Value::map()));
}

void TowerMarchTable::clear() {
    if (_towerView)
        _towerView->clear();
}

void TowerMarchTable::destroy() {
    // With the container gone as well, running init again would not build a new view.
    _containerElement = {};
    _tower.clear();
    _towerView = {};
}

} // namespace veldrane
