#pragma once

#include "base/Ref.h"

#include <map>
#include <string_view>

namespace veldrane {

class DungeonScene;
class DungeonAbility;

namespace rml {
class Element;
} // namespace rml

/// The hero's ability buttons in the combat HUD: when each is shown, usable, locked or cooling down, and what a tap on
/// it does in each combat mode.
class DungeonAbilityBar {
public:
    explicit DungeonAbilityBar(DungeonScene& scene) : _scene(scene) {}

    Ref<rml::Element> getAbilityButtonElement(int slot) const;
    Ref<rml::Element> getAbilityIconElement(int slot) const;
    Ref<rml::Element> getAbilityGlowElement(int slot) const;
    Ref<rml::Element> getAbilityOverlayElement(int slot) const;
    Ref<rml::Element> getAbilityManaElement(int slot) const;
    Ref<rml::Element> getAbilityManaIcon(int slot) const;
    Ref<rml::Element> getAbilityPulseContainer(int slot) const;
    Ref<rml::Element> getAbilityLockElement(int slot) const;
    Ref<rml::Element> getCooldownTextElement(int slot) const;
    Ref<rml::Element> getCombatModeLabel() const;
    void updateAbilityBar();
    void setAbility(int slot, const Ref<DungeonAbility>& ability);
    bool isHeroCaptureAbility(int slot) const;
    bool canShowAbility(int slot) const;
    bool isAbilityLocked(int slot) const;
    bool hasAbilityMana(int slot) const;
    bool hasAbilityCooldown(int slot) const;
    static bool CheckAbilityConsumableRequirement(std::string_view itemUid, double amount);
    bool canUseAbility(int slot) const;
    bool isAbilityOn(int slot) const;
    bool isAbilityEnabled(int slot) const;
    void updateAbilityState(int slot);
    void updateAbilityStates();
    bool hasEnabledAbilityIcon(int slot) const;
    static bool PlayPingAnimation(const Ref<rml::Element>& container);
    void onAbilityClicked(int slot);
    void queueAbility(int slot);
    void toggleAbility(int slot);
    void useTurnAbility(int slot);
    void showAbilityButtons();
    void hideAbilityButtons();
    void refreshAbilityCooldown(int slot);
    void refreshAbilityCooldowns();
    void resetAbilityCooldown(int slot);
    void refreshAbilityCooldownDisplay();

private:
    DungeonScene& _scene;
    std::map<int, bool> abilityButtonActive;
};

} // namespace veldrane
