#include "game/boot/Features.h"

#include "framework/data/StaticRegistry.h"
#include "framework/diagnostics/Diagnostics.h"
#include "framework/render/Register.h"
#include "framework/scene/Register.h"
#include "framework/ui/widgets/Register.h"
#include "game/alliance/Register.h"
#include "game/app/GameOptions.h"
#include "game/app/Register.h"
#include "game/boot/BootAccountSwitchHooks.h"
#include "game/boot/BootFlowHooks.h"
#include "game/boot/BootGameFlowSteps.h"
#include "game/boot/UlvConfig.h"
#include "game/boot/UlvStaticData.h"
#include "game/boot/UlvSyncedData.h"
#include "game/buildings/Register.h"
#include "game/buildings/pages/Register.h"
#include "game/city/Register.h"
#include "game/cityscene/Register.h"
#include "game/cityscene/buildings/Register.h"
#include "game/crafting/Register.h"
#include "game/items/catalogue/Register.h"
#if !VELDRANE_STORE_BUILD
#include "game/devtools/Register.h"
#endif
#include "game/events/Register.h"
#include "game/hud/Register.h"
#include "game/items/Register.h"
#include "game/military/Register.h"
#include "game/modes/Register.h"
#include "game/progression/Register.h"
#include "game/quests/Register.h"
#include "game/research/Register.h"
#include "game/rules/Register.h"
#include "game/skills/Register.h"
#include "game/social/chat/Register.h"
#include "game/social/mail/Register.h"
#include "game/store/Register.h"
#include "game/store/chests/Register.h"
#include "game/tutorial/Register.h"
#include "game/world/Register.h"

namespace veldrane::Features {

namespace {

/// The options, the sheet and record classes, the application's services, the scenes and the widgets come first,
/// since the features register into them. The features after them register only into the kernel's tables and their
/// own, so their order is no order of dependency: features call each other freely. A new one goes near its kin.
// clang-format off
constexpr void (*kRegistrations[])() = {
    GameOptions::Declare,
    UlvStaticData::RegisterSimple,
    UlvSyncedData::Register,
    AppServices::Register,
    Scenes::Register,
    Widgets::Register,
    Diagnostics::Register,
    RulesFeature::Register,
    MilitaryFeature::Register,
    ProgressionFeature::Register,
    ResearchFeature::Register,
    WorldFeature::Register,
    SkillsFeature::Register,
    CraftingFeature::Register,
    Rendering::Register,
    CityFeature::Register,
    Buildings::Register,
    BuildingPages::Register,
    BuildingRendering::Register,
    ItemsFeature::Register,
    AllianceFeature::Register,
    MailFeature::Register,
    ChatFeature::Register,
    Catalogue::Register,
    StoreFeature::Register,
    ChestsFeature::Register,
    EventsFeature::Register,
    QuestsFeature::Register,
    ModesFeature::Register,
    Hud::Register,
    CitySceneFeature::Register,
    TutorialFeature::Register,
};
// clang-format on

} // namespace

void Register() {
    for (const auto registration : kRegistrations)
        registration();
    BootGameFlowSteps::Install();
    BootAccountSwitchHooks::Install();
    BootFlowHooks::Install();
#if !VELDRANE_STORE_BUILD
    DevTools::Register();
#endif
}

void LoadSheets() {
    StaticRegistry::GetInstance().loadSheets();
    UlvConfig::ConfigureAbbreviation();
}

} // namespace veldrane::Features
