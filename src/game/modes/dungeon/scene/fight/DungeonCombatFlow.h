#pragma once

#include "base/Signal.h"
#include "base/Value.h"

#include <string>
#include <string_view>

namespace veldrane {

class DungeonScene;
class ExplorerCombat;

namespace rml {
class Element;
} // namespace rml

/// The fight in a monster's room: the monster taken from the room, the combat object that plays it with the server,
/// starting, cancelling and retreating, the combat mode, and the monster's part of the combat HUD.
class DungeonCombatFlow {
public:
    explicit DungeonCombatFlow(DungeonScene& scene);

    void setMonster(const Value& monster);
    void startCombat();
    void cancelCombat();
    void retreatCombat();
    bool isInCombat() const;
    void switchCombatMode();
    Ref<ExplorerCombat> CreateExplorerCombat();
    void showAttackUi();
    void updateMonsterUi();
    void updateMonsterLabel();
    void updateMonsterIcon();
    void updateMonsterElementIcon();
    void updateHeroElementIcon();
    static std::string GetElementIconName(std::string_view element);
    static void SetElementalIcon(const Ref<rml::Element>& image, std::string_view element);
    void setShowMonsterInfo(bool show);
    void onToggleMonsterInfo();
    Ref<rml::Element> getCombatBar() const;
    Ref<rml::Element> getCombatBarAbilityIcon() const;
    Ref<rml::Element> getCombatBarAbilityName() const;
    Ref<rml::Element> getCombatBarCombatantIcon() const;
    Ref<rml::Element> getCombatBarAbilityIconContainer() const;
    Ref<rml::Element> getMonsterNameElement() const;
    Ref<rml::Element> getMonsterElementIcon() const;
    Ref<rml::Element> getMonsterIcon() const;
    Ref<rml::Element> getHeroElementIcon() const;
    const Ref<ExplorerCombat>& getCombat() const { return combat; }
    /// The fight is over: what is left of it goes.
    void dropCombat();
    int combatModeIndex() const { return _combatModeIndex; }
    const std::string& combatMode() const { return _combatMode; }

private:
    DungeonScene& _scene;
    Ref<ExplorerCombat> combat;
    int _combatModeIndex = 1;
    std::string _combatMode;
    bool showDropDown = false;
    Connection endTutorialCallback;
};

} // namespace veldrane
