/*
 * Keeps what surrounds the monster in step with the current EmpireDungeon, which is looked up anew
 * through model() and may be null. The autoplay switch and the bars are RML elements found by id
 * and rewritten on demand, while the vignette and the monster text are scenegraph nodes whose
 * alpha moves by dt in their update methods. After a change of mode or theme, switchDungeonMode
 * and updateTheme choose what to show next from the pending chest and monster flags. checkTheme
 * runs ahead of updateTheme and may put a popup in between.
 */
#include "base/Numbers.h"
#include "framework/data/GameFeatureProvince.h"
#include "framework/data/SheetConstants.h"
#include "framework/engine/Font.h"
#include "framework/engine/audio/AudioEngine.h"
#include "framework/engine/audio/Sounds.h"
#include "framework/ui/widgets/Popup.h"
#include "game/city/City.h"
#include "game/diagnostics/BIClientController.h"
#include "game/events/GameEventSolo.h"
#include "game/events/GameEvents.h"
#include "game/modes/caves/model/EmpireDungeon.h"
#include "game/modes/caves/scene/PrizeCaveHUDWeapon.h"
#include "game/modes/caves/scene/PrizeCaveSceneBase.h"
#include "game/modes/caves/scene/PrizeCaveSceneVariant.h"
#include "game/store/FavorView.h"
#include "game/store/PromotionController.h"
#include "platform/app/ZRTimer.h"
#include "platform/rml/Document.h"
#include "platform/scenegraph/graph/Layer.h"
#include "platform/scenegraph/graph/SpriteNode.h"
#include "platform/scenegraph/graph/TextNode.h"

#include <cmath>

// What the cave scene shows around the monster: autoplay, the bars, the high roller vignette, the monster text, the
// switch of modes and the themes of event caves.

namespace veldrane {
namespace {

// The orders used in hudLayer are 1006 for the energy text of a hit, 1007 for this text and 1010
// for the vignette, so the three keep a fixed rank.
constexpr int kMonsterTextSortOrder = 1007;
constexpr int kVignetteSortOrder = 1010;

Ref<EmpireDungeon> model() {
    return EmpireDungeon::current();
}

int currentMode() {
    const Ref<EmpireDungeon> cave = model();
    return cave ? cave->getDungeonMode() : EmpireDungeon::kBasic;
}

/// The mode for which the vignette was last textured, shared by every cave scene.
struct VignetteMode {
    int mode = EmpireDungeon::kBasic;
};

/// Both halves, the right one mirrored, transparent until the pulse shows them.
void textureVignette(const std::vector<Ref<scenegraph::SpriteNode>>& halves, int mode) {
    // Any mode but the ultimate attack gets the hyper image, basic included; a vignette made in
    // basic mode simply stays at alpha 0.
    const std::string image = mode == EmpireDungeon::kUltimateAttack ? "pc_ultimatemode.png" : "pc_hypermode.png";
    const double width = getScreenSize().w * getScreenScale();
    const PrizeCaveSceneVariant& variant = PrizeCaveSceneVariant::Get();
    const double S = getScreenScale();
    const double height = (getScreenSize().h - variant.top - variant.bot) * S - 92 * S * S;
    for (std::size_t i = 0; i < halves.size(); ++i) {
        const Ref<scenegraph::Sprite> sprite = halves[i]->getSprite();
        sprite->setTexture(image);
        sprite->setDimensions({width / 2, height});
        sprite->setFlipHorizontal(i == 1);
        // A change of image in mid-pulse starts again from transparent instead of swapping
        // pictures at full strength.
        MonsterScene::SetSpriteAlpha(sprite, 0);
    }
}

Ref<rml::Element> element(const Ref<rml::Document>& document, std::string_view id) {
    return document ? document->GetElementById(id) : nullptr;
}

} // namespace

// Autoplay.

bool PrizeCaveSceneBase::isAutoplayAvailable() {
    const Ref<City> city = City::current();
    return city && city->getBonusValue("prize_cave_autoplay_bonus") > 0;
}

// Two separate gates: the feature flag hides the whole container, while a city without the bonus
// leaves the button in place but marked disabled_btn. toggleAutoplay reads that class back, so it
// is state and not just styling.
void PrizeCaveSceneBase::setupAutoplay() {
    if (const Ref<rml::Element> container = element(bot_section, "autoplay_container"))
        container->SetClass("hide", !GameFeatureProvince::isActive("PrizeCaveAutoplay"));
    if (const Ref<rml::Element> button = element(bot_section, "autoplay_btn"))
        button->SetClass("disabled_btn", !isAutoplayAvailable());
    if (const Ref<rml::Element> container = element(bot_section, "autoplay_btn_container"))
        container->SetClass("autoplay_weapon_hud", GameFeatureProvince::isActive("DungeonHUDWeaponFeature"));
    updateAutoplayUI(false);
}

void PrizeCaveSceneBase::updateAutoplayUI(bool on) {
    if (const Ref<rml::Element> button = element(bot_section, "autoplay_btn"))
        button->SetAttribute("src", on ? "onswitch.png" : "offswitch.png");
    if (const Ref<rml::Element> text = element(bot_section, "autoplay_text"))
        text->SetClass("hide", !on);
}

void PrizeCaveSceneBase::toggleAutoplay() {
    const Ref<rml::Element> button = element(bot_section, "autoplay_btn");
    // A tap on the disabled button opens the autoplay sale and leaves the timer alone.
    if (button && button->IsClassSet("disabled_btn")) {
        PromotionController::showContextualSale(FavorView::PAGE_PRIZE_CAVE_AUTOPLAY,
                                                BIClientController::kReferrerPrizeCave);
        return;
    }
    if (isAutoplayActive()) {
        cancelAutoplay();
        updateAutoplayUI(false);
        return;
    }
    const double configured = SheetConstants::GetNumber("DUNGEON", "AUTOPLAY_TAP_TIME", default_autoplay_tap_time);
    // The default passed above does not replace a configured zero or negative number, which would
    // make no sense as an interval, so it is applied here as well.
    const double interval = configured > 0 ? configured : default_autoplay_tap_time;
    autoplay_timer = make<platform::ZRTimer>(interval, true, guard([this] {
                                                 const Ref<EmpireDungeon> cave = model();
                                                 // Checked at every firing, since the dungeon can go
                                                 // away or stop taking hits between two taps. The
                                                 // switch then turns itself off before onTap is
                                                 // reached.
                                                 if (!cave || !cave->canHit()) {
                                                     cancelAutoplay();
                                                     updateAutoplayUI(false);
                                                     return;
                                                 }
                                                 onTap();
                                             }));
    updateAutoplayUI(true);
}

// Bars.

void PrizeCaveSceneBase::updateHealthBar() {
    const Ref<rml::Element> bar = PrizeCaveSceneVariant::GetHealthBar(*this);
    if (!bar)
        return;
    // Stays 0, an empty bar, while the next monster is due or health is absent or not positive;
    // the same test guards the division.
    double share = 0;
    const Ref<EmpireDungeon> cave = model();
    if (!go_to_next_monster && health && *health > 0 && cave)
        share = std::clamp(static_cast<double>(*health - cave->getHitCount()) / *health, 0.0, 1.0);
    // With health 8 and 3 hits the share is 5 / 8 = 0.625, and 62.5 rounds to 63. Title and bar
    // both use this whole number, so they agree. More hits than health clamp to 0.
    const int percent = static_cast<int>(std::lround(share * 100));
    if (const Ref<rml::Element> title = bar->GetElementById("progress_title"))
        title->SetInnerRML(Markup::escape(std::to_string(percent) + "%"));
    if (const Ref<rml::Element> fill = bar->GetElementById("progress_bar"))
        fill->SetProperty("width", std::to_string(percent) + "%");
    else if (const Ref<rml::Element> move = bar->GetElementById("progress_bar_move")) {
        move->SetProperty("right", std::to_string(std::max(0, 100 - percent)) + "%");
        // An image keeps its own width between its left and right edges; the width makes it reach the right one.
        move->SetProperty("width", std::to_string(percent) + "%");
    }
}

void PrizeCaveSceneBase::updateRunBar() {
    const Ref<rml::Element> bar = element(bot_section, "run_bar");
    if (!bar)
        return;
    // The server counts monsters without telling the length of a run: the bar shows the run's progress only as far
    // as the counter goes.
    double share = 1;
    // The bar stays full when the next run is due or no count is known. Monster 3 of 12 gives
    // 0.25, shown as 25%.
    if (!go_to_next_run && monster_count > 0)
        share = std::clamp(static_cast<double>(monster_number) / monster_count, 0.0, 1.0);
    if (const Ref<rml::Element> fill = bar->GetElementById("progress_bar"))
        fill->SetProperty("width", std::to_string(std::lround(share * 100)) + "%");
    if (const Ref<rml::Element> title = bar->GetElementById("progress_title"))
        title->SetInnerRML(Markup::trusted("prize_cave_start"));
}

// The vignette.

void PrizeCaveSceneBase::addVignette() {
    const Measures& m = measures();
    vignettes.clear();
    // The left half must be pushed first, because textureVignette mirrors index 1. With a pc_width
    // of 800 the halves are centred at -200 and 200.
    for (const int side : {-1, 1}) {
        const auto half = make<scenegraph::SpriteNode>(make<scenegraph::Sprite>());
        half->setSortOrder(kVignetteSortOrder);
        half->setPosition({side * m.pc_width / 4, m.pc_center + m.reward_height / 2, 0});
        hudLayer->addChild(half);
        vignettes.push_back(half);
    }
    textureVignette(vignettes, currentMode());
    showing_vignette = false;
}

void PrizeCaveSceneBase::setVignetteTexture() {
    // Basic mode keeps the old image, because a vignette that is still fading out needs it.
    if (currentMode() != EmpireDungeon::kBasic)
        textureVignette(vignettes, currentMode());
}

void PrizeCaveSceneBase::updateVignette(double dt) {
    if (vignettes.empty())
        return;
    const int mode = currentMode();
    // The reference writes through to the shared record, so a change of mode is handled once and
    // not on each frame.
    if (int& seen = Runtime::get<VignetteMode>().mode; seen != mode) {
        if (mode != EmpireDungeon::kBasic)
            setVignetteTexture();
        seen = mode;
    }
    for (const Ref<scenegraph::SpriteNode>& half : vignettes) {
        const Ref<scenegraph::Sprite> sprite = half->getSprite();
        const double step = dt / vignette_time * 255;
        const double alpha = sprite->getTint().a;
        SetSpriteAlpha(sprite, showing_vignette ? std::min(255.0, alpha + step) : std::max(0.0, alpha - step));
    }
    // The front half speaks for both, since they get equal steps. Outside basic mode alpha swings
    // between full and about half: with a step of 51 it falls 255, 204, 153, 102 and then rises
    // again. In basic mode no new rise starts, but one under way still runs to 255 before the fade
    // to 0.
    const double first = vignettes.front()->getSprite()->getTint().a;
    if (first >= 255)
        showing_vignette = false;
    else if (mode != EmpireDungeon::kBasic && first <= 127)
        showing_vignette = true;
}

// The monster text.

void PrizeCaveSceneBase::setMonsterText(const std::string& text, bool pulsing, std::optional<ColorB> color) {
    // Empty text removes the node and clears both flags, so the next text is built from scratch.
    if (text.empty()) {
        if (monsterText) {
            monsterText->removeFromParent();
            monsterText.reset();
        }
        showingMonsterText = false;
        pulsingMonsterText = false;
        return;
    }
    // An existing node keeps its position, alpha and colour; the color argument counts only when
    // the node is created.
    if (monsterText) {
        monsterText->setText(text);
        pulsingMonsterText = pulsing;
        return;
    }
    if (!hudLayer)
        return;
    const Measures& m = measures();
    const Font font = Font::Get("FreeSans.otf", "x-large");
    monsterText = make<scenegraph::TextNode>(text);
    monsterText->setFont(font.face, font.size);
    monsterText->setAlignment(gfx::TextAlign::Center, scenegraph::VerticalAlign::Top);
    const double width = monsterText->getTextSize().w;
    monsterText->setScale({m.S, m.S, 1});
    monsterText->setSortOrder(kMonsterTextSortOrder);
    monsterText->setPosition(
        {m.text_offset_x_ratio * width, m.pc_center + m.monster_offset + m.monster_text_offset, 0});
    ColorB shown = color.value_or(ColorB{255, 255, 255, 255});
    shown.a = 0;
    monsterText->setColor(shown);
    hudLayer->addChild(monsterText);
    pulsingMonsterText = pulsing;
    showingMonsterText = true;
}

void PrizeCaveSceneBase::updateMonsterText(double dt) {
    if (!monsterText)
        return;
    ColorB color = monsterText->getColor();
    const double step = dt / monster_text_time * 255;
    if (showingMonsterText)
        color.a = std::min(255.0, color.a + step);
    else if (pulsingMonsterText)
        color.a = std::max(0.0, color.a - step);
    monsterText->setColor(color);
    // A pulsing text turns round at 255 and again at 0. Without pulsing the second test cannot
    // hold, so the text fades in once and stays.
    if ((color.a <= 0 && !showingMonsterText) || (color.a >= 255 && showingMonsterText && pulsingMonsterText))
        showingMonsterText = !showingMonsterText;
}

void PrizeCaveSceneBase::checkMonsterText() {
    setMonsterText();
}

// Modes and themes.

void PrizeCaveSceneBase::switchDungeonMode() {
    const Ref<EmpireDungeon> cave = model();
    // The sound follows the mode the model is already in, so the model must have switched before
    // this runs. With no dungeon the deactivating sound plays.
    AudioEngine::GetInstance().playSound(cave && !cave->inBasicMode() ? Sounds::caveHrActivate
                                                                      : Sounds::caveHrDeactivate);
    // The order is the priority: a pending chest or wall comes before any monster, and a monster
    // that is due before the one on screen. Cave and bars are refreshed in place only if none of
    // these applies and a monster is already shown.
    if (chest)
        showChest();
    else if (chest_wall)
        showChestWall();
    else if (go_to_next_monster)
        startMonster();
    else if (!getMonsterSceneNode())
        showMonster();
    else {
        updateCave();
        updateRunBar();
        updateHealthBar();
    }
    if (HUDWeapon)
        HUDWeapon->toggleWeapon();
}

void PrizeCaveSceneBase::checkTheme() {
    if (themePopup && !themePopup->IsUnloaded())
        return;
    themePopup.reset();
    // The end of an event is told before a change of cave. cave_changed stays set meanwhile, so
    // onThemeEnded can carry on with it.
    if (event_ended) {
        themePopup = Popup::LoadModal("prize_cave_theme_end_popup.rml", {{"scene", this}});
        return;
    }
    if (!cave_changed)
        return;
    const bool known = event_type == EmpireDungeon::kRegularEvent  ? bool(GameEvents::Get(event_id))
                       : event_type == EmpireDungeon::kExpertEvent ? bool(GameEventSolo::Get(std::to_string(event_id)))
                                                                   : false;
    if (event_id > 0 && known && !EmpireDungeon::WasPopupDisplayedFor(event_type, event_id)) {
        // Recorded before loading, so the popup is tried once per event even if it fails to load;
        // the theme is then applied without it.
        EmpireDungeon::SetPopupDisplayedFor(event_type, event_id);
        themePopup = Popup::LoadModal("prize_cave_theme_switch_popup.rml", {{"scene", this}});
        if (themePopup)
            return;
    }
    updateTheme();
}

void PrizeCaveSceneBase::updateTheme() {
    // Returning here leaves the flags as they are, so a later call can still act on cave_changed.
    if (!opened)
        return;
    if (const Ref<EmpireDungeon> cave = model())
        cave->registerCurrencyUpdate();
    changeBackgroundTexture();
    if (chest)
        showChest();
    else if (chest_wall)
        showChestWall();
    else if (cave_changed || go_to_next_monster)
        startMonster();
    else if (!getMonsterSceneNode())
        showMonster();
    else {
        updateCave();
        updateRunBar();
        updateHealthBar();
    }
    // Cleared last, since the choice above reads cave_changed.
    cave_changed = false;
    event_ended = false;
    themePopup.reset();
}

void PrizeCaveSceneBase::onThemeEnded() {
    // Must be cleared before checkTheme, which would otherwise load the end popup again; the reset
    // below gets it past its first test.
    event_ended = false;
    themePopup.reset();
    checkTheme();
}

} // namespace veldrane
