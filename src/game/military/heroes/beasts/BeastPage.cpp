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

std::string costText(const CountMap& costs) {
    std::vector<std::string> parts;
    for (const auto& [uid, amount] : costs)
        parts.push_back(comma_format(amount) + " " + localize(uid + "_name"));
    return strings::join(parts, ", ");
}

/// The first currency of the costs that the player holds too little of; empty when all are there.
std::string lacking(const CountMap& costs) {
    for (const auto& [uid, amount] : costs) {
        const IDisplayable* currency = Currency::GetByUID(uid);
        if (!currency || currency->getCount() < amount)
            return uid;
    }
    return {};
}

class Page final : public GeneralBuildingPage {
    void setUp() override {
        GeneralBuildingPage::setUp();
        _location = BeastUtils::GetLocationFromBuildingUid(kind().uid());
        const std::optional<std::string> shown = Beast::GetActiveOrDefaultBeastUIDForLocation(_location);
        if (const Beast* beast = shown ? Beast::GetByUID(*shown) : nullptr)
            _beastId = beast->id();
        setImage("beast_cover", BeastUtils::GetFullscreenCoverImageByLocation(_location));
        onClick("unlock_btn", [this] { unlock(); });
        onClick("level_up_btn", [this] { levelUp(); });
        onClick("activate_btn", [this] {
            netWaitRequest({.controller = "beast", .action = "set_active_beast", .params = {{"beast_id", _beastId}}});
        });
        onClick("skills_btn", [this] {
            if (const Beast* beast = Beast::Get(_beastId))
                SyncedBeastUnit::OpenSkillPage(beast->uid());
        });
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

    static std::string stateKey(int beastId) {
        switch (SyncedBeastUnit::GetStatus(beastId)) {
        case SyncedBeastUnit::kStatusActive: return "beast_state_active";
        case SyncedBeastUnit::kStatusUnlocked: return "beast_state_unlocked";
        default: return "beast_state_locked";
        }
    }

    static int levelOf(int beastId) {
        const Ref<SyncedBeastUnit> owned = SyncedBeastUnit::GetByBeastId(beastId);
        return owned ? owned->getLevel() : 0;
    }

    void showBeast() {
        const Beast* beast = Beast::Get(_beastId);
        setVisible("beast_panel", beast != nullptr);
        if (!beast)
            return;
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
            const bool built = level() >= unlock.buildingLevel;
            setVisible("level_up_btn", false);
            setEnabled("unlock_btn", built);
            setLocalizedText("beast_cost", built ? "beast_unlock_cost" : "beast_unlock_needs_level",
                             {{"cost", costText(unlock.costs)}, {"level", int(unlock.buildingLevel)}});
            return;
        }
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
        setLocalizedText("beast_cost", last ? "beast_level_max" : "beast_level_up_cost",
                         {{"cost", costText(Beast::GetLevelUpCosts(_beastId, owned->getLevel() + 1))}});
    }

    /// Asks the server for what the costs buy, once the player holds them.
    void pay(const CountMap& costs, std::string_view action) {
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
        if (level() < unlock.buildingLevel)
            return;
        pay(unlock.costs, "unlock_beast");
    }

    void levelUp() {
        const Ref<SyncedBeastUnit> owned = SyncedBeastUnit::GetByBeastId(_beastId);
        if (!owned || owned->getLevel() >= owned->getMaxLevel())
            return;
        pay(Beast::GetLevelUpCosts(_beastId, owned->getLevel() + 1), "level_up_beast");
    }

    std::string _location;
    int _beastId = 0;
    std::vector<std::pair<int, Subtree>> _rows;
};

ViewDeclaration noElements() {
    return {};
}

} // namespace

void Register() {
    MVCView::Register(kView, noElements);
    Documents::Register<Page>(MVCView::GetViewFilename(kView) + ".rml");
}

} // namespace veldrane::BeastPage
