#include "game/modes/dungeon/screens/DungeonScreens.h"

#include "framework/engine/Localizator.h"
#include "framework/ui/documents/DocumentController.h"
#include "framework/ui/documents/Documents.h"
#include "framework/ui/documents/RocketAnimate.h"
#include "framework/ui/widgets/Popup.h"
#include "framework/ui/widgets/bars/LayeredProgressBarView.h"
#include "framework/ui/widgets/timers/CountDownTimer.h"
#include "game/items/catalogue/FavorItem.h"
#include "game/military/heroes/HeroPages.h"
#include "game/modes/dungeon/model/DungeonHero.h"
#include "game/modes/dungeon/model/DungeonPartyFloorInfo.h"
#include "game/modes/dungeon/model/ExplorerDungeonType.h"
#include "game/modes/dungeon/scene/DungeonScene.h"
#include "game/modes/dungeon/scene/DungeonSceneVariant.h"
#include "game/modes/dungeon/screens/DungeonPotionIcon.h"
#include "platform/rml/Document.h"

#include <memory>

namespace veldrane::DungeonScreens {
namespace {

constexpr double kFloorStartSeconds = 1.5;
constexpr double kCombatTextSeconds = 0.9;
constexpr double kMiniMapCell = 9;

Ref<DungeonScene> sceneOf(const DocumentController& page) {
    return page.param("scene").as<DungeonScene>();
}

/// The strip at the top: the dungeon's name and the way out.
class DungeonTop final : public DocumentController {
    void onLoad() override {
        publish("setTopTitle", [this](std::string name) { setLocalizedText("dungeon_title", name); });
        onClick("exit_button", [] {
            if (const Ref<DungeonScene> scene = DungeonScene::GetActiveDungeonScene())
                scene->onExitScene();
        });
    }
};

/// The hero's bars, its element and the run's buttons.
class DungeonBottom final : public DocumentController {
    void onLoad() override {
        const Ref<DungeonScene> scene = sceneOf(*this);
        for (std::string_view bar : {"player_health_bar", "player_mana_bar"})
            if (scene)
                scene->registerStateBar(
                    bar, std::make_shared<LayeredProgressBarView>(document().GetElementById(bar),
                                                                  DungeonSceneVariant::LayeredBarInit(bar)));
        onClick("dungeon_cage_button", [] { DungeonScene::ShowPetManagement(); });
        onClick("dungeon_store_button", [] {
            if (const Ref<DungeonScene> active = DungeonScene::GetActiveDungeonScene())
                active->showDungeonPotionPopup();
        });
        onClick("inventory_button", [] { Popup::LoadModal("dungeon_inventory_popup.rml"); });
        // The gear of the hero who walks the dungeon, on the hero's own page.
        onClick("equipment_button", [] {
            const Ref<DungeonHero> walker = DungeonHero::current();
            HeroPages::loadHeroPage(walker && walker->hero_id() > 0 ? std::optional(walker->hero_id()) : std::nullopt);
        });
    }
};

/// The floor in small, the moves left, the floor's number and the time the run has left.
class DungeonMiniMap final : public DocumentController {
    void onLoad() override {
        publish("updateHero", [this](bool) { draw(); });
        publish("updateDungeonTimer", [this] { startTimer(); });
        publish("uninitializeMiniMap", [this] { removeChildren("minimap_grid"); });
        onClick("full_map_button", [] {
            if (const Ref<DungeonScene> scene = DungeonScene::GetActiveDungeonScene())
                scene->showFullMap();
        });
        own(DungeonPartyFloorInfo::_addClassListener([this] { draw(); }));
        draw();
    }

    void startTimer() {
        const Ref<DungeonScene> scene = sceneOf(*this);
        const std::optional<double> left = scene ? scene->getRemainingTime() : std::nullopt;
        if (!left)
            return;
        if (_timer)
            _timer->close();
        // Made as every countdown is, so that it starts ticking; its end finishes the run as expired.
        _timer = make<CountDownTimer>(Ref<rml::Document>(&document()), document().GetElementById("dungeon_timer"),
                                      *left, [] { DungeonScene::requestFinishDungeon(true); });
    }

    /// The explored rooms around the hero, each a tile of its connection image.
    /// Once the run has ended its floor and the hero's place are gone; the last drawing then stays, so that the
    /// summary does not stand over an empty map. A new floor clears it through "uninitializeMiniMap".
    void draw() {
        const Ref<DungeonPartyFloorInfo> floor = DungeonPartyFloorInfo::current();
        const Ref<DungeonScene> scene = sceneOf(*this);
        if (!floor || !scene || !scene->heroPosition())
            return;
        removeChildren("minimap_grid");
        const PointI hero = *scene->heroPosition();
        Markup cells;
        for (int x = hero.x - 4; x <= hero.x + 4; ++x)
            for (int y = hero.y - 3; y <= hero.y + 3; ++y) {
                if (!floor->hasRoom(x, y))
                    continue;
                const double left = 45 + (x - hero.x) * kMiniMapCell - kMiniMapCell / 2;
                const double top = 35 + (y - hero.y) * kMiniMapCell - kMiniMapCell / 2;
                cells += markup("<img class='minimap_cell' src='{}' style='left: {}pt; top: {}pt;'/>",
                                floor->getRoomConnectionImage(x, y), Value(left).text(), Value(top).text());
                // The hero's mark lies over its room, whose open sides still show.
                if (x == hero.x && y == hero.y)
                    cells += markup("<img class='minimap_cell hero_mark' src='ed_minimap_player.png' "
                                    "style='left: {}pt; top: {}pt;'/>",
                                    Value(left).text(), Value(top).text());
            }
        setMarkup("minimap_grid", cells);
    }

    Ref<CountDownTimer> _timer;
};

/// The fight's HUD: the monster's panel, the ability bar and the start controls of a boss's room.
class DungeonMain final : public DocumentController {
    void onLoad() override {
        if (const Ref<DungeonScene> scene = sceneOf(*this))
            scene->registerStateBar(
                "monster_health_bar",
                std::make_shared<LayeredProgressBarView>(document().GetElementById("monster_health_bar"),
                                                         DungeonSceneVariant::LayeredBarInit("monster_health_bar")));
        const auto active = [] { return DungeonScene::GetActiveDungeonScene(); };
        onClick("start_combat_button", [active] {
            if (const Ref<DungeonScene> scene = active()) {
                scene->startCombat();
                scene->updateAttackBar();
            }
        });
        onClick("retreat_button", [active] {
            if (const Ref<DungeonScene> scene = active())
                scene->retreatCombat();
        });
        onClick("monster_info_button", [active] {
            if (const Ref<DungeonScene> scene = active())
                scene->onToggleMonsterInfo();
        });
        onClick("attack_mode_label", [active] {
            if (const Ref<DungeonScene> scene = active())
                scene->switchCombatMode();
        });
        for (int slot = 0; slot <= 6; ++slot)
            onClick("ability_button" + std::to_string(slot), [active, slot] {
                if (const Ref<DungeonScene> scene = active())
                    scene->onAbilityClicked(slot);
            });
        _potions = startPotionIcons(*this, sceneOf(*this));
        // The boss's warning pulses whenever it shows, while a boss's fight waits for its start: the document stays
        // for the whole run, and the boss's room may come long after the first fight.
        if (const Ref<DungeonScene> scene = sceneOf(*this))
            scene->startAttackBarPulse();
    }

    void onUnload() override {
        for (const Ref<DungeonPotionIcon>& icon : _potions)
            icon->stop();
    }

    std::vector<Ref<DungeonPotionIcon>> _potions;
};

/// The two potions beside the corridor.
class DungeonPotionIcons final : public DocumentController {
    void onLoad() override { _potions = startPotionIcons(*this, sceneOf(*this)); }
    void onUnload() override {
        for (const Ref<DungeonPotionIcon>& icon : _potions)
            icon->stop();
    }

    std::vector<Ref<DungeonPotionIcon>> _potions;
};

/// The name of the floor as a run reaches it, for a moment.
class DungeonFloorStart final : public DocumentController {
    void onLoad() override {
        const ExplorerDungeonType* type = ExplorerDungeonType::GetByUID(param("dungeon_uid").text());
        if (type) {
            setLocalizedText("dungeon_name", type->name());
            setText("floor_text", type->getFloorDisplayText(param("floor_id")));
        }
        after(kFloorStartSeconds, [this] { close(); });
    }
};

/// One floating number or word over the hero or the monster.
class DungeonCombatText final : public DocumentController {
    void onLoad() override {
        setText("damage_text", param("damageText"));
        setText("ability_text", param("abilityText"));
        setClass("text_box", param("targetType").text(), true);
        if (!param("textType").text().empty())
            setClass("text_box", param("textType").text(), true);
        RocketAnimate::Animate(document().GetElementById("text_box"), "rise", "opacity:0;", kCombatTextSeconds,
                               "ease-in");
        after(kCombatTextSeconds, [this] { close(); });
    }
};

/// A modifier beside the hero or the monster; the boost's also counts its moves.
class DungeonBuffIcon final : public DocumentController {
    void onLoad() override {
        const Value tap = param("click_callback");
        onClick("icon_body", [tap] {
            if (tap.isFunction())
                tap();
        });
    }
};

} // namespace

std::vector<Ref<DungeonPotionIcon>> startPotionIcons(DocumentController& page, const Ref<DungeonScene>& scene) {
    std::vector<Ref<DungeonPotionIcon>> icons;
    const std::pair<std::string_view, std::string_view> potions[] = {{"health_potion", FavorItem::kDungeonHealthPotion},
                                                                     {"mana_potion", FavorItem::kDungeonManaPotion}};
    for (const auto& [id, uid] : potions) {
        const Ref<rml::Element> element = page.document().GetElementById(id);
        if (!element)
            continue;
        const std::string base = std::string(id) + "_{}.png";
        const Ref<DungeonPotionIcon> icon =
            make<DungeonPotionIcon>(element, Weak<DungeonScene>(scene.get()), uid, base, std::string());
        icon->start();
        if (const Ref<rml::Element> tappable = element->GetElementById("dungeon_potion_icon"))
            page.document().BindEventForChild(tappable, "click", [weak = Weak<DungeonPotionIcon>(icon)](rml::Event&) {
                if (const Ref<DungeonPotionIcon> tapped = weak.lock())
                    tapped->onClicked();
            });
        icons.push_back(icon);
    }
    return icons;
}

void RegisterHud() {
    Documents::Register<DungeonTop>("explorer_dungeon_top.rml");
    Documents::Register<DungeonBottom>("dungeon_level_bottom.rml");
    Documents::Register<DungeonMiniMap>("dungeon_mini_map.rml");
    Documents::Register<DungeonMain>("explorer_dungeon_main.rml");
    Documents::Register<DungeonPotionIcons>("dungeon_bottom_potion_icon.rml");
    Documents::Register<DungeonFloorStart>("dungeon_floor_start.rml");
    Documents::Register<DungeonCombatText>("dungeon_combat_text.rml");
    Documents::Register<DungeonBuffIcon>("dungeon_buffs_icon.rml");
    RegisterInventory();
}

} // namespace veldrane::DungeonScreens
