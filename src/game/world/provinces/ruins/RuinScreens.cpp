#include "game/world/provinces/ruins/RuinScreens.h"

#include "base/Log.h"
#include "base/Strings.h"
#include "framework/core/format/NumberFormatter.h"
#include "framework/engine/Localizator.h"
#include "framework/net/NetController.h"
#include "framework/net/NetSession.h"
#include "framework/ui/documents/DocumentController.h"
#include "framework/ui/documents/Documents.h"
#include "framework/ui/views/MVCView.h"
#include "framework/ui/views/View.h"
#include "framework/ui/widgets/Toasts.h"
#include "game/alliance/AllianceController.h"
#include "game/items/catalogue/FavorItem.h"
#include "game/items/currency/Currency.h"
#include "game/military/heroes/HeroesSourceContext.h"
#include "game/world/WorldMapTile.h"
#include "game/world/WorldUtils.h"
#include "game/world/commands/PveDocCommands.h"
#include "game/world/commands/WorldPopupCommands.h"
#include "game/world/provinces/ruins/RuinPopupManager.h"
#include "game/world/tiles/delegates/RuinControlPointDelegate.h"
#include "game/world/tiles/delegates/WorldTileDelegate.h"
#include "platform/rml/Element.h"

#include <algorithm>
#include <string>

namespace veldrane::RuinScreens {

namespace {

using Actions = RuinPopupManager::BOTTOM_BUTTON_ACTIONS;
using State = RuinPopupManager::RUIN_STATE;

std::string buttonId(int action) {
    return "ruin_btn_" + std::to_string(action);
}

/// The ruin's popup: its name, level, holder and timers, and the buttons of what the player may do with it as it stands
/// now. Made for one tap; the world's later news of the tile reach the next popup.
class RuinPopup final : public DocumentController {
    void onLoad() override {
        const Fields tile(param("tile"_k));
        const RuinControlPointData* definition = RuinControlPointData::Get(tile.integer("ruin_data_id"_k));
        if (!definition) {
            log::warning("Cannot find ruin with ID %s", tile.integer("ruin_data_id"_k));
            close();
            return;
        }
        _ruin = make<RuinPopupManager>(tile, *definition);
        showFacts();
        showTimer();
        showButtons();
        showUpgrade();
        closeOnClick("close_btn");
        onClick(buttonId(Actions::UPGRADE), [this](rml::Event&) { act(Actions::UPGRADE); });
        onClick(buttonId(Actions::ATTACK), [this](rml::Event&) { act(Actions::ATTACK); });
        onClick(buttonId(Actions::SCOUT), [this](rml::Event&) { act(Actions::SCOUT); });
        onClick(buttonId(Actions::RALLY), [this](rml::Event&) { act(Actions::RALLY); });
        onClick(buttonId(Actions::REINFORCE), [this](rml::Event&) { act(Actions::REINFORCE); });
        onClick(buttonId(Actions::VIEW_REINFORCE), [this](rml::Event&) { act(Actions::VIEW_REINFORCE); });
        onClick(buttonId(Actions::ABANDON), [this](rml::Event&) { act(Actions::ABANDON); });
        onClick(buttonId(Actions::TRANSFER), [this](rml::Event&) { act(Actions::TRANSFER); });
        onClick(buttonId(Actions::SHOW_INFO), [this](rml::Event&) { act(Actions::SHOW_INFO); });
        onClick(buttonId(Actions::VIEW_PROFILE), [this](rml::Event&) { act(Actions::VIEW_PROFILE); });
        // What the ruin is opens over the popup; a new name is the holder's to give.
        onClick("ruin_btn_about", [this](rml::Event&) { _ruin->loadRuinDescriptionPopup(); });
        // The effects that the ruin lays on its tile, when its level has any.
        TileEffectsHelper::CheckForTileEffects(find("ruin_btn_effects"), _ruin->worldTile());
        onClick("ruin_btn_effects",
                [this](rml::Event&) { TileEffectsHelper::OpenTileEffectsPopup(_ruin->worldTile()); });
        onClick("ruin_btn_rename", [this](rml::Event&) {
            const Ref<RuinPopupManager> ruin = _ruin;
            close();
            ruin->loadRenamePopupInfo();
        });
        // The holder's own army may be called home from the ruin it holds, and any ruin may be kept as a bookmark.
        onClick("ruin_btn_recall", [this](rml::Event&) {
            if (!holdsWithOwnArmy())
                return;
            const Fields tile = _ruin->getTile();
            close();
            RuinPopupManager::RequestRecall(tile);
        });
        onClick("ruin_btn_bookmark", [this](rml::Event&) {
            const Fields tile = _ruin->getTile();
            const std::string name = shownName();
            close();
            RuinPopupManager::LoadBookmarkPopup(tile, name);
        });
        requestCounts();
        every(1, [this] { showTimer(); });
    }

    void showFacts() const {
        const RuinPopupManager& ruin = *_ruin;
        setText("ruin_title", shownName());
        setImage("ruin_image", WorldTileDelegate::ServerArtName(ruin.getRuinBannerImageName()));
        setText("ruin_level", localize("ruin_level_of", {{"level", ruin.getRuinLevelDescription()}}));
        setText("ruin_tier", ruin.getRuinTierName());
        setText("ruin_coordinates", WorldUtils::getCoordinateStringByTile(ruin.getTile()));
        setText("ruin_description", ruin.getRuinDescription());
        const std::string_view state = ruin.getCurrentUIConfigState();
        std::string owner = state == State::NO_OCCUPANTS ? localize("ruin_no_occupants")
                                                         : localize("ruin_held_by", {{"name", ruin.getDisplayName()}});
        if (state != State::NO_OCCUPANTS && ruin.hasOwnerAllianceInformation())
            owner += "\n" + localize("ruin_holder_alliance", {{"name", ruin.getTile().text("alliance_name"_k)}});
        setText("ruin_owner", owner);
        setVisible("ruin_patron", ruin.hasPatron());
        if (ruin.hasPatron())
            setText("ruin_patron", ruin.getPatronNameDescription());
    }

    /// A name that the holder gave the ruin is the holder's own text, shown in place of the ruin's.
    std::string shownName() const {
        return _ruin->getTile().nonEmptyText("custom_name"_k).value_or(_ruin->getRuinName());
    }

    /// The player holds the ruin with a march of its own, which stays there until it is called home.
    bool holdsWithOwnArmy() const {
        return _ruin->getCurrentUIConfigState() == State::SELF_OWNED && _ruin->getTile().integer("army_id"_k) > 0;
    }

    /// The contention or protection that runs, counting down.
    void showTimer() const {
        const RuinPopupManager& ruin = *_ruin;
        std::string text;
        if (ruin.getCurrentState() == RuinControlPointState::CONTENTION && ruin.getContestedDuration() > 0 &&
            ruin.getContestedTimeLeft() > 0)
            text =
                localize("ruin_contention_ends", {{"time", NumberFormatter::formatTimer(ruin.getContestedTimeLeft())}});
        else if (ruin.getCurrentState() == RuinControlPointState::PROTECTION && ruin.getProtectionTimeLeft() > 0)
            text = localize("ruin_protection_ends",
                            {{"time", NumberFormatter::formatTimer(ruin.getProtectionTimeLeft())}});
        setVisible("ruin_timer", !text.empty());
        setText("ruin_timer", text);
    }

    /// Which actions the ruin's state offers, and which of them the rules allow now.
    struct Button {
        int action;
        bool shown;
        bool enabled;
    };
    std::vector<Button> buttons() const {
        const RuinPopupManager& ruin = *_ruin;
        const std::string_view state = ruin.getCurrentUIConfigState();
        const bool mine = state == State::SELF_OWNED;
        const bool ally = state == State::ALLY_OWNED;
        const bool foe = state == State::ENEMY || state == State::NO_OCCUPANTS;
        return {
            {Actions::UPGRADE, mine && !ruin.isRuinMaxedLevel(), true},
            // A ruin that takes only rallies is not fought by one player's march.
            {Actions::ATTACK, foe && ruin.isAbleToSolo(), ruin.getAttackBtnEnabledState()},
            {Actions::SCOUT, foe, ruin.getScoutBtnEnabledState()},
            {Actions::RALLY, foe && ruin.isAbleToRally(), ruin.getWarBtnEnabledState()},
            {Actions::REINFORCE, (mine && ruin.canReinforce()) || (ally && ruin.canAllyReinforce()),
             ruin.getReinforceBtnEnabledState()},
            {Actions::VIEW_REINFORCE, mine || ally, true},
            {Actions::ABANDON, mine, true},
            // A holder in an alliance may hand the ruin to another member.
            {Actions::TRANSFER, mine && AllianceController::GetInstance().hasAlliance(), true},
            {Actions::SHOW_INFO, true, true},
            // Another player's ruin leads to its holder's profile.
            {Actions::VIEW_PROFILE, (state == State::ENEMY || ally) && ruin.getTile().integer("user_id"_k) > 0, true},
        };
    }

    void showButtons() const {
        for (const Button& button : buttons()) {
            const Ref<rml::Element> element = find(buttonId(button.action));
            if (!element)
                continue;
            RuinPopupManager::SetElementVisibility(*element, button.shown);
            RuinPopupManager::SetElementEnabled(*element, button.enabled);
        }
        if (const Ref<rml::Element> rename = find("ruin_btn_rename"))
            RuinPopupManager::SetElementVisibility(*rename, _ruin->getCurrentUIConfigState() == State::SELF_OWNED);
        if (const Ref<rml::Element> recall = find("ruin_btn_recall"))
            RuinPopupManager::SetElementVisibility(*recall, holdsWithOwnArmy());
    }

    /// What the holder's next level brings beside what this one gives, table by table, and what it costs.
    void showUpgrade() const {
        const RuinPopupManager& ruin = *_ruin;
        const bool offered = ruin.getCurrentUIConfigState() == State::SELF_OWNED && !ruin.isRuinMaxedLevel();
        setVisible("ruin_upgrade", offered);
        if (!offered)
            return;
        const int level = ruin.getCurrentRuinLevel();
        Markup rows;
        const auto table = [&](std::string_view name, const RuinPopupManager::BenefitMap& now,
                               const RuinPopupManager::BenefitMap& next) {
            if (now.empty() && next.empty())
                return;
            for (const Markup& row : RuinPopupManager::GetBenefitInformationForUpgradeRML(now, next, level, name))
                rows += row;
        };
        table("owner", ruin.getOwnerBenefitForLevel(level), ruin.getOwnerBenefitForLevel(level + 1));
        table("alliance", ruin.getAllianceBenefitForLevel(level), ruin.getAllianceBenefitForLevel(level + 1));
        table("patron", ruin.getPatronBenefitForLevel(level), ruin.getPatronBenefitForLevel(level + 1));
        setMarkup("ruin_upgrade_table", rows);
        Markup costs;
        for (const auto& [uid, amount] : ruin.getRuinCostsForUpgrade(HeroesSourceContext::CreateLegacyContext())) {
            const FavorItem* item = FavorItem::GetByUID(uid);
            const IDisplayable* currency = item ? nullptr : Currency::GetByUID(uid);
            const std::string name = item ? item->localizedName() : currency ? localize(currency->getName()) : uid;
            costs += markup("<div class='hbox ruin_cost'><img class='icon tiny' src='{}'/><val>{}</val></div>",
                            RuinPopupManager::GetCostImage(uid),
                            localize("ruin_upgrade_cost",
                                     {{"name", name},
                                      {"amount", NumberFormatter::localize(amount)},
                                      {"held", NumberFormatter::localize(RuinPopupManager::GetCostBalance(uid))}}));
        }
        setMarkup("ruin_upgrade_costs", costs);
    }

    /// How many more troops may reinforce the ruin, which the reinforce button waits for.
    void requestCounts() {
        const int type = _ruin->getTile().integer("ruin_type"_k);
        const auto refresh = [this](const Value&) { showButtons(); };
        if (type == RuinTypes::SHRINE.VALUE)
            netRequest(_ruin->getRuinShrineDisplayData(refresh));
        else if (type == RuinTypes::VASSAL.VALUE)
            netRequest(_ruin->getRuinVassalDisplayData(true, false, false, refresh));
        else
            netRequest(_ruin->buildRemainingReinforcementCountRequest([this] { showButtons(); }));
    }

    void act(int action) {
        for (const Button& button : buttons())
            if (button.action == action && !(button.shown && button.enabled))
                return;
        // The popup closes first; what the action opens stands on its own.
        const Ref<RuinPopupManager> ruin = _ruin;
        const Fields& tile = ruin->getTile();
        if (action != Actions::SHOW_INFO)
            close();
        switch (action) {
        case Actions::UPGRADE: ruin->upgrade(HeroesSourceContext::CreateLegacyContext()); break;
        case Actions::ATTACK: RuinPopupManager::RequestAttack(tile); break;
        case Actions::SCOUT: RuinPopupManager::RequestScout(tile); break;
        case Actions::RALLY: RuinPopupManager::RequestWar(tile); break;
        case Actions::REINFORCE: ruin->reinforceControlPoint(); break;
        case Actions::VIEW_REINFORCE:
            RuinPopupManager::LoadViewReinforcementPopup(tile, ruin->canAllyReinforce());
            break;
        case Actions::ABANDON: RuinPopupManager::RequestAbandon(tile); break;
        case Actions::TRANSFER: ruin->loadTransferOwnershipPopup(); break;
        case Actions::SHOW_INFO: ruin->loadRuinPopupInfo(); break;
        case Actions::VIEW_PROFILE:
            if (const Ref<WorldMapTile>& shown = ruin->worldTile())
                WorldPopupCommands::onClickedProfile(*shown);
            break;
        default: break;
        }
    }

    Ref<RuinPopupManager> _ruin;
};

/// Before a ruin that belongs to an event is raised: it leaves the map when its event ends, and the time left runs down
/// here. Should the event end while the player reads, the popup says so in its place.
class RuinDespawnConfirmPopup final : public DocumentController {
    void onLoad() override {
        _ruin = param("ruin_manager"_k).as<RuinPopupManager>();
        if (!_ruin) {
            close();
            return;
        }
        showTime(param("event_time"_k).integer());
        every(1, [this] { showTime(_ruin->getEventTimeLeft()); });
        onClick("confirm_btn", [this](rml::Event&) {
            const Ref<RuinPopupManager> ruin = _ruin;
            close();
            ruin->requestUpgrade();
        });
        closeOnClick("close_btn");
        closeOnClick("cancel_btn");
    }

    void showTime(int left) {
        if (left == RuinPopupManager::EVENT_EXPIRED) {
            close();
            RuinPopupManager::LoadEventExpiredPopup();
            return;
        }
        setText("despawn_time",
                localize("ruin_despawn_time", {{"time", NumberFormatter::formatTimer(std::max(0, left))}}));
    }

    Ref<RuinPopupManager> _ruin;
};

/// The holder hands the ruin to another member of its alliance, chosen from the alliance's members as the server lists
/// them. The members' names are their own text. The kingdom says no to a member whose city stands in another province.
class RuinTransferPopup final : public DocumentController {
    void onLoad() override {
        setText("transfer_intro", localize("ruin_transfer_desc", {{"name", param("ruin_name"_k).text()},
                                                                  {"tag", param("alliance_tag"_k).text()}}));
        setVisible("transfer_none", false);
        closeOnClick("close_btn");
        netRequest({.controller = "alliance",
                    .action = "get_members",
                    .callback = guard([this](const Value& reply) { showMembers(reply["members"_k]); }),
                    ._noqueue = true});
    }

    void showMembers(const Value& members) {
        setVisible("transfer_loading", false);
        removeChildren("transfer_members");
        const std::int64_t self = NetSession::GetCurrent().getUserId();
        int shown = 0;
        for (const Value& member : members.items()) {
            const std::int64_t id = member["user_id"_k].integer64();
            if (id == self)
                continue;
            ++shown;
            const Subtree row =
                append("transfer_members", markup("<div class='hbox member_row'><div id='member_name' class='grow'/>"
                                                  "<div id='transfer_{}' class='button compact primary'>{}</div></div>",
                                                  id, localize("ruin_transfer_give")));
            row.setText("member_name", member["name"_k].text());
            row.onClick("transfer_" + std::to_string(id),
                        [this, id, name = member["name"_k].text()](rml::Event&) { give(id, name); });
        }
        setVisible("transfer_none", shown == 0);
    }

    void give(std::int64_t userId, const std::string& name) {
        netRequest({.controller = "ruin",
                    .action = "transfer",
                    .params = {{"tile_key", param("tile_key"_k)}, {"user_id", static_cast<double>(userId)}},
                    .callback = guard([this, name](const Value&) {
                        close();
                        Toasts::pushToast("ruin_transfer_title", DisplayText("ruin_transfer_done", {{"name", name}}));
                    })});
    }
};

/// What each level of a ruin gives its patron, its holder, the holder's alliance and its tile, section by section.
class RuinInfoPopup final : public DocumentController {
    void onLoad() override {
        setText("info_title", param("title"_k));
        setText("info_coordinates", param("coordinates"_k));
        const std::string icon = param("tile_effect_family_icon"_k).text();
        setVisible("tile_effect_icon", !icon.empty());
        if (!icon.empty())
            setImage("tile_effect_icon", icon);
        setText("info_description", localize(param("description"_k).text()));
        removeChildren("info_sections");
        for (const Value section : param("benefit_data"_k).items()) {
            const int current = section["current_level"_k].integer();
            append("info_sections",
                   markup("<div class='section {}'>{}</div>", section["is_active"_k].truthy() ? "" : "inactive",
                          section["title"_k].text()));
            for (const auto& [level, benefits] : section["benefits"_k].fields()) {
                const int number = Value(level).integer();
                append("info_sections", markup("<div class='muted small{}'>{}</div>", number == current ? " gold" : "",
                                               localize("ruin_table_level", {{"level", number}})));
                RuinPopupManager::BenefitMap map;
                for (const auto& [uid, value] : benefits.fields())
                    map[std::string(uid)] = value.number();
                for (const Markup& row : RuinPopupManager::GetBenefitTableRML(map))
                    append("info_sections", row);
            }
        }
        closeOnClick("close_btn");
    }
};

/// What the ruin's level is, told in a popup of its own.
class RuinAboutPopup final : public DocumentController {
    void onLoad() override {
        setText("about_description", localize(param("description"_k).text()));
        closeOnClick("close_btn");
        closeOnClick("ok_btn");
    }
};

/// The holder gives its ruin a name of its own, or, with an empty one, gives it back the ruin's.
class RuinRenamePopup final : public DocumentController {
    void onLoad() override {
        const Fields tile(param("tile"_k));
        setValue("ruin_name", Value(tile.text("custom_name"_k)));
        onClick("save", [this, tile] {
            netRequest({.controller = "ruin",
                        .action = "rename",
                        .params = {{"tile_key", RuinPopupManager::tileKey(tile)},
                                   {"name", std::string(strings::trim(getValue("ruin_name")))}},
                        .callback = [this](const Value&) { close(); }});
        });
        closeOnClick("close_btn");
    }
};

/// "wonders_reinforcements": the armies that hold and guard a ruin, as the server lists them for its holder and the
/// holder's allies, and the room left for more. Their owners' names are the players' own text.
class RuinReinforcements final : public View {
public:
    static ViewDeclaration Elements() {
        return {{"reinforcements", MVC::TABLE({{"name", MVC::TEXT}, {"role", MVC::TEXT}, {"troops", MVC::TEXT}})},
                {"room", MVC::TEXT, MVC::VISIBLE},
                {"none", MVC::VISIBLE},
                {"loading", MVC::VISIBLE},
                {"close_btn"}};
    }

private:
    void onLoad(const Value& params) override {
        child("close_btn").onClick([this] { close(); });
        child("none").setVisible(false);
        child("room").setVisible(false);
        NetController::GetInstance().netRequest(
            {.controller = "ruin",
             .action = "get_reinforcements",
             .params = {{"province_id", params["province_id"_k]}, {"control_point_id", params["control_point_id"_k]}},
             .callback = guard([this](const Value& reply) { show(reply); }),
             ._owner = RequestOwner(&model())});
    }

    void show(const Value& reply) {
        child("loading").setVisible(false);
        const Value rows = reply["reinforcements"_k];
        for (const Value row : rows.items()) {
            const Ref<ViewModel> cell = child("reinforcements").insert();
            cell->child("name").setText(Value(row["name"_k].text()));
            cell->child("role").setText(
                Value(row["holder"_k].truthy() ? "ruin_reinforcements_holder" : "ruin_reinforcements_guard"));
            cell->child("troops").setText("ruin_reinforcements_troops",
                                          {{"count", NumberFormatter::localize(row["total"_k].number())}});
        }
        child("none").setVisible(rows.size() == 0);
        // Room is worth telling only where the player may still send troops.
        const bool mayJoin = params()["canAllyReinforce"_k].truthy() || rows.size() > 0;
        child("room").setVisible(mayJoin);
        child("room").setText("ruin_reinforcements_room",
                              {{"count", NumberFormatter::localize(std::max(0.0, reply["room"_k].number()))}});
    }
};

} // namespace

bool IsRuin(const WorldMapTile& tile) {
    return tile.data.overlay() == WorldMapTileObject::kObjectRuinControlPoint &&
           RuinControlPointData::Get(tile.data.integer("ruin_data_id"_k));
}

void Register() {
    Documents::Register<RuinPopup>(kPopup);
    Documents::Register<RuinInfoPopup>(kInfoPopup);
    Documents::Register<RuinAboutPopup>("ruin_tile_info_popup.rml");
    Documents::Register<RuinRenamePopup>("ruin_popup_rename.rml");
    Documents::Register<RuinDespawnConfirmPopup>("ruin_despawn_confirm_popup.rml");
    Documents::Register<RuinTransferPopup>("ruin_transfer_popup.rml");
    Documents::RegisterPlaceholder("v_troop_reserve_select.rml", "hire_reserves_btn_label");
    MVCView::Register<RuinReinforcements>("wonders_reinforcements");
    // The reserves' page opens as a page of its own view; until the sample has it, the view binds nothing.
    MVCView::Register("troop_reserve_select", [] { return ViewDeclaration(); });
}

} // namespace veldrane::RuinScreens
