/*
 * Supplies the figures, sounds and markup by which the prize cave scene and its attack panel are
 * drawn. The layout-dependent fields are worked out from the device and the UI size, and Get hands
 * out that result. The element getters search the scene's bottom section, whose health bar is
 * built from the markup here, so the ids in the markup and in the getters have to agree.
 */
#include "game/modes/caves/scene/PrizeCaveSceneVariant.h"

#include "framework/data/GameFeatureProvince.h"
#include "framework/engine/DeviceConfig.h"
#include "framework/engine/Localizator.h"
#include "framework/engine/ZRGraphics.h"
#include "framework/scene/SceneManager.h"
#include "game/modes/caves/model/PrizeCave.h"
#include "game/modes/caves/scene/PrizeCaveSceneBase.h"
#include "platform/rml/Document.h"

namespace veldrane {
namespace {

SoundEntry sound(std::string_view file) {
    return SoundDefinition{.file = std::string(file), .group = AUDIOGROUP::SFX, .volume = 1.0};
}

PrizeCaveSceneVariant measure() {
    // Fields not assigned below keep the header's defaults, caveMonsterDeath among them.
    PrizeCaveSceneVariant variant;
    const SizeF ui = SceneManager::GetInstance().getUIContext()->GetDimensions();
    const bool tablet = DeviceConfig::isTablet();
    const double uiScale = DeviceConfig::isAndroidDevice() ? ZRGraphics::getUIScale() / ZRGraphics::getTextureScale()
                                                           : ZRGraphics::getUIScale();
    variant.content_scale = tablet ? ZRGraphics::getPTScale() : 1;
    variant.monster_offset = tablet ? 0 : 10;
    variant.monster_location_offset_x = tablet ? 1.0 / 6 : 0.13;
    variant.monster_base_scale = tablet ? 1.0 : 0.4;
    variant.chest_pile_offset = tablet ? 25 : 50;
    // Tablets scale a layout 1024 high: a UI height of 2048 gives 166 for top and 700 for bot.
    // Phones take a fixed 83 for top, and only their bot depends on uiScale.
    variant.top = tablet ? 83.0 / 1024 * ui.h : 83;
    variant.bot = tablet ? 350.0 / 1024 * ui.h : 144 * DeviceConfig::getConfig().content_scale * uiScale;
    variant.scale_monster_with_height = !tablet;
    variant.scale_monster_position_with_width = tablet;
    // A UI of 600 by 1200 gives 0.75 * 600 * 600 / 1200 = 225. The check keeps a height of zero
    // from producing infinity or NaN.
    variant.weapon_hud_offset = {0, ui.h > 0 ? 0.75 * ui.w * ui.w / ui.h : 0, 0};

    variant.caveAttacks = sound("basic_dungeon_attack_1b.ogg");
    variant.caveHrAttacks = sound("basic_dungeon_attack_1b.ogg");
    variant.caveUaAttacks = sound("basic_dungeon_attack_1b.ogg");
    variant.caveAttacksOnHud = sound("basic_dungeon_attack_1b.ogg");
    variant.caveHrAttacksOnHud = sound("hr_dungeon_attack_1b.ogg");
    variant.caveUaAttacksOnHud = sound("ua_dungeon_attack_1b.ogg");
    variant.caveMonsterEnter = sound("dungeon_monster_slide.ogg");
    return variant;
}

} // namespace

const PrizeCaveSceneVariant& PrizeCaveSceneVariant::Get() {
    struct Fixed {
        // The UI context has to exist by the first call of Get, because measure runs when a Fixed
        // is constructed.
        PrizeCaveSceneVariant variant = measure();
    };
    return Runtime::get<Fixed>().variant;
}

std::map<std::string, std::string> PrizeCaveSceneVariant::GetWeaponStateAnimations(std::string_view) {
    // Reloading has no file of its own and reuses the idle one of the same weapon.
    return {{"idle", "sh_handgun_idle.xml"},         {"active", "sh_handgun_fire.xml"},
            {"reload", "sh_handgun_idle.xml"},       {"hr_idle", "sh_machinegun_idle.xml"},
            {"hr_active", "sh_machinegun_fire.xml"}, {"hr_reload", "sh_machinegun_idle.xml"},
            {"ult_idle", "sh_minigun_idle.xml"},     {"ult_active", "sh_minigun_fire.xml"},
            {"ult_reload", "sh_minigun_idle.xml"}};
}

Ref<rml::Element> PrizeCaveSceneVariant::GetHealthBar(const PrizeCaveSceneBase& scene) {
    return scene.bot_section ? scene.bot_section->GetElementById("health_bar") : nullptr;
}

Ref<rml::Element> PrizeCaveSceneVariant::GetProgressRatio(const PrizeCaveSceneBase& scene) {
    return scene.bot_section ? scene.bot_section->GetElementById("progress_ratio") : nullptr;
}

Vector3f PrizeCaveSceneVariant::GetBackgroundPosition(int piece) {
    // BACKGROUND_PIECE_LENGTH is 750 * 2.4 = 1800 by default, so piece 1 lies at z 0, piece 2 at
    // -1800 and piece 3 at -3600.
    return {0, -300, (1 - piece) * Get().BACKGROUND_PIECE_LENGTH};
}

namespace PrizeCaveAttackVariant {

Markup AutoplayRML() {
    return Markup::trusted(R"(<div id="autoplay_container">
  <div id="autoplay_btn_container" class="autoplay_container">
    <h3>autoplay_btn_text</h3>
    <img id="autoplay_btn" class="autoplay_btn" src="offswitch.png"/>
  </div>
  <h3 id="autoplay_text" class="autoplay_text white_text hide">autoplay_overlay_text</h3>
</div>)");
}

Markup HealthBarRML() {
    // Both bars carry health_bar and progress_title, but only the second has progress_ratio, so
    // callers of GetProgressRatio must expect null.
    if (GameFeatureProvince::isActive("DungeonHUDWeaponFeature"))
        return Markup::trusted(R"(<div id="health_bar" class="cave_bar small_inputfield">
  <img id="progress_bar_move" class="bar_img" src="progbar_01.png"/>
  <h3 id="progress_title" class="white_text">0%</h3>
</div>)") + AutoplayRML();
    return Markup::trusted(R"(<div class="cave_time">
  <div id="health_bar" class="progress_bar">
    <div id="progress_bar" class="progress_fill"/>
    <span id="progress_ratio" class="hide"/>
    <span id="progress_title" class="bar_start"/>
  </div>
  <div class="spinner_frame"><img id="req_spinner" class="hide" src="loading_spinner.png"/></div>
</div>)") + AutoplayRML();
}

void UpdateForMonster(std::string_view monsterUid, rml::Document& document) {
    const PrizeCaveMonster* monster = PrizeCaveMonster::GetByUID(monsterUid);
    const Ref<rml::Element> name = document.GetElementById("creature_name");
    // An unknown monster or one without a name leaves the former name standing. The text is
    // escaped after it is localized, so markup characters in a translation show as plain text.
    if (monster && !monster->display_name().empty() && name)
        name->SetInnerRML(Markup::escape(localize(monster->display_name())));
}

} // namespace PrizeCaveAttackVariant

} // namespace veldrane
