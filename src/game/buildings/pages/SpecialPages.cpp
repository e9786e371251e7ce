/*
 * Controllers for the buildings whose pages do more than the general one: wall, watchtower,
 * portal, embassy, bestiary, oracle, conversion halls and banner stand, with the list of banners
 * that the stand opens. Each building page runs the general setUp first, then adds its own
 * handlers and content, and listens to the records or notifications that can change it while it is
 * open. Actions go out as requests to the server, and the listeners or callbacks redraw what the
 * answer changed. Pages that hold helpers with timers, tables or queues release them in onUnload.
 * Register ties each controller to its document.
 */
#include "game/buildings/pages/SpecialPages.h"

#include "base/Numbers.h"
#include "framework/core/containers/Collections.h"
#include "framework/core/format/NumberFormatter.h"
#include "framework/data/User.h"
#include "framework/engine/Localizator.h"
#include "framework/scene/navigation/DocumentStack.h"
#include "framework/ui/documents/Documents.h"
#include "framework/ui/views/PageView.h"
#include "framework/ui/widgets/CommonPopups.h"
#include "framework/ui/widgets/Popup.h"
#include "framework/ui/widgets/Toasts.h"
#include "framework/ui/widgets/timers/TimeBar.h"
#include "game/alliance/war/AllianceWar.h"
#include "game/app/GotoManager.h"
#include "game/app/accounts/AccountSwitchHooks.h"
#include "game/app/accounts/CityPortalController.h"
#include "game/buildings/model/BuildingBase.h"
#include "game/buildings/pages/BuildingPage.h"
#include "game/buildings/screens/BuildingRouting.h"
#include "game/buildings/special/BannerStand.h"
#include "game/buildings/special/BuildWallUpgradeVariant.h"
#include "game/buildings/special/CityBanner.h"
#include "game/buildings/special/PageVariants.h"
#include "game/city/City.h"
#include "game/city/defense/UserCityWall.h"
#include "game/city/monsters/CityMonsterToggle.h"
#include "game/crafting/CraftDefinitions.h"
#include "game/items/catalogue/FavorItem.h"
#include "game/items/catalogue/costs/ItemShop.h"
#include "game/items/catalogue/use/ItemUse.h"
#include "game/items/conversion/ConversionStore.h"
#include "game/military/marches/rallies/ReinforcementEvents.h"
#include "game/military/marches/screens/TowerMarchTable.h"
#include "game/military/marches/views/ArmyTroopViews.h"
#include "game/military/troops/SyncedCityUnit.h"
#include "game/military/troops/Unit.h"
#include "game/research/Research.h"
#include "game/rules/bonuses/BonusModel.h"
#include "game/store/EmbeddedContextualBanner.h"
#include "game/world/TileLocation.h"
#include "game/world/Watchtower.h"
#include "game/world/WorldScene.h"
#include "platform/app/ZRNotificationCenter.h"

namespace veldrane::SpecialPages {

namespace {

// Shared by the stand, which opens the list, and by Register, so the two cannot drift apart.
constexpr std::string_view kBannerList = "banner_list.rml";

void tell(std::string_view key) {
    CommonPopups::Ok({.description = key});
}

/// The first study of the academy whose first level brings a trap salvage bonus.
const Research* salvageResearch() {
    // Looks at the benefits of level 1 only, and matches by prefix, so any bonus whose uid begins
    // with `trap_salvage_` counts. The first match in the order of the list wins; null means that
    // no study has one.
    for (const Research* study : Research::GetByType(Research::kRESEARCH_REGULAR)) {
        const CountMap benefits = study->getBenefits(1);
        if (std::ranges::any_of(benefits,
                                [](const auto& benefit) { return benefit.first.starts_with("trap_salvage_"); }))
            return study;
    }
    return nullptr;
}

// Both the visibility of the wall's research button and its action come from this list. It is
// empty when there is no such study or when no destination is known for it.
std::vector<GotoManager::Entry> waysToSalvage() {
    const Research* study = salvageResearch();
    return study ? GotoManager::GetInstance().getDestinations(study->uid()) : std::vector<GotoManager::Entry>();
}

// Adds trap salvage to the wall's page. The variant _salvage keeps the traps, the queue and their
// markup, while this class joins it to the buttons and the server.
class WallPage final : public GeneralBuildingPage {
    void setUp() override {
        GeneralBuildingPage::setUp();
        // The button shows only while the queue holds something, so an empty salvage is not
        // offered.
        publish("setHealBtnsRML", [this] { setVisible("salvage_btn", _salvage.totalCount() > 0); });
        publish("setDefenseProgressRML", [this] {
            setLocalizedText("salvage_capacity", "wall_salvage_capacity",
                             {{"count", comma_format(WallUtils::GetTrapSalvageCapacity())}});
        });
        publish("see_salvaging_info", [] { tell("wall_salvage_info"); });
        publish("onGotoSale", [] { ItemShop::OpenGoldStore(); });
        // Only a study brings the salvage, so the locked salvage leads to the first study that does.
        publish("onGotoResearch", [] {
            // Returns in the first pass: only the first way is taken, and with no way at all a tap
            // does nothing.
            for (const GotoManager::Entry& way : waysToSalvage())
                return way.go();
        });
        onClick("salvage_btn", [this] { salvage(); });
        onClick("wall_defense_btn", [] { PageView::LoadModal("wall_defense_popup", {}); });

        _salvage.initVariant();
        // Of all units, only those whose place is the wall can be salvaged. The list is set before
        // the table and the queue are brought up to date.
        _salvage.salvageable_traps = collections::filter_values(
            Unit::GetAll(), [](const Unit* unit) { return unit->location() == Unit::Location::WALL; });
        _salvage.updateSalvagingTable();
        _salvage.updateTrapQueue();
        _salvage.setWallTopRML("wall_salvage_title");
        setMarkup("wall_bottom_sect", _salvage.setWallBottomRml());
        // Content where no study brings the salvage offers no Go that would lead nowhere.
        if (find("salvage_research_btn"))
            setVisible("salvage_research_btn", !waysToSalvage().empty());
        // When the city's units change, the queue alone is refreshed; the table of traps stays as
        // it was built.
        listenTo<SyncedCityUnit>([this] { _salvage.updateTrapQueue(); });
    }

    void onUnload() override { _salvage.unload(); }

    // Sends the queued counts keyed by unit id as text, leaving out zeros: a queue of 20 for unit
    // 3 and 0 for unit 5 is sent as 3 to 20 alone. The server action is the one that heals traps,
    // with the wall as the place.
    void salvage() {
        Value counts = Value::map();
        for (const auto& [unitId, count] : _salvage.queued_traps) {
            if (count > 0)
                counts.set(std::to_string(unitId), count);
        }
        waitRequest("salvage_btn", {.controller = "city",
                                    .action = "heal_traps",
                                    .params = {{"heal_counts_json", counts},
                                               {"instant_heal_costs_json", Value::map()},
                                               {"heal_location", Unit::LocationId::WALL}},
                                    .callback = [this](const Value&) { onSalvaging(); }});
    }

    // Runs once the server has answered. Every queued trap is set back to 0 before the queue is
    // redrawn, so what was just sent does not stay queued for a second salvage.
    void onSalvaging() {
        for (const int unitId : collections::keys(_salvage.queued_traps))
            _salvage.post_slider_bar_changed_callback(unitId, 0);
        _salvage.updateTrapQueue();
        _salvage.OnTrainTimebarEnabled();
    }

    // Bound to this page from its construction, but it does its first work in setUp.
    BuildWallUpgradeVariant _salvage{*this};
};

/// Lists what the tower tells of an approaching army.
class WatchtowerPage final : public GeneralBuildingPage {
    void setUp() override {
        GeneralBuildingPage::setUp();
        // The variant's line state starts here and is passed through setLineClass for each row
        // added, so each row's class follows from the rows before it. Skipped levels do not touch
        // it.
        int line = BuildWatchtowerDetailVariant::initInfoLines(1);
        std::string last;
        // Stops at the building's present level, so the page lists what the tower tells now and
        // not what later levels would add.
        for (int each = 1; each <= level(); ++each) {
            const std::string key = kind().getLevel(each).text("level_desc"_k);
            // The exchange must run for each level, and it does, since it stands first in the
            // test. Equal neighbours give one line and empty texts give none. An empty text still
            // becomes the last one, so a, empty, a gives two lines.
            if (key == std::exchange(last, key) || key.empty())
                continue;
            const Subtree row = append("tower_lines", markup("<div class='list_frame'>{}</div>", localizeMarkup(key)));
            line = BuildWatchtowerDetailVariant::setLineClass(line, *row.root());
            // Shown from inside the loop, so a tower without a single text never brings up the
            // section.
            show("tower_section");
        }
        // The two callbacks are the table's ways out: one opens the world at a march's tile, the
        // other opens the information page for this building.
        _marches = make<TowerMarchTable>(
            alertKeys(), level(), find("march_table"), std::string(TowerMarchTable::WATCH_TOWER),
            [](const std::string&, int province, int chunk, int tile) { WorldScene::OpenTo({province, chunk, tile}); },
            guard([this] { BuildingUtils::ShowInfo(currentData()); }));
        // A change in any alert rebuilds the whole table: it is cleared first and then given the
        // present keys.
        listenTo<WatchtowerAlert>([this] {
            _marches->clear();
            _marches->setData(alertKeys());
        });
    }

    void onUnload() override {
        // The table is made late in setUp, so it may not exist yet when the page goes.
        if (_marches)
            _marches->destroy();
    }

    // Without a current city there are no alerts to look up, and the table starts empty.
    static std::vector<std::string> alertKeys() {
        const Ref<City> city = City::current();
        return city ? Watchtower::AlertKeysForCity(city->id()) : std::vector<std::string>();
    }

    Ref<TowerMarchTable> _marches;
};

/// The portal: whether it leads to the player's other city, for good or for a trial, and the way through, which first
/// learns which city lies beyond.
class PortalPage final : public GeneralBuildingPage {
    void setUp() override {
        GeneralBuildingPage::setUp();
        // The linked accounts are asked for as soon as the page opens, ahead of any tap on the
        // travel button.
        CityPortalController::GetInstance().get_linked_accounts(&document());
        onClick("portal_travel_btn", [this] { CityPortalController::GetInstance().port_over(&document()); });
        // An unlock or a trial may start or end while the page is open: it shows as soon as the bonus comes.
        followBonuses<CityBonus, EmpireBonus, AllianceBonus, TileBonus, ProvinceBonus, HomeProvinceBonus,
                      EmpireProvinceBonus, EmpireHomeProvinceBonus, User>();
    }

    // Adds one listener for each record type in the list. All of them redraw the whole page, so a
    // new source of the bonus needs only another type at the call.
    template <class... Records> void followBonuses() {
        (listenTo<Records>([this] { refresh(); }), ...);
    }

    void refresh() override {
        GeneralBuildingPage::refresh();
        const Ref<User> user = User::current();
        // Without a current user the page treats the player as being in the first city.
        const bool second = user && user->isPrestigeAccount();
        const AccountSwitchHooks& hooks = AccountSwitchHooks::GetInstance();
        // The first true case wins. The second city always offers the way home; in the first, a
        // lasting unlock hides a trial that runs at the same time, and with neither the line tells
        // what the portal takes.
        setLocalizedText("portal_state", second                        ? "portal_state_home"
                                         : hooks.portalUnlocked()      ? "portal_state_open"
                                         : hooks.prestigeTrialActive() ? "portal_state_trial"
                                                                       : "portal_confirmation_desc");
        setLocalizedText("portal_travel_btn", second ? "portal_travel_home" : "portal_travel");
        // A shut portal's way through stays grey beside the line that says why; a tap still says what it takes.
        setClass("portal_travel_btn", "disabled_btn", !hooks.canPortLinkedCity());
    }
};

/// The troops that allies have sent to hold the city, beside the room that the embassy gives them.
class EmbassyPage final : public GeneralBuildingPage {
    void setUp() override {
        GeneralBuildingPage::setUp();
        // The page follows allies' troops as they arrive, which the reinforcement events hear of.
        ReinforcementEvents::getInstance();
        observe(AllianceWar::kAllianceWarReinforcedNotification, [this](const Notification& note) {
            // The notification names a tile, and only one whose province, chunk and tile all equal
            // the city's own leads to a new request. Reinforcements for other places are ignored,
            // as are all of them while the city has no tile.
            if (const std::optional<TileLocation> home = cityTile();
                home && TileLocation{note.userInfo["province_id"_k].integer(), note.userInfo["chunk_id"_k].integer(),
                                     note.userInfo["tile_id"_k].integer()} == *home)
                fetchStanding();
        });
        onClick("embassy_troops_btn", [this] { showTroops(); });
        fetchStanding();
    }

    // The general redraw comes first, then the last known count is written again without asking
    // the server.
    void refresh() override {
        GeneralBuildingPage::refresh();
        showStanding();
    }

    // Empty both when there is no current city and when the city has no place on the map. Callers
    // take that as a reason to do nothing.
    static std::optional<TileLocation> cityTile() {
        const Ref<City> city = City::current();
        return city ? city->map() : std::nullopt;
    }

    static Value tileParams(const TileLocation& tile) {
        return {{"province_id", tile.province_id}, {"chunk_id", tile.chunk_id}, {"tile_id", tile.tile_id}};
    }

    // Asks the server for the troops on the city's tile. It runs when the page opens and again
    // after each matching reinforcement.
    void fetchStanding() {
        const std::optional<TileLocation> home = cityTile();
        if (!home)
            return;
        netRequest({.controller = "alliance",
                    .action = "get_tile_reinforcement_troops",
                    .params = tileParams(*home),
                    .callback =
                        [this](const Value& answer) {
                            // All kinds of troops are added into one number: 100 of one and 50 of
                            // another stand as 150.
                            double standing = 0;
                            for (const auto& [unit, count] : answer["troops"_k].fields())
                                standing += count.number();
                            _standing = standing;
                            showStanding();
                        },
                    ._noqueue = true});
    }

    // Until the first answer the page claims nothing, since an unset count differs from a known 0.
    // A known 0 says that there are no troops and hides the button.
    void showStanding() {
        if (!_standing)
            return;
        const Ref<City> city = City::current();
        // The room is read at each redraw, so it follows the city's bonuses as they stand then;
        // without a city it is 0.
        const double room = city ? city->getUserMaxDefensiveReinforcements("troop") : 0;
        if (*_standing > 0)
            setLocalizedText("embassy_standing", "embassy_standing",
                             {{"count", comma_format(*_standing)}, {"room", comma_format(room)}});
        else
            setLocalizedText("embassy_standing", "embassy_none");
        setVisible("embassy_troops_btn", *_standing > 0);
    }

    // Gives the popup the same request name and tile that fetchStanding uses, so the list and the
    // count come from the same question to the server.
    void showTroops() const {
        if (const std::optional<TileLocation> home = cityTile())
            Popup::LoadModal(ArmiesViewTroop::kDocument, {{"request", "get_tile_reinforcement_troops"},
                                                          {"tile", tileParams(*home)},
                                                          {"action", localize("embassy_troops_action")}});
    }

    /// Unknown until the server has told.
    std::optional<double> _standing;
};

// Connects the bestiary's document to the monsters' actions: hatching, showing benefits, choosing
// favorites and switching tabs. The drawing itself is left to BuildBestiaryUpgradeVariant.
class BestiaryPage final : public GeneralBuildingPage {
    void setUp() override {
        GeneralBuildingPage::setUp();
        publish("hatchEgg", [](Value monster) {
            // An egg hatches from a crate of its monster that the player holds; without one the page says so.
            const MonsterToggle* kind = monster.as<MonsterToggle>().get();
            // The value from the document may hold no monster, in which case the tap ends at the
            // hint.
            if (kind && MonsterToggle::HasUnlockItems(kind->uid())) {
                // Uses the first crate that the player has at least one of and returns, so one tap
                // asks for one crate. If every count is 0, the loop ends and the hint is shown.
                for (const FavorItem* crate : MonsterToggle::GetFilteredFavorItems(
                         FavorItem::itemsInType(FavorItem::kTypeMarchMonsterRecruit), kind->uid()))
                    if (crate->getCount() > 0)
                        return ItemUse::requestUse(crate->id(), false);
            }
            tell("bestiary_egg_hint");
        });
        publish("showBenefitsClicked", [](int monsterLevel, Value monster) {
            const MonsterToggle& kind = *monster.as<MonsterToggle>();
            BuildBestiaryUpgradeVariant::showBenefitsClicked(kind.getLevelBenefits(monsterLevel), monsterLevel, kind);
        });
        publish("onClickedFavorite", [this](int id) {
            // Where favorites are not allowed the tap is dropped without a message. Otherwise the
            // server toggles the monster, and the same action both sets and clears it.
            if (!CityMonsterToggle::CanFavorite())
                return;
            netWaitRequest({.controller = "city", .action = "toggle_favorite_monster", .params = {{"toggle_id", id}}});
        });
        onClick("monster_tab", [this] { showTab("monster"); });
        onClick("favorite_tab", [this] { showTab("favorite"); });
        showTab("monster");
        // A changed monster redraws only the active ones; the tab that is open stays as it is.
        listenTo<CityMonsterToggle>([this] { BuildBestiaryUpgradeVariant::renderActiveToggles(*this); });
    }

    // Both marks are set from the same name, so selecting one tab always clears the other.
    // `monster` and `favorite` are the names the callers use.
    void showTab(std::string_view tab) {
        setClass("monster_tab", "selected", tab == "monster");
        setClass("favorite_tab", "selected", tab == "favorite");
        BuildBestiaryUpgradeVariant::onTabChange(*this, tab);
    }
};

/// The oracle's conversion store, which takes crafting parts and resources for boosts and other items.
class OraclePage final : public GeneralBuildingPage {
    void setUp() override {
        GeneralBuildingPage::setUp();
        _sale = OracleBuildingHelper::loadBanner(find("sale_banner"));
        // The store is built here and not with the page, because it needs the page as its host.
        // Its hooks supply what differs between halls: how ingredients are fetched and what is
        // said after a conversion.
        _store.emplace(*this, ItemConvertRecipe::STORE_ORACLE_TEMPLE,
                       ConversionStore::Hooks{
                           .fetchIngredients =
                               [this](NetCallback done) { OracleBuildingHelper::requestData(*this, std::move(done)); },
                           .onConverted = showConverted,
                       });
        _store->load();
    }

    // A reward is told in one of three ways: an item with a buff gets the buff's own toast,
    // anything else with texts gets the general one, and a reward without texts gets none.
    static void showConverted(const ItemConvertRecipe& recipe) {
        const StaticData* reward = recipe.getRewardItem().definition;
        // The definition may be missing or may not be a favor item; both leave item null and lead
        // to the general toast.
        const FavorItem* item = reward ? reward->as<FavorItem>() : nullptr;
        if (item && item->getBuff())
            OracleBuildingHelper::showBuffActivationToast(*item);
        else if (const std::optional<ItemConvertRecipe::Texts> texts = recipe.getRewardNameAndDescription())
            Toasts::pushToast("item_convert_success", localize(texts->name));
    }

    // Kept as a member so that the page holds the banner for as long as it lives.
    Ref<EmbeddedContextualBanner> _sale;
    std::optional<ConversionStore> _store;
};

/// A hall whose page is a conversion store. It asks after the player's crafting parts as the oracle does, since a
/// recipe may take them too, and tells of each reward that a conversion brings.
class StorePage : public GeneralBuildingPage {
protected:
    // Both arguments are kept as views of text and not copied, so they must outlive the page. The
    // two halls below pass constants and literals.
    StorePage(const char* store, std::string_view toastTitle) : _storeName(store), _toastTitle(toastTitle) {}

private:
    void setUp() override {
        GeneralBuildingPage::setUp();
        // Unlike the oracle's, this store asks the server itself and hands over the store's own
        // callback, which receives the answer directly.
        _store.emplace(*this, _storeName,
                       ConversionStore::Hooks{
                           .fetchIngredients =
                               [this](NetCallback done) {
                                   netRequest({.controller = "craft",
                                               .action = "get_all_ingredients",
                                               .callback = std::move(done),
                                               ._noqueue = true,
                                               ._quietreq = true});
                               },
                           .onConverted =
                               [title = _toastTitle](const ItemConvertRecipe& recipe) {
                                   // The handler holds its own copy of the title, so it does not
                                   // reach back into the page. A reward without texts brings no
                                   // toast.
                                   if (const std::optional<ItemConvertRecipe::Texts> texts =
                                           recipe.getRewardNameAndDescription())
                                       Toasts::pushToast(title, localize(texts->name));
                               },
                       });
        _store->load();
    }

    const char* _storeName;
    std::string_view _toastTitle;
    std::optional<ConversionStore> _store;
};

/// The convert lab turns items that the player can spare into others.
class ConvertLabPage final : public StorePage {
public:
    ConvertLabPage() : StorePage(ItemConvertRecipe::STORE_CONVERT_LAB, "convert_lab_success") {}
};

/// The artificers' shop makes portraits and frames for the player's profile.
class ArtificersShopPage final : public StorePage {
public:
    ArtificersShopPage() : StorePage(ItemConvertRecipe::STORE_ARTIFICERS_SHOP, "artificers_shop_success") {}
};

// Shows the banner slots and the saved presets. A changed banner redraws both lists, a changed
// activation only the slots, and a changed preset only the presets.
class BannerStandPage final : public GeneralBuildingPage {
    void setUp() override {
        GeneralBuildingPage::setUp();
        fillSlots();
        fillPresets();
        listenTo<CityBanner>([this] {
            fillSlots();
            fillPresets();
        });
        listenTo<CityBannerActivation>([this] { fillSlots(); });
        listenTo<CityBannerPreset>([this] { fillPresets(); });
    }

    /// Each preset keeps the banners of the slots as they stood when it was saved, and puts them back when used.
    void fillPresets() {
        // The rows are built anew each time, so the old ones must go first or the list would
        // double with every change.
        removeChildren("banner_presets");
        const std::map<int, Ref<CityBannerPreset>> presets = CityBannerPreset::GetPresets();
        setVisible("banner_presets_title", !presets.empty());
        for (const auto& [id, preset] : presets) {
            const Subtree row =
                append("banner_presets", markup("<component src='banner_preset_row' id='banner_preset_{}'/>", id));
            row.setText("name", preset->getDescription());
            const int count = preset->getBannerCount();
            row.setLocalizedText("count", count > 0 ? "banner_preset_count" : "banner_preset_none", {{"count", count}});
            // An empty preset can still be saved over, but there is nothing in it to use, so only
            // that button is disabled.
            row.setEnabled("use", count > 0);
            // The handlers outlive the loop and so keep copies of the row and the id. The button
            // is looked up at the tap, so the request is tied to the one that was used.
            row.onClick("save", [row, id] { sendPreset(row.find("save"), "save_preset", id, "banner_preset_save"); });
            row.onClick("use", [row, id] { sendPreset(row.find("use"), "apply_preset", id, "banner_preset_apply"); });
        }
    }

    static void sendPreset(const Ref<rml::Element>& button, std::string_view action, int id,
                           std::string_view question) {
        // Nothing is sent until the player confirms. The action is copied into a string because
        // the question is answered after this method has returned, when the view might no longer
        // point at live text.
        CityBannerPreset::Confirmation(question, [button, action = std::string(action), id] {
            WaitRequest(button, {.controller = "citybanner", .action = action, .params = {{"preset_id", id}}});
        });
    }

    // Redraws every slot from the present state. It runs at the start, on changes of banners or
    // activations, and when a boost or a cooldown ends.
    void fillSlots() {
        // The list is emptied before the bars are closed, so each bar is closed once, and the
        // slots filled below start a new list.
        for (const Ref<TimeBar>& bar : std::exchange(_boosts, {}))
            bar->close();
        removeChildren("banner_slots");
        for (const int slot : CityBanner::GetVisibleSlots())
            fillSlot(append("banner_slots", markup("<component src='banner_slot' id='banner_slot_{}'/>", slot)), slot);
    }

    void fillSlot(const Subtree& row, int slot) {
        // Null means an empty slot. Whether the slot is open is asked separately, so the two
        // together give the picture, the name and what a tap does.
        const CraftBanner* banner = CityBanner::GetInSlot(slot);
        const bool isOpen = CityBanner::IsSlotUnlocked(slot);
        // A banner comes first, then the frame of an open but empty slot, then the lock. The name
        // below follows the same order, so picture and text agree.
        row.setImage("picture", banner   ? banner->getImage()
                                : isOpen ? BannerStandVariant::EmptySlotFrame
                                         : "lock_icon.png");
        row.setClass("picture", "banner_background", banner && BannerStandVariant::ShouldSetBannerBackground);
        row.setLocalizedText("name", banner ? banner->getName() : isOpen ? "banner_slot_empty" : "build_list_locked");
        // An open slot leads to the list of banners that fit it. For a locked one the variant may
        // show a popup of its own; the plain message follows only if it did not.
        row.onClick("choose", [slot, isOpen] {
            if (isOpen)
                pushDocument(kBannerList, {{"slot_id", slot}});
            else if (!BannerStandVariant::ShowOverriddenUnlockSlotPopup(slot))
                tell("banner_slot_locked");
        });

        // Both branches below read the banner's type, so they count on an empty slot having
        // neither of those statuses.
        const CityBannerActivation::Status status = CityBannerActivation::GetStatus(banner);
        // Three looks come from one status: INACTIVE hides the button, CAN_ACTIVE lets it be
        // tapped, and the others show it disabled.
        row.setVisible("activate", status != CityBannerActivation::INACTIVE);
        row.setEnabled("activate", status == CityBannerActivation::CAN_ACTIVE);
        row.onClick("activate", [row, slot] {
            WaitRequest(row.find("activate"),
                        {.controller = "citybanner", .action = "activate_banner", .params = {{"slot_id", slot}}});
        });
        if (status == CityBannerActivation::ACTIVE)
            showBoost(row, *CityBannerActivation::GetActivationByType(banner->type()));
        else if (status == CityBannerActivation::COOLDOWN)
            _cooldowns[slot] =
                after(CityBannerActivation::GetCooldownRemainingTime(banner->type()), [this] { fillSlots(); });
    }

    void showBoost(const Subtree& row, const CityBannerActivation& boost) {
        BannerStandVariant::UpdateToActive(*row.find("activate"), row);
        row.setMarkup("boost", markup(BannerStandVariant::TIME_BAR));
        row.show("active_timer");
        row.setText("timebar_text", BannerStandVariant::TimeTextFormat());
        // The bar drains from the activation time to the end time. When it runs out, all slots are
        // drawn again, which replaces the bar by whatever status comes next.
        _boosts.push_back(make<TimeBar>(row.find("active_timer"), boost.activate_time(), boost.deactivate_time(),
                                        TimeBarOptions{.onEnds = [this] { fillSlots(); }, .drains = true}));
    }

    // The bars of the slots as last drawn; fillSlots closes them before it draws new ones.
    std::vector<Ref<TimeBar>> _boosts;
    // One timer for each slot number, so drawing a slot again replaces its timer and does not add
    // a second.
    std::map<int, ScopedTimer> _cooldowns;
};

/// The banners that fit the slot `slot_id`.
class BannerListPage final : public DocumentController {
    void onLoad() override {
        publish("getTopTitle", [] { return "banner_list_title"; });
        // An opener that names no slot gets the default one.
        const int slot = param("slot_id"_k).integer(CityBanner::DEFAULT_SLOT_ID);
        int index = 0;
        for (const CraftBanner* banner : CraftBanner::GetAllBannersBySlot(slot)) {
            // Compares the banner itself with the one in the slot. The button's text and its
            // action both use this one result, so they cannot disagree.
            const bool isInSlot = banner == CityBanner::GetInSlot(slot);
            const Subtree row = append("banners", markup("<component src='banner_row' id='{}'/>", banner->uid()));
            row.setImage("picture", banner->getImage());
            row.setLocalizedText("name", banner->getName());
            row.setLocalizedText("equip", isInSlot ? "banner_unequip" : "banner_equip");
            // Copies the row, banner, slot and state, since the loop has moved on by the time of a
            // tap; the banner is held as a pointer to its definition.
            row.onClick("equip", [=, this] {
                BannerStandHelper::EquipBanner(row.find("equip"), *banner, slot, &document(), isInSlot);
            });
            // Rows are numbered from 1. The same counter, still 0 after the loop, means that no
            // banner fits and brings up the notice.
            _timers.formatItem(row, *banner, ++index);
        }
        setVisible("no_banners", index == 0);
    }

    // The variant was given every row to format, so it is told to clean up when the page goes.
    void onUnload() override { _timers.cleanup(); }

    BannerListVariant _timers;
};

} // namespace

// Documents without an entry here are not served by these classes. The banner list is registered
// too, since the stand opens it by its document name.
void Register() {
    Documents::Register<WallPage>("build_wall_upgrade.rml");
    Documents::Register<WatchtowerPage>("build_watchtower_upgrade.rml");
    Documents::Register<EmbassyPage>("build_embassy_upgrade.rml");
    Documents::Register<PortalPage>("build_portal_intro.rml");
    Documents::Register<BestiaryPage>("build_bestiary_upgrade.rml");
    // The bestiary's level document has no controller of its own and leads to the page registered
    // just above.
    Documents::RegisterStandIn("build_bestiary_level_upgrade.rml", "build_bestiary_upgrade.rml");
    Documents::Register<OraclePage>("v_build_oracletemple_upgrade.rml");
    Documents::Register<ConvertLabPage>("build_convert_lab_upgrade.rml");
    Documents::Register<ArtificersShopPage>("v_build_vanity_upgrade.rml");
    Documents::Register<BannerStandPage>("build_banner_stand_upgrade.rml");
    Documents::Register<BannerListPage>(kBannerList);
}

} // namespace veldrane::SpecialPages
