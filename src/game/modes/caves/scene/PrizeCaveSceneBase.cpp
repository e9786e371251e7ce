/*
 * Runs the life of a prize cave scene and the course of one hit, from tap to reward. A tap is
 * counted in the model at once; then it is either settled locally against the reward at hand or
 * carried to the server by a flush, with one-shot timers pacing both. The timer fields double as
 * state: a field that is set means that its wait is still running, and the flags flushing and
 * flushing_hit complete that picture. Server replies come in through loadCaveData, which updates
 * the fields and leaves notes such as go_to_next_monster for endHit to act on.
 */
#include "game/modes/caves/scene/PrizeCaveSceneBase.h"

#include "base/Random.h"
#include "framework/data/GameFeatureProvince.h"
#include "framework/engine/Localizator.h"
#include "framework/engine/ZRGraphics.h"
#include "framework/scene/SceneManager.h"
#include "framework/scene/navigation/DocumentStack.h"
#include "framework/scene/navigation/UINavScene.h"
#include "framework/ui/documents/RocketUtils.h"
#include "framework/ui/documents/UIDocument.h"
#include "framework/ui/widgets/Popup.h"
#include "game/buildings/screens/CityBuildingViewModel.h"
#include "game/city/City.h"
#include "game/events/GameEvents.h"
#include "game/hud/UIBottomBar.h"
#include "game/items/currency/IDisplayable.h"
#include "game/modes/caves/model/EmpireDungeon.h"
#include "game/modes/caves/model/PrizeCave.h"
#include "game/modes/caves/scene/PrizeCaveHUDWeapon.h"
#include "game/modes/caves/scene/PrizeCaveSceneFactory.h"
#include "game/modes/caves/scene/PrizeCaveSceneVariant.h"
#include "game/social/chat/screens/UIChatBar.h"
#include "game/tutorial/TutorialManager.h"
#include "game/tutorial/slices/LuaSliceHandler.h"
#include "platform/app/ZRNotificationCenter.h"
#include "platform/app/ZRTimer.h"
#include "platform/rml/Document.h"
#include "platform/scenegraph/graph/AnimatedSprite.h"
#include "platform/scenegraph/graph/Layer.h"
#include "platform/scenegraph/graph/SpriteNode.h"
#include "platform/scenegraph/graph/TextNode.h"
#include "platform/scenegraph/particles/ParticleContext.h"

namespace veldrane {
namespace {

constexpr std::string_view kTopDocument = "prize_cave_top.rml";
constexpr std::string_view kAttackDocument = "prize_cave_attack.rml";
constexpr std::string_view kForceLeavePopup = "prize_cave_force_leave_popup.rml";
/// Five slices of three slots each, and one more.
constexpr int kHudLayerOrder = 17;
constexpr int kWeaponSortOrder = 1011;

// Looked up anew at each use and not kept in a field; callers that can run without a current
// dungeon test the result for null.
Ref<EmpireDungeon> model() {
    return EmpireDungeon::current();
}

// A text gives at most one pair, a table gives one pair for each of its fields, all within the
// same reward.
PrizeCaveSceneBase::RewardTable rewardFromValue(const Value& entry) {
    PrizeCaveSceneBase::RewardTable table;
    if (entry.isText()) {
        const std::string text = entry.text();
        // Splits at the last dot, so a uid may hold dots itself: "item.gold.5" becomes uid
        // "item.gold" and the text amount "5". Without a dot, or with nothing before it, the table
        // stays empty, which startTap treats as having no reward.
        const std::size_t dot = text.rfind('.');
        if (dot != std::string::npos && dot > 0)
            table.push_back({text.substr(0, dot), Value(text.substr(dot + 1))});
        return table;
    }
    for (const auto& [uid, amount] : entry.fields())
        table.push_back({uid, amount});
    return table;
}

/// The server's list of coming rewards: each element a text "uid.amount" or a table, one entry a pair.
std::vector<PrizeCaveSceneBase::RewardTable> rewardList(const Value& list) {
    std::vector<PrizeCaveSceneBase::RewardTable> entries;
    for (const Value& element : list.items()) {
        if (element.isText()) {
            // A text that cannot be split still adds an empty entry, so the entries after it keep
            // their index.
            entries.push_back(rewardFromValue(element));
            continue;
        }
        // Unlike in rewardFromValue, each field becomes an entry of its own, to be spent on its
        // own hit: a text followed by a table of two fields makes three entries. reward_index
        // therefore counts pairs, not list elements.
        for (const auto& [uid, amount] : element.fields())
            entries.push_back({{uid, amount}});
    }
    return entries;
}

/// Condition-triggered tutorials are tried about once an interval, never during a walk or a hit.
void tryTutorialTriggers() {
    LuaSliceHandler::getInstance().tryToTrigger();
    TutorialManager& tutorial = TutorialManager::getInstance();
    if (tutorial.isTriggerEnabled())
        tutorial.disableTriggersFor();
}

} // namespace

PrizeCaveSceneBase::PrizeCaveSceneBase(std::string name) : MonsterScene(std::move(name)) {
    width = 50;
    height = 50;
    opened = false;
    bg_focus_offset = 0;
    // The subscription starts with construction and ends in onUnload, so status events can arrive
    // while the scene is not open.
    _eventStatusObserver = ZRNotificationCenter::GetInstance().addObserver(
        GameEvents::kGameEventsStatusNotification,
        guard([this](const Notification& notification) { onEventUpdate(notification.userInfo); }));
}

// Replaces a timer still running in the same field. The field stays set while the step runs, so
// each step used here cancels its own field first; otherwise showingHit would go on seeing a wait
// that is over.
void PrizeCaveSceneBase::oneShot(Ref<platform::ZRTimer> PrizeCaveSceneBase::* field, double seconds,
                                 void (PrizeCaveSceneBase::*step)()) {
    cancel(field);
    this->*field = make<platform::ZRTimer>(seconds, guard([this, step] { (this->*step)(); }));
}

// Emptying the field matters as much as stopping the timer, because showingHit and
// isAutoplayActive test only whether the field is set.
void PrizeCaveSceneBase::cancel(Ref<platform::ZRTimer> PrizeCaveSceneBase::* field) {
    if (this->*field) {
        (this->*field)->cancel();
        (this->*field).reset();
    }
}

void PrizeCaveSceneBase::cancelTapTimer() {
    cancel(&PrizeCaveSceneBase::tap_timer);
}
void PrizeCaveSceneBase::cancelAutoplay() {
    cancel(&PrizeCaveSceneBase::autoplay_timer);
}
void PrizeCaveSceneBase::cancelDamageTimer() {
    cancel(&PrizeCaveSceneBase::damage_timer);
}
void PrizeCaveSceneBase::cancelDelayTimer() {
    cancel(&PrizeCaveSceneBase::delay_timer);
}
void PrizeCaveSceneBase::cancelChestTimer() {
    cancel(&PrizeCaveSceneBase::chest_timer);
}
void PrizeCaveSceneBase::cancelDeathTimer() {
    cancel(&PrizeCaveSceneBase::death_timer);
}
void PrizeCaveSceneBase::cancelSpinnerTimer() {
    cancel(&PrizeCaveSceneBase::spinner_timer);
}

bool PrizeCaveSceneBase::onLoad() {
    if (!MonsterScene::onLoad())
        return false;
    // Must exist before addWeaponToHUD, which hands this layer to the weapon.
    hudLayer = make<scenegraph::Layer>(
        scenegraph::LayerOptions{.sortMode = scenegraph::SortMode::BackToFrontZ, .order = kHudLayerOrder});
    addLayer(hudLayer);
    monsterLayers.clear();
    monsterStates.clear();
    hitTextNodes.clear();
    if (PrizeCaveSceneVariant::Get().show_vignette)
        addVignette();
    addWeaponToHUD();
    return true;
}

// HUDWeapon stays null when the feature is off, which is why its users test it first.
void PrizeCaveSceneBase::addWeaponToHUD() {
    if (!GameFeatureProvince::isActive("DungeonHUDWeaponFeature"))
        return;
    HUDWeapon = make<PrizeCaveHUDWeapon>(*this, hudLayer,
                                         PrizeCaveSceneVariant::Get().weapon_hud_scale * ZRGraphics::getTextureScale(),
                                         kWeaponSortOrder);
}

// Loads only the sections that are not open. onEndScene closes both, so each beginning of the
// scene gets fresh ones and has to pass title and monster again; the monster is left out until a
// uid is known.
void PrizeCaveSceneBase::loadDocuments() {
    const PrizeCave* cave = cave_id ? PrizeCave::Get(*cave_id) : nullptr;
    const std::string title = cave ? localize(cave->display_name()) : std::string();
    if (!top_section) {
        top_section = loadDocument(kTopDocument, {{"scene", this}});
        callScript(top_section, "setTopTitle", title);
        if (!monster_uid.empty())
            callScript(top_section, "updateForMonster", monster_uid);
    }
    if (!bot_section) {
        bot_section =
            loadDocument(kAttackDocument,
                         {{"scene", this}, {"toggleAutoplay", Value::function(guard([this] { toggleAutoplay(); }))}});
        callScript(bot_section, "setTopTitle", title);
        if (!monster_uid.empty())
            callScript(bot_section, "updateForMonster", monster_uid);
        setupAutoplay();
    }
}

void PrizeCaveSceneBase::onBeginScene() {
    MonsterScene::onBeginScene();
    if (PrizeCaveSceneVariant::Get().disable_chatbar) {
        if (const Ref<UIChatBar> bar = UIChatBar::GetInstance())
            bar->hide();
    }
    // Comes before the show and update steps below, since updateCave, for one, calls a script in
    // the top section.
    loadDocuments();
    UIBottomBar::GetInstance().pullToFront();

    const Ref<EmpireDungeon> cave = model();
    // Records the mode in play, so that the first reply with another mode counts as a switch in
    // loadCaveData.
    if (cave)
        mode_shown = cave->getDungeonMode();
    walkingSteps = 0;
    flushing = false;
    flushing_hit = false;
    go_to_next_run = false;
    // A waiting chest, or a changed cave whose monster has not been hit yet, makes the next endHit
    // bring on a new monster.
    go_to_next_monster = showingChest() || (cave_changed && cave && cave->getHitCount() == 0);
    opened = true;

    // The first case that applies wins: a chest, then a chest wall, then the theme check of a
    // changed cave. A monster is set up only if no node exists; otherwise the scene was merely
    // left and entered again, and its displays are refreshed.
    if (chest)
        showChest();
    else if (chest_wall)
        showChestWall();
    else if (cave_changed)
        checkTheme();
    else if (!getMonsterSceneNode())
        showMonster();
    else {
        updateCave();
        updateRunBar();
        updateHealthBar();
    }
    changeBackgroundTexture();
    // Hits still unreported from earlier go out at once. Without delays both the request and the
    // spinner start immediately.
    if (cave && cave->canFlush())
        callFlushCave(std::nullopt, std::nullopt);
    Popup::PullAllToFront();
}

void PrizeCaveSceneBase::onUpdate(double dt) {
    MonsterScene::onUpdate(dt);
    updateBackground(dt);
    updateMonster(dt);
    updateWalk(dt);
    updateHitTextNodes(dt);
    updateVignette(dt);
    updateMonsterText(dt);
    if (HUDWeapon)
        HUDWeapon->update(dt);
    if (!inInAction())
        tryTutorialTriggers();
}

void PrizeCaveSceneBase::onEndScene() {
    // Cleared first, so that a flush answer arriving from here on is ignored by onFlushReply and
    // loadCaveData opens no popup.
    opened = false;
    // Reports the remaining hits directly, with no handler. A flush still waiting in delay_timer
    // is cancelled below and would not send them.
    if (const Ref<EmpireDungeon> cave = model(); cave && cave->canFlush())
        cave->flushCave();
    MonsterScene::onEndScene();
    if (PrizeCaveSceneVariant::Get().disable_chatbar) {
        if (const Ref<UIChatBar> bar = UIChatBar::GetInstance())
            bar->show();
    }
    if (const Ref<scenegraph::SpriteNode> hit = getHitSpriteNode()) {
        hit->setVisible(false);
        if (const Ref<scenegraph::AnimatedSprite> sprite = getHitSprite())
            sprite->stop();
    }
    if (cxt)
        cxt->killAllEmitters();
    // The timers stop before the sections close, because their steps show rewards and spinners in
    // those documents.
    cancelTapTimer();
    cancelDamageTimer();
    cancelDelayTimer();
    cancelChestTimer();
    cancelSpinnerTimer();
    cancelAutoplay();
    closeTopSection();
    closeBotSection();
    closeChestWall();
    go_to_next_monster = false;
}

void PrizeCaveSceneBase::onUnload() {
    MonsterScene::onUnload();
    // The weapon was built on the HUD layer, so it is unloaded before that layer is removed.
    if (HUDWeapon) {
        HUDWeapon->unload();
        HUDWeapon.reset();
    }
    if (hudLayer)
        removeLayer(hudLayer);
    hudLayer.reset();
    for (const Ref<scenegraph::Layer>& layer : backgroundLayers)
        removeLayer(layer);
    for (const Ref<scenegraph::Layer>& layer : monsterLayers)
        removeLayer(layer);
    backgroundLayers.clear();
    monsterLayers.clear();
    monsterStates.clear();
    hitTextNodes.clear();
    vignettes.clear();
    monsterText.reset();
    _eventStatusObserver.disconnect();
}

bool PrizeCaveSceneBase::onBackPressed() {
    leaveScene();
    return false;
}

// Claims each cursor offered, so a press counts as a tap wherever it lands, not just on the
// monster.
bool PrizeCaveSceneBase::onClaimCursor(const input::Cursor&) {
    return true;
}

void PrizeCaveSceneBase::onCursorDown(const input::Cursor&) {
    onTap();
}

void PrizeCaveSceneBase::closeTopSection() {
    if (top_section)
        top_section->Close();
    top_section.reset();
}

void PrizeCaveSceneBase::closeBotSection() {
    if (bot_section)
        bot_section->Close();
    bot_section.reset();
}

void PrizeCaveSceneBase::closeChestWall() {
    if (chest_wall_section)
        chest_wall_section->Close();
    chest_wall_section.reset();
}

std::vector<Ref<rml::Document>> PrizeCaveSceneBase::getDocs() const {
    std::vector<Ref<rml::Document>> documents;
    for (const Ref<rml::Document>& document : {top_section, bot_section}) {
        if (document)
            documents.push_back(document);
    }
    return documents;
}

bool PrizeCaveSceneBase::showingHit() const {
    // While a flush is under way the delay timer holds its request, not a hit's delay; a flush that carries
    // the hit is covered by flushing_hit.
    return flushing_hit || tap_timer || (delay_timer && !flushing);
}

// Goes by what is on screen, a chest or a visible hit sprite, while showingHit goes by timers and
// flags. loadCaveData uses it to hold back the theme check.
bool PrizeCaveSceneBase::isMidHit() const {
    if (showingChest())
        return true;
    const Ref<scenegraph::SpriteNode> hit = getHitSpriteNode();
    return hit && hit->isVisible();
}

// flushing is tested besides showingHit because a flush that carries no hit must block taps too.
// health is unset until updateCave has run, so taps before the first monster is ready are ignored.
bool PrizeCaveSceneBase::blockTap() {
    return showingHit() || (HUDWeapon && HUDWeapon->blockTap()) || showingChest() || flushing || !health;
}

void PrizeCaveSceneBase::onTap() {
    if (blockTap())
        return;
    const Ref<EmpireDungeon> cave = model();
    if (!cave || !cave->canHit()) {
        // With no dungeon or no hit left to spend, the attack document takes over through its
        // onMore script.
        callScript(bot_section, "onMore");
        return;
    }
    startHit();
    startTap();
}

void PrizeCaveSceneBase::startHit() {
    hitting = true;
    if (monsterText)
        monsterText->setVisible(false);
    PlayAttackSound();
    startDamage();
}

// Needs a current model, which onTap has checked. The hit either travels with a flush and waits
// for the answer, or is settled locally by processCachedHit.
void PrizeCaveSceneBase::startTap() {
    // Started before the hit is settled: without a delay_time processCachedHit runs within this
    // call, and the running tap timer makes its tryShowReward hold back until endTap.
    oneShot(&PrizeCaveSceneBase::tap_timer, tap_time, &PrizeCaveSceneBase::endTap);
    const Ref<EmpireDungeon> cave = model();
    // Read before the hit is counted, so a value of 1 means that this tap spends the last
    // available hit.
    const double availableBefore = cave->getAvailableHits();
    cave->incrementCachedHit();
    const int hitCount = cave->getHitCount();
    const bool killHit = health && hitCount >= *health;
    const bool noReward = !reward || reward->empty();
    // True on the last listed reward, unless the next hit kills and will flush anyway. With 10
    // rewards, reward_index 9 and health 20, a hit count of 12 flushes now (13 < 20), but 19 does
    // not (20 < 20 fails).
    const bool lastReward =
        rewards && reward_index + 1 == static_cast<int>(rewards->size()) && health && hitCount + 1 < *health;
    if (cave->shouldFlush() || killHit || noReward || lastReward || availableBefore == 1) {
        // Set before the flush starts; it keeps showingHit true from here until the answer, even
        // after delay_timer is gone.
        flushing_hit = true;
        callFlushCave(delay_time, delay_spinner);
        return;
    }
    if (delay_time)
        oneShot(&PrizeCaveSceneBase::delay_timer, *delay_time, &PrizeCaveSceneBase::processCachedHit);
    else
        processCachedHit();
}

void PrizeCaveSceneBase::processCachedHit() {
    cancelDelayTimer();
    const Ref<EmpireDungeon> cave = model();
    const PrizeCave* definition = cave_id ? PrizeCave::Get(*cave_id) : nullptr;
    // The ultimate cost goes before the high roller cost, and a mode without a cost of its own
    // falls through to the next one. An unknown cave costs nothing.
    double cost = definition ? definition->normal_cost() : 0;
    if (definition && cave->inUltimateAttackMode() && definition->ultimate_cost())
        cost = *definition->ultimate_cost();
    else if (definition && cave->inHighRollerMode() && definition->hr_cost())
        cost = *definition->hr_cost();
    // The net change of energy: a cost of 10 and a reward of 3 in the energy currency give -7.
    // Other rewards do not count here.
    double energy = -cost;
    const IDisplayable* currency = cave->getEnergyCurrency();
    if (reward && currency) {
        for (const Reward& entry : *reward) {
            if (entry.uid == currency->uid())
                energy += entry.amount.number();
        }
    }
    // Points to the next list entry, while reward keeps the current one for showReward.
    ++reward_index;
    cave->updateCachedEnergy(energy);
    tryShowReward();
}

void PrizeCaveSceneBase::endTap() {
    cancelTapTimer();
    tryShowReward();
}

void PrizeCaveSceneBase::tryShowReward() {
    if (showingHit())
        return;
    updateHealthBar();
    showReward();
}

void PrizeCaveSceneBase::endHit() {
    hitting = false;
    if (go_to_next_monster) {
        startMonster();
        if (HUDWeapon)
            HUDWeapon->reloadWeapon();
    } else if (PrizeCaveSceneVariant::Get().death_per_hit) {
        showMonster();
    }
    if (monsterText)
        monsterText->setVisible(true);
    checkMonsterText();
    // Makes up for the check that loadCaveData skips while a hit is on screen.
    checkTheme();
}

// A missing delay means at once, not never: no callDelay sends the request now, no spinnerDelay
// shows the spinner now.
void PrizeCaveSceneBase::callFlushCave(std::optional<double> callDelay, std::optional<double> spinnerDelay) {
    if (flushing) {
        // Only one request is kept; a later one replaces the delays of an earlier one.
        flush_queued = std::pair(callDelay, spinnerDelay);
        return;
    }
    // With no flush under way, a pending delay timer is a tapped hit still waiting to be settled here. The
    // flush needs the timer, so settle that hit now: it is charged, shows its reward and ends, rather than
    // being dropped and left open until the scene begins again.
    if (delay_timer)
        processCachedHit();
    flush_queued.reset();
    flushing = true;
    cancelSpinnerTimer();
    cancelDelayTimer();
    if (spinnerDelay)
        oneShot(&PrizeCaveSceneBase::spinner_timer, *spinnerDelay, &PrizeCaveSceneBase::showFlushSpinner);
    else
        showFlushSpinner();
    if (callDelay)
        oneShot(&PrizeCaveSceneBase::delay_timer, *callDelay, &PrizeCaveSceneBase::sendFlushCave);
    else
        sendFlushCave();
}

void PrizeCaveSceneBase::sendFlushCave() {
    // The field must be empty before the answer clears flushing, or showingHit would take the old
    // timer for a hit's delay and keep blocking taps.
    cancelDelayTimer();
    // The scene may be gone by the answer, and the model finds it anew; so the handler asks the factory.
    model()->flushCave([](const Value&, bool success) {
        const Ref<PrizeCaveSceneBase> scene = PrizeCaveSceneFactory::GetCaveScene();
        if (scene)
            scene->onFlushReply(success);
    });
}

void PrizeCaveSceneBase::onFlushReply(bool success) {
    // Flags left set by an answer ignored here are cleared by the next onBeginScene.
    if (!opened)
        return;
    cancelSpinnerTimer();
    if (flushing_hit) {
        if (!success) {
            Popup::LoadModal(
                kForceLeavePopup,
                {{"scene", this}, {"title", localize("pg_error_title")}, {"description", localize("pg_error_body")}});
            // Both flags stay set, so no further tap is taken behind the popup until the scene
            // begins again.
            return;
        }
        flushing_hit = false;
        tryShowReward();
    }
    flushing = false;
    // A queued flush follows straight on, and a spinner already visible stays up instead of being
    // hidden in between.
    if (flush_queued) {
        const auto [callDelay, spinnerDelay] = *flush_queued;
        callFlushCave(callDelay, spinnerDelay);
    } else {
        hideFlushSpinner();
    }
}

void PrizeCaveSceneBase::showFlushSpinner() {
    cancelSpinnerTimer();
    const Ref<rml::Element> spinner = bot_section ? bot_section->GetElementById("req_spinner") : nullptr;
    if (!spinner)
        return;
    showLoadingSpinner(spinner);
    spinner->RemoveClass("hide");
}

void PrizeCaveSceneBase::hideFlushSpinner() {
    const Ref<rml::Element> spinner = bot_section ? bot_section->GetElementById("req_spinner") : nullptr;
    if (!spinner)
        return;
    hideLoadingSpinner(spinner);
    spinner->AddClass("hide");
}

// Replies may be partial: a field that is absent keeps its last value. While the scene is closed
// the values are only stored, for onBeginScene to act on.
void PrizeCaveSceneBase::loadCaveData(std::optional<int> caveId, const Value& reply) {
    if (reply.isPresent()) {
        if (opened && reply["force_leave"_k].isPresent()) {
            Popup::LoadModal(kForceLeavePopup, {{"scene", this}, {"description", reply["force_leave"_k].text()}});
            return;
        }
        if (caveId) {
            // Stays true once set and has to be worked out before cave_id is overwritten. loadData
            // passes the scene's own id and so never marks a change.
            cave_changed = cave_changed || !cave_id || *cave_id != *caveId;
            cave_id = *caveId;
        }
        if (const Value id = reply["event_id"_k]; id.isPresent()) {
            // The first id seen does not end an event: 0 to 7 leaves event_ended alone, 7 to 8
            // sets it.
            if (event_id > 0 && event_id != id.integer())
                event_ended = true;
            event_id = id.integer();
        }
        if (reply["event_type"_k].isPresent())
            event_type = reply["event_type"_k].integer();
        if (const Value mode = reply["high_roller_mode"_k]; mode.isPresent()) {
            // The model has taken the new mode already, so the scene compares with the mode it played last: the
            // rewards handed out for the old mode are not those of the new one.
            if (opened && mode_shown && *mode_shown != mode.integer()) {
                reward.reset();
                go_to_next_monster = true;
            }
            mode_shown = mode.integer();
        }
        if (reply["monster_uid"_k].isPresent())
            monster_uid = reply["monster_uid"_k].text();
        if (reply["monster_count"_k].isPresent())
            monster_count = reply["monster_count"_k].integer();
        if (const Value uid = reply["chest_uid"_k]; uid.isPresent()) {
            // An empty uid removes the chest, whereas an absent one leaves it waiting.
            if (uid.text().empty())
                chest.reset();
            else
                chest = uid.text();
        }
        if (reply["chest_wall_count"_k].isPresent()) {
            chest_wall = true;
            chest_wall_count = reply["chest_wall_count"_k];
        }
        if (const Value list = reply["chest_wall_rewards"_k]; list.isPresent()) {
            chest_wall_rewards = Value::list();
            for (const RewardTable& entry : rewardList(list)) {
                for (const Reward& each : entry)
                    chest_wall_rewards.push({{"uid", each.uid}, {"count", each.amount.number()}});
            }
        }
        if (reply["chest_wall_color"_k].isPresent())
            obfuscated_seeds = reply["chest_wall_color"_k];
        if (reply["picked_chests"_k].isPresent())
            picked_chests = reply["picked_chests"_k];
        if (reply["delay_time"_k].isPresent())
            delay_time = reply["delay_time"_k].number();
        if (reply["hit_count"_k].isPresent())
            hits = reply["hit_count"_k];
        if (const Value count = reply["monster_count"_k]; count.isPresent()) {
            // Compared before the new number is stored. Going from 3 to 4 asks for the next
            // monster; going from 4 to 0 asks for a new run as well.
            if (opened && count.integer() != monster_number) {
                go_to_next_monster = true;
                go_to_next_run = count.integer() == 0;
            }
            monster_number = count.integer();
        }
        if (reply["rewards"_k].isPresent())
            rewards = rewardList(reply["rewards"_k]);
        if (reply["reward_index"_k].isPresent())
            reward_index = reply["reward_index"_k].integer();
        // Read after rewards and reward_index, which the fallback uses. Drops in the reply win;
        // otherwise a list entry is taken only if no reward is held, so one not yet shown is not
        // replaced.
        const Value drops = reply["drops"_k];
        if (drops.isTable() && !drops.empty())
            reward = rewardFromValue(drops);
        else if (!reward && rewards && reward_index >= 0 && reward_index < static_cast<int>(rewards->size()))
            reward = (*rewards)[static_cast<std::size_t>(reward_index)];
    }
    if (opened && !isMidHit())
        checkTheme();
}

// Past the end of the list the reward is emptied, which makes startTap flush the next hit and wait
// for the server.
void PrizeCaveSceneBase::nextReward() {
    if (rewards && reward_index >= 0 && reward_index < static_cast<int>(rewards->size()))
        reward = (*rewards)[static_cast<std::size_t>(reward_index)];
    else
        reward.reset();
}

void PrizeCaveSceneBase::updateCave() {
    const PrizeCave* cave = cave_id ? PrizeCave::Get(*cave_id) : nullptr;
    if (cave)
        callScript(top_section, "setTopTitle", localize(cave->display_name()));
    const PrizeCaveMonster* monster = PrizeCaveMonster::GetByUID(monster_uid);
    // An unknown monster, or one without a hit number, falls at the first hit. Setting health also
    // lifts the block on taps.
    health = monster && monster->num_hits() ? *monster->num_hits() : 1;
}

void PrizeCaveSceneBase::leaveScene() {
    const Ref<UINavScene> navigation = UINavScene::GetInstance();
    // Goes back to the navigation screens only if some are stacked and they were not entered from
    // this very scene; otherwise it opens the cave's root document over the city.
    if (navigation && navigation->getStackSize() > 0 && navigation->last_scene != getName()) {
        SceneManager::GetInstance().setActiveScene("UINav", true);
        return;
    }
    SceneManager::GetInstance().setActiveScene("City", true);
    const Ref<City> city = City::current();
    const auto building = city ? city->getLowestLevelBuildingInfo("building_u_dungeon") : nullptr;
    pushDocument("prize_cave_root.rml", building ? building->toValue() : Value());
}

void PrizeCaveSceneBase::onEventUpdate(const Value& notification) {
    if (!notification["event_status"_k].isPresent() || notification["prize_cave_id"_k].integer() <= 0)
        return;
    const double count = rewards ? static_cast<double>(rewards->size()) : 0;
    // The longest time the listed hits could take, plus one more: 0.3 tap time, 0.2 delay and 9
    // rewards give 0.5 * 10 = 5 seconds. The random wait within it spreads the requests of players
    // notified together. Taps are blocked meanwhile, since flushing is set from the start.
    const double longest = (tap_time + delay_time.value_or(0)) * (count + 1);
    callFlushCave(Random::GetInstance().number(0, longest), std::nullopt);
}

std::size_t PrizeCaveSceneBase::countNodes() const {
    std::size_t count = 0;
    // The lambda receives itself as a parameter in order to recurse. Each layer counts as a node
    // too, so a layer with three childless children adds 4; background layers are left out.
    const auto walk = [&count](const auto& self, const Ref<scenegraph::Node>& node) -> void {
        ++count;
        for (const Ref<scenegraph::Node>& child : node->getChildren())
            self(self, child);
    };
    if (hudLayer)
        walk(walk, hudLayer);
    for (const Ref<scenegraph::Layer>& layer : monsterLayers)
        walk(walk, layer);
    return count;
}

} // namespace veldrane
