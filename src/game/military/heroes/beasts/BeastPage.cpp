/*
 * Runs the two pages of a beast building, one that details a single chosen beast and one that
 * lists beasts which may be active together. Each page turns its building's uid into a location in
 * setUp, appends a row for each beast found there and then listens for changes of SyncedBeastUnit.
 * Refreshing reads those records anew. Unlocking, levelling and activating send requests to the
 * "beast" controller and change nothing locally, so the player sees the result once the records
 * change.
 */
#include "game/military/heroes/beasts/BeastPage.h"

#include "base/Markup.h"
#include "base/Numbers.h"
#include "base/Strings.h"
#include "framework/engine/Localizator.h"
#include "framework/ui/documents/Documents.h"
#include "framework/ui/views/MVCView.h"
#include "framework/ui/widgets/CommonPopups.h"
#include "game/buildings/model/BuildingBase.h"
#include "game/buildings/pages/BuildingPage.h"
#include "game/city/City.h"
#include "game/items/currency/Currency.h"
#include "game/military/heroes/beasts/Beast.h"
#include "game/military/heroes/beasts/BeastUtils.h"
#include "game/military/heroes/beasts/SyncedBeastUnit.h"

#include <cmath>
#include <utility>
#include <vector>

namespace veldrane::BeastPage {

namespace {

constexpr std::string_view kView = "beast_main";
/// The page of a building whose beasts may all be active at once.
constexpr std::string_view kSelectionView = "beast_selection";

// Joins amounts and localized names in the map's order; no costs give an empty text.
std::string costText(const CountMap& costs) {
    std::vector<std::string> parts;
    for (const auto& [uid, amount] : costs)
        parts.push_back(comma_format(amount) + " " + localize(uid + "_name"));
    return strings::join(parts, ", ");
}

/// The first currency of the costs that the player holds too little of; empty when all are there.
std::string lacking(const CountMap& costs) {
    for (const auto& [uid, amount] : costs) {
        // A currency that cannot be found counts as lacking. Holding the exact amount is enough:
        // for a cost of 100, a count of 100 passes and 99 returns the uid.
        const IDisplayable* currency = Currency::GetByUID(uid);
        if (!currency || currency->getCount() < amount)
            return uid;
    }
    return {};
}

std::string stateKey(int beastId) {
    switch (SyncedBeastUnit::GetStatus(beastId)) {
    case SyncedBeastUnit::kStatusActive: return "beast_state_active";
    case SyncedBeastUnit::kStatusUnlocked: return "beast_state_unlocked";
    default: return "beast_state_locked";
    }
}

class Page final : public GeneralBuildingPage {
    void setUp() override {
        GeneralBuildingPage::setUp();
        // The location has to be set before the shown beast, the cover and the rows are looked up
        // by it. A building that BeastUtils does not know is treated as the beast den.
        _location = BeastUtils::GetLocationFromBuildingUid(kind().uid());
        const std::optional<std::string> shown = Beast::GetActiveOrDefaultBeastUIDForLocation(_location);
        // When nothing is found _beastId stays 0, and showBeast hides the panel if no beast has
        // that id.
        if (const Beast* beast = shown ? Beast::GetByUID(*shown) : nullptr)
            _beastId = beast->id();
        setImage("beast_cover", BeastUtils::GetFullscreenCoverImageByLocation(_location));
        // These handlers read _beastId when tapped, so they act on the row chosen last, not on the
        // beast shown at set-up.
        onClick("unlock_btn", [this] { unlock(); });
        onClick("level_up_btn", [this] { levelUp(); });
        onClick("activate_btn", [this] {
            netWaitRequest({.controller = "beast", .action = "set_active_beast", .params = {{"beast_id", _beastId}}});
        });
        onClick("skills_btn", [this] {
            if (const Beast* beast = Beast::Get(_beastId))
                SyncedBeastUnit::OpenSkillPage(beast->uid());
        });
        // Rows are appended once here and refresh reuses those kept in _rows; running this again
        // would add each beast a second time.
        listBeasts();
        listenTo<SyncedBeastUnit>([this] { refresh(); });
    }

    void refresh() override {
        GeneralBuildingPage::refresh();
        showRows();
        showBeast();
    }

    /// A row for each beast of this building's location; a tap shows that one.
    void listBeasts() {
        for (const Beast* beast : Beast::GetAll()) {
            if (Beast::GetLocation(beast->id()) != _location)
                continue;
            const Subtree row =
                append("beast_list", markup("<div class='beast_row' id='{}'><img id='icon'/><span id='name'/> "
                                            "<span id='state' class='muted'/></div>",
                                            beast->uid()));
            row.setImage("icon", Beast::GetIconImage(beast->id()).value_or(""));
            row.setLocalizedText("name", beast->getName());
            // Each row keeps its own id by value. The tap changes only which beast is shown and
            // sends no request.
            row.onClick("", [this, id = beast->id()] {
                _beastId = id;
                refresh();
            });
            _rows.emplace_back(beast->id(), row);
        }
    }

    /// Each row's state, and how many beasts are active of how many may be.
    void showRows() {
        for (const auto& [id, row] : _rows) {
            row.setLocalizedText("state", stateKey(id), {{"level", levelOf(id)}});
            row.setClass("", "selected", id == _beastId);
        }
        const int most = SyncedBeastUnit::GetMaxActiveBeasts();
        setVisible("beast_active_count", most > 0);
        setLocalizedText("beast_active_count", "beast_active_count",
                         {{"count", int(SyncedBeastUnit::GetAllActiveBeasts().size())}, {"max", most}});
    }

    // Level 0 stands for a beast that the player does not own.
    static int levelOf(int beastId) {
        const Ref<SyncedBeastUnit> owned = SyncedBeastUnit::GetByBeastId(beastId);
        return owned ? owned->getLevel() : 0;
    }

    void showBeast() {
        const Beast* beast = Beast::Get(_beastId);
        setVisible("beast_panel", beast != nullptr);
        if (!beast)
            return;
        // A null record means the player does not own the beast. From here on it decides between
        // the record's image and text and those of the definition, and which buttons are offered.
        const Ref<SyncedBeastUnit> owned = SyncedBeastUnit::GetByBeastId(_beastId);
        setImage("beast_portrait", owned ? owned->getImage() : Beast::GetPortraitImg(_beastId));
        setLocalizedText("beast_name", beast->getName());
        setLocalizedText("beast_desc", owned ? owned->getDesc() : beast->text("desc"_k));
        setLocalizedText("beast_state", stateKey(_beastId), {{"level", levelOf(_beastId)}});
        setLocalizedText("beast_march",
                         BeastUtils::FormatLocKey(BeastUtils::CanBeastMarchByLocation(_location) ? "beast_marches"
                                                                                                 : "beast_stays_home",
                                                  _location));
        setVisible("beast_stats", owned != nullptr);
        setVisible("unlock_btn", !owned);
        setVisible("activate_btn", owned && !owned->isActive());
        setVisible("skills_btn", owned && !beast->skill_category().empty());
        if (!owned) {
            const Beast::UnlockCosts unlock = Beast::GetUnlockCosts(_beastId);
            // Here level() is the building's level, not the beast's. With a requirement of 5, a
            // level 4 building disables the button and the text names level 5; at 5 the button is
            // enabled and the cost is shown.
            const bool built = level() >= unlock.buildingLevel;
            // Set here because the early return skips the line further down that decides it;
            // otherwise the button would stay as the beast chosen before left it.
            setVisible("level_up_btn", false);
            setEnabled("unlock_btn", built);
            setLocalizedText("beast_cost", built ? "beast_unlock_cost" : "beast_unlock_needs_level",
                             {{"cost", costText(unlock.costs)}, {"level", int(unlock.buildingLevel)}});
            return;
        }
        // Rounded down so that a beast not fully healed does not read as full: 99.6 of 100 shows
        // 99.
        setLocalizedText(
            "beast_health", "beast_health",
            {{"count", comma_format(std::floor(owned->getCount()))}, {"max", comma_format(owned->getMaxCount())}});
        const bool last = owned->getLevel() >= owned->getMaxLevel();
        setLocalizedText("beast_power", last ? "beast_power_last" : "beast_power",
                         {{"power", comma_format(owned->getPower())},
                          {"next", comma_format(owned->getNextLevelPower())},
                          {"rating", comma_format(owned->getStatRating())},
                          {"next_rating", comma_format(owned->getNextLevelStatRating())}});
        setLocalizedText("beast_points", "beast_skill_points",
                         {{"count", comma_format(owned->getAvailSkillPoints(owned->getDefaultSkillType()))}});
        setVisible("level_up_btn", !last);
        // The price is that of the level to reach: a beast at level 4 shows the cost of level 5.
        setLocalizedText("beast_cost", last ? "beast_level_max" : "beast_level_up_cost",
                         {{"cost", costText(Beast::GetLevelUpCosts(_beastId, owned->getLevel() + 1))}});
    }

    /// Asks the server for what the costs buy, once the player holds them.
    void pay(const CountMap& costs, std::string_view action) {
        // The popup names just the first currency that falls short, and no request is sent. Empty
        // costs lack nothing and go straight to the server.
        if (const std::string short_ = lacking(costs); !short_.empty()) {
            CommonPopups::Error(
                {.title = "error_popup_title",
                 .description = DisplayText("beast_not_enough", {{"resource", localize(short_ + "_name")}})});
            return;
        }
        netWaitRequest({.controller = "beast", .action = std::string(action), .params = {{"beast_id", _beastId}}});
    }

    void unlock() {
        const Beast::UnlockCosts unlock = Beast::GetUnlockCosts(_beastId);
        // The same test that disables the button, made again with the values at the time of the
        // tap.
        if (level() < unlock.buildingLevel)
            return;
        pay(unlock.costs, "unlock_beast");
    }

    void levelUp() {
        const Ref<SyncedBeastUnit> owned = SyncedBeastUnit::GetByBeastId(_beastId);
        // The record is fetched anew, as it may have changed since the last refresh; the costs
        // then belong to the level held now.
        if (!owned || owned->getLevel() >= owned->getMaxLevel())
            return;
        pay(Beast::GetLevelUpCosts(_beastId, owned->getLevel() + 1), "level_up_beast");
    }

    std::string _location;
    int _beastId = 0;
    std::vector<std::pair<int, Subtree>> _rows;
};

/// Where all the building's beasts may be active at once: each owned beast with its level, whether it is active and
/// whether it may go with the next march, and a button that makes a resting one active beside the others.
class SelectionPage final : public GeneralBuildingPage {
    void setUp() override {
        GeneralBuildingPage::setUp();
        _location = BeastUtils::GetLocationFromBuildingUid(kind().uid());
        setImage("beast_cover", BeastUtils::GetFullscreenCoverImageByLocation(_location));
        for (const Beast* beast : Beast::GetAll()) {
            if (Beast::GetLocation(beast->id()) != _location)
                continue;
            const std::string& uid = beast->uid();
            // Ids inside a row start with the beast's uid, and refresh must build the same names,
            // such as the uid followed by "_march". The activate button starts with the class
            // "hide" until refresh finds an owned beast that is not active.
            const Subtree row = append(
                "beast_list",
                markup("<div class='beast_row' id='{}'><img id='icon'/><span id='name'/> <span id='{}_state' "
                       "class='muted'/><div id='{}_march' class='muted'/><div id='{}_activate' class='button hide'>"
                       "beast_activate_btn</div></div>",
                       uid, uid, uid, uid));
            row.setImage("icon", Beast::GetIconImage(beast->id()).value_or(""));
            row.setLocalizedText("name", beast->getName());
            // This page has no chosen beast, so each button carries its own beast id into the
            // request.
            row.onClick(uid + "_activate", [this, id = beast->id()] {
                netWaitRequest({.controller = "beast", .action = "set_active_beast", .params = {{"beast_id", id}}});
            });
            _rows.push_back({beast->id(), uid, row});
        }
        listenTo<SyncedBeastUnit>([this] { refresh(); });
    }

    void refresh() override {
        GeneralBuildingPage::refresh();
        const bool marches = BeastUtils::CanBeastMarchByLocation(_location);
        for (const auto& [id, uid, row] : _rows) {
            const Ref<SyncedBeastUnit> owned = SyncedBeastUnit::GetByBeastId(id);
            row.setLocalizedText(uid + "_state", stateKey(id), {{"level", owned ? owned->getLevel() : 0}});
            row.setVisible(uid + "_activate", owned && !owned->isActive());
            row.setVisible(uid + "_march", owned != nullptr);
            // marchKey takes the record by reference, so it may be called only for a beast the
            // player owns.
            if (owned)
                row.setLocalizedText(uid + "_march", BeastUtils::FormatLocKey(marchKey(*owned, marches), _location));
        }
        const int most = SyncedBeastUnit::GetMaxActiveBeasts();
        setVisible("beast_active_count", most > 0);
        setLocalizedText("beast_active_count", "beast_active_count",
                         {{"count", int(SyncedBeastUnit::GetAllActiveBeasts().size())}, {"max", most}});
    }

    /// Whether the beast goes with the next march, as the march's formation lists it, or why it does not.
    static std::string marchKey(const SyncedBeastUnit& owned, bool marches) {
        // The first reason that applies is shown. A location whose beasts do not march settles it
        // whatever the beast's state, and a beast that is both away and wounded reads as away.
        if (!marches)
            return "beast_stays_home";
        if (!owned.isInCity())
            return "beast_selection_away";
        if (owned.getCount() <= 0)
            return "beast_selection_wounded";
        return "beast_selection_ready";
    }

    struct Row {
        int id;
        std::string uid;
        Subtree row;
    };
    std::string _location;
    std::vector<Row> _rows;
};

ViewDeclaration noElements() {
    return {};
}

} // namespace

// The document's name is built from the view's file name, which ties each view to the page class
// that runs it; a new page needs both registrations.
void Register() {
    MVCView::Register(kView, noElements);
    Documents::Register<Page>(MVCView::GetViewFilename(kView) + ".rml");
    MVCView::Register(kSelectionView, noElements);
    Documents::Register<SelectionPage>(MVCView::GetViewFilename(kSelectionView) + ".rml");
}

} // namespace veldrane::BeastPage
