#pragma once

#include "base/Ref.h"
#include "game/modes/dungeon/combat/ExplorerCombatant.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace veldrane {

class DungeonScene;

namespace rml {
class Document;
} // namespace rml

/// The icons of what changes the fight: the hero's combat buffs and debuffs, the boost in use, and the monster's
/// modifiers.
class DungeonModifierIcons {
public:
    explicit DungeonModifierIcons(DungeonScene& scene) : _scene(scene) {}

    static void ClearModifierIcons(std::vector<Ref<rml::Document>>& icons);
    void updateHeroModifiers(const ExplorerCombatant::Modifiers& modifiers);
    void updateMonsterModifiers(const ExplorerCombatant::Modifiers& modifiers);
    Ref<rml::Document> getConsumableBoostIcon() const;
    void updateConsumableBoostIcons();
    void openBoostsPopup();
    /// The scene ends: every icon closes.
    void clearAll();
    void pullToFront() const;
    /// The full map covers the play area where the icons stand: they leave while it is open and come back with it.
    void setCovered(bool covered);
    /// A chest was opened: a boost that it gives is new against none.
    void noteChestOpened();

private:
    struct ConsumableBuff {
        std::string item_uid;
        double expire_move = -1;
    };
    Ref<rml::Document> createBuffIcon(const Fields& modifier, std::vector<Ref<rml::Document>>& icons,
                                      std::function<void()> tapAction);
    void createModifierColumn(const std::vector<Fields>& modifiers, double bottom, double left);
    void createConsumableBuffIcon(const std::vector<DungeonBoost>& boosts, double left);
    void createModifierRow(const std::vector<Fields>& modifiers);

    DungeonScene& _scene;
    std::vector<Ref<rml::Document>> heroCombatModifierIcons;
    std::vector<Ref<rml::Document>> heroConsumableModifierIcons;
    std::vector<Ref<rml::Document>> monsterBuffIcons;
    std::optional<ConsumableBuff> currentConsumableBuff;
    bool hasConsumableBoost = false;
};

} // namespace veldrane
