#pragma once

#include "game/modes/dungeon/combat/ExplorerCombat.h"

#include <optional>
#include <string>
#include <vector>

namespace veldrane {

/// Stands in for the dungeon scene in a fight: it records what the fight tells it, and wires the fight's callbacks
/// as the scene does.
class RecordingDungeonScene final : public Object, public ExplorerCombatScene {
public:
    bool opened = true;
    std::vector<std::string> calls;
    /// Whether the run was lost, once a fight was.
    std::optional<bool> defeat;

    bool isOpened() const override { return opened; }
    void clearCombatText() override { calls.push_back("clearCombatText"); }
    void refreshAbilityCooldownDisplay() override {}
    void refreshAbilityCooldown(int) override {}
    void refreshAbilityCooldowns() override {}
    void showTurnUi() override { calls.push_back("showTurnUi"); }
    void onMonsterCaptured() override { calls.push_back("onMonsterCaptured"); }
    void doCombatDefeat(bool dungeonLost) override { defeat = dungeonLost; }
    void onMonsterHealthChange(double, const Value&) override {}
    void updateMonsterModifiers(const ExplorerCombatant::Modifiers&) override {}
    void requestOnDungeonExpiry() override { calls.push_back("requestOnDungeonExpiry"); }
    Ref<rml::Element> getCombatBar() const override { return {}; }
    Ref<rml::Element> getCombatBarCombatantIcon() const override { return {}; }
    Ref<rml::Element> getCombatBarAbilityIconContainer() const override { return {}; }
    Ref<rml::Element> getCombatBarAbilityIcon() const override { return {}; }
    Ref<rml::Element> getCombatBarAbilityName() const override { return {}; }

    /// A fight between the scene's hero and monster, with the scene's callbacks, given to both sides.
    Ref<ExplorerCombat> makeCombat(std::optional<int> resumeRound = {});
};

/// Ends the display of the action on show at once, as the scene's animation would; false when none waits.
bool endActionDisplay(ExplorerCombat& combat, std::uint64_t& lastEnded);

} // namespace veldrane
