#include "game/world/provinces/ruins/RuinScreens.h"

#include "base/Log.h"
#include "framework/core/format/NumberFormatter.h"
#include "framework/engine/Localizator.h"
#include "framework/ui/documents/DocumentController.h"
#include "framework/ui/documents/Documents.h"
#include "framework/ui/views/MVCView.h"
#include "game/military/heroes/HeroesSourceContext.h"
#include "game/world/WorldMapTile.h"
#include "game/world/WorldUtils.h"
#include "game/world/provinces/ruins/RuinPopupManager.h"
#include "game/world/tiles/delegates/RuinControlPointDelegate.h"
#include "game/world/tiles/delegates/WorldTileDelegate.h"
#include "platform/rml/Element.h"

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
        closeOnClick("close_btn");
        onClick(buttonId(Actions::UPGRADE), [this](rml::Event&) { act(Actions::UPGRADE); });
        onClick(buttonId(Actions::ATTACK), [this](rml::Event&) { act(Actions::ATTACK); });
        onClick(buttonId(Actions::SCOUT), [this](rml::Event&) { act(Actions::SCOUT); });
        onClick(buttonId(Actions::RALLY), [this](rml::Event&) { act(Actions::RALLY); });
        onClick(buttonId(Actions::REINFORCE), [this](rml::Event&) { act(Actions::REINFORCE); });
        onClick(buttonId(Actions::VIEW_REINFORCE), [this](rml::Event&) { act(Actions::VIEW_REINFORCE); });
        onClick(buttonId(Actions::ABANDON), [this](rml::Event&) { act(Actions::ABANDON); });
        onClick(buttonId(Actions::SHOW_INFO), [this](rml::Event&) { act(Actions::SHOW_INFO); });
        // What the ruin is opens over the popup; a new name is the holder's to give.
        onClick("ruin_btn_about", [this](rml::Event&) { _ruin->loadRuinDescriptionPopup(); });
        onClick("ruin_btn_rename", [this](rml::Event&) {
            const Ref<RuinPopupManager> ruin = _ruin;
            close();
            ruin->loadRenamePopupInfo();
        });
        requestCounts();
        every(1, [this] { showTimer(); });
    }

    void showFacts() const {
        const RuinPopupManager& ruin = *_ruin;
        setText("ruin_title", ruin.getRuinName());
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
            {Actions::SHOW_INFO, true, true},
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
        case Actions::SHOW_INFO: ruin->loadRuinPopupInfo(); break;
        default: break;
        }
    }

    Ref<RuinPopupManager> _ruin;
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

} // namespace

bool IsRuin(const WorldMapTile& tile) {
    return tile.data.overlay() == WorldMapTileObject::kObjectRuinControlPoint &&
           RuinControlPointData::Get(tile.data.integer("ruin_data_id"_k));
}

void Register() {
    Documents::Register<RuinPopup>(kPopup);
    Documents::Register<RuinInfoPopup>(kInfoPopup);
    Documents::Register<RuinAboutPopup>("ruin_tile_info_popup.rml");
    Documents::RegisterPlaceholder("ruin_popup_rename.rml", "ruin_rename_title");
    Documents::RegisterPlaceholder("ruin_despawn_confirm_popup.rml", "ruin_despawn_title");
    Documents::RegisterPlaceholder("ruin_transfer_popup.rml", "ruin_transfer_title");
    Documents::RegisterPlaceholder("v_wonders_reinforcements.rml", "ruin_reinforcements_header");
    Documents::RegisterPlaceholder("v_troop_reserve_select.rml", "hire_reserves_btn_label");
    // These two open as pages of their own views; until the sample has them, the views bind nothing.
    MVCView::Register("wonders_reinforcements", [] { return ViewDeclaration(); });
    MVCView::Register("troop_reserve_select", [] { return ViewDeclaration(); });
}

} // namespace veldrane::RuinScreens
