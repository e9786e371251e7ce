#pragma once

#include "framework/data/Watcher.h"
#include "framework/ui/documents/binding/RMLComponent.h"

namespace veldrane {

/// `<component src="..." unit_info="..."/>`: a beast's cell of the formation, with its name and, for a beast the
/// player has, its level.
class ComMarchBeast final : public RMLComponent {
public:
    ComMarchBeast() : RMLComponent({{"unit_info", ARG_REQUIRED}}) {}
    /// The unit's name, with the level of the player's beast of that unit.
    static std::string BeastName(int unitId);

private:
    void onUpdate() override;
};

/// A hero's cell, with the items the hero wears in slot order as `hero_info.equip_list`.
class ComMarchHero final : public RMLComponent {
public:
    ComMarchHero() : RMLComponent({{"hero_info", ARG_REQUIRED}}) {}

private:
    void onUpdate() override;
};

/// A monster's cell: its level, the description of that level, whether it guards the city, and its strip key.
class ComMarchMonster final : public RMLComponent {
public:
    ComMarchMonster() : RMLComponent({{"monster_info", ARG_REQUIRED}, {"disable_unselected", ARG_OPTIONAL}}) {}
    /// "city_id.toggle_id".
    static std::string MonsterKey(int cityId, int toggleId);
    /// Blank when the key has no text of its own.
    static std::string LevelDescription(const std::string& key);

private:
    void onUpdate() override;
};

/// A unit's slider, with an editing flag of its own.
class ComMarchSlider final : public RMLComponent {
public:
    ComMarchSlider() : RMLComponent({{"unit_info", ARG_REQUIRED}}) {}

private:
    void onUpdate() override;

    Ref<Watcher> _state = make<Watcher>(Value{{"editing", false}});
};

/// Two settings of the march speed-up flow in this deployment.
struct DeploymentUiVariant {
    static constexpr bool keep_store_open_on_use = false;
    static constexpr bool show_deployments_on_store_close = false;
};

namespace MarchComponents {
void Register();
}

} // namespace veldrane
