/*
 * Runs the realm overview, a scrollable map of provinces and of portals to other isolation groups.
 * Records and server answers are mirrored into entries by updateSyncedData, which rebuilds them
 * only when something shown has changed and marks the scene dirty. The next setupObjects, called
 * from onUpdate or onBeginScene, then places the entries through the current locator and sets up
 * backgrounds and scroller. Cursor input goes to the scroller, and a tap is matched against the
 * entries' nodes to open an enter bar or the info popup. What onLoad creates lasts until onUnload,
 * while the timer bar and the tap documents are closed in onEndScene.
 */
#include "game/world/provinces/realm/ProvinceScene.h"

#include "base/Log.h"
#include "base/Numbers.h"
#include "base/ScopeExit.h"
#include "framework/core/tasks/TaskScheduler.h"
#include "framework/data/GameFeatureProvince.h"
#include "framework/data/SheetConstants.h"
#include "framework/engine/Localizator.h"
#include "framework/engine/ZRGraphics.h"
#include "framework/engine/audio/Sounds.h"
#include "framework/net/NetController.h"
#include "framework/scene/GameSceneUtils.h"
#include "framework/ui/widgets/Popup.h"
#include "game/app/flow/ResumeController.h"
#include "game/city/City.h"
#include "game/city/Empire.h"
#include "game/hud/UIBottomBar.h"
#include "game/world/WorldScene.h"
#include "game/world/WorldUtils.h"
#include "game/world/provinces/Province.h"
#include "game/world/provinces/ProvinceSource.h"
#include "game/world/provinces/realm/ProvinceDocuments.h"
#include "platform/app/ServerTime.h"
#include "platform/gfx/Window.h"
#include "platform/input/Events.h"
#include "platform/rml/Document.h"
#include "platform/scenegraph/camera/Camera.h"
#include "platform/scenegraph/camera/Scrollers.h"
#include "platform/scenegraph/graph/Layer.h"
#include "platform/scenegraph/graph/Node.h"
#include "platform/scenegraph/particles/ParticleContext.h"

#include <fmt/core.h>

#include <cmath>
#include <numbers>
#include <unordered_map>

namespace veldrane {

using namespace scenegraph;

namespace ProvinceSceneVariant {

std::vector<Ref<Province>> GetProvinces(int isolationGroupId) {
    return ProvinceSource::AllForIsolationGroupId(isolationGroupId);
}

// Without the feature, provinces stand where their records say and groups at the origin. With it,
// the single status set makes the three listed statuses the inner group, other provinces the
// second and portals the last. Five inner provinces give a radius of 0.65 + (5 - 4) * 0.6 = 1.25,
// and up to six in the second group then stand at 1.25 + 1.4 = 2.65.
Ref<ProvinceLocator> GetLocator(ProvinceLocator::ProvinceSource provinces, ProvinceLocator::GroupSource groups) {
    if (!GameFeatureProvince::isActive("ReorderProvinceMapFeature"))
        return make<ProvinceLocator>(std::move(provinces), std::move(groups));
    return make<ProvinceCircleLocator>(
        std::move(provinces), std::move(groups),
        std::vector<std::set<int>>{
            {Province::kStatusSuperWonder, Province::kStatusTreasureKingdom, Province::kStatusRegionalSuperWonder}},
        ProvinceCircleLocator::Radii{
            .center = 0.65, .regular = 1.0, .additional = 0.2, .center_additional = 0.6, .first_regular = 1.4});
}

} // namespace ProvinceSceneVariant

// Gives null when there is no scene manager, or when the scene under this name is missing or of
// another type.
Ref<ProvinceScene> ProvinceScene::GetInstance() {
    SceneManager* scenes = SceneManager::Existing();
    return scenes ? Ref<ProvinceScene>(dynamic_cast<ProvinceScene*>(scenes->getScene(GetName()).get()))
                  : Ref<ProvinceScene>();
}

void ProvinceScene::onAppForeground() {
    const Ref<ProvinceScene> scene = GetInstance();
    // The scene can exist without being the active one; then the return to the foreground changes
    // nothing here.
    if (scene && SceneManager::GetInstance().getActiveSceneName() == GetName())
        scene->updateSyncedData();
}

ProvinceScene::ProvinceScene() : QelvaneScene(std::string(GetName())) {
    showMarchesHotKey = true;
    showGameEvent = showGameEventButtons = showResBar = false;
    const Ref<Empire> empire = Empire::current();
    // The overview opens on the player's own isolation group, or on group 0 while there is no
    // empire.
    active_province_isolation_group_id = empire ? empire->isolation_id() : 0;
    margin_x = SheetConstants::GetNumber("WORLDART", "PROVINCE_MARGIN_X", 170);
    margin_y = SheetConstants::GetNumber("WORLDART", "PROVINCE_MARGIN_Y", 170);
    resetExtents();
    blinker.emplace(*this);
    resetPerLoad();
}

ProvinceScene::~ProvinceScene() = default;

// Forgets the state of an earlier load without closing documents or unloading entries; onEndScene
// and onUnload do that. The lists isolation_groups and provinces_from_other_isos are not touched,
// so a new load starts with what the last answers brought.
void ProvinceScene::resetPerLoad() {
    province_info.clear();
    isolation_group_info.clear();
    province_bar = timer_bar = province_enter = isolation_group_enter = info_popup = {};
    scroller = {};
    cancelLoader();
    dirty = true;
    small_text_nodes.clear();
    node_inserted_small_texts.clear();
    ur_here_nodes.clear();
    node_inserted_ur_here.clear();
    next_ur_here = 1;
    superwonder_countdown_text_nodes.clear();
    battlearena_countdown_text_nodes.clear();
    current_province_id = 0;
    current_block = {0, 0};
    tournament_title_timer.clear();
    locator = {};
}

SoundEntry ProvinceScene::getSceneMusic() const {
    return Sounds::provinceMusic;
}

bool ProvinceScene::onBackPressed() {
    WorldUtils::EnterWorldScene();
    return false;
}

// The provinces of the active group, followed by those fetched from other groups when that feature
// is on. Both the locator and updateSyncedData draw on this list, so they work from the same
// provinces.
std::vector<Ref<Province>> ProvinceScene::getProvinces() const {
    std::vector<Ref<Province>> provinces = ProvinceSceneVariant::GetProvinces(active_province_isolation_group_id);
    if (GameFeatureProvince::isActive("ProvinceMapShowAllIsoProvinceFeature"))
        provinces.insert(provinces.end(), provinces_from_other_isos.begin(), provinces_from_other_isos.end());
    return provinces;
}

// The old locator is shut down first so that it stops laying out on record changes. The new one
// gets its own copy of the groups, so a later change to isolation_groups reaches it only through
// another call. A circle locator lays out as it is made, so the province lists must be filled
// before.
void ProvinceScene::replaceLocator(const std::vector<Value>& groups) {
    if (locator)
        locator->shutdown();
    locator = ProvinceSceneVariant::GetLocator(guard([this] { return getProvinces(); }), [groups] { return groups; });
}

void ProvinceScene::setActiveProvinceIsolationGroupId(int groupId) {
    active_province_isolation_group_id = groupId;
    // Set here as well as in updateSyncedData, so that the next frame lays out again even if the
    // comparison there finds no difference.
    dirty = true;
    updateSyncedData();
}

bool ProvinceScene::onLoad() {
    if (!QelvaneScene::onLoad())
        return false;
    resetPerLoad();
    // Done before any path below reaches updateSyncedData, with the groups known from an earlier
    // load, if there are any.
    replaceLocator(isolation_groups);
    setupCamera();
    int order = 0;
    // Each layer takes the next order number, and the list lets cleanupObjectInfo and onUnload go
    // over the layers without naming them.
    const auto add = [&](std::string name, gfx::Blend blend) {
        const auto layer = make<Layer>(LayerOptions{
            .name = std::move(name), .sortMode = SortMode::BackToFrontZ, .order = order++, .blend = blend});
        addLayer(layer);
        layers.push_back(layer);
        return layer;
    };
    // The colour is added unscaled, as premultiplied alpha needs it; the text layers below scale
    // it by their source alpha instead.
    modelLayer = add({}, {gfx::BlendFactor::One, gfx::BlendFactor::OneMinusSourceAlpha});
    if (ProvinceSceneVariant::HAS_TEXT_BG)
        plateLayer = add({}, {gfx::BlendFactor::One, gfx::BlendFactor::OneMinusSourceAlpha});
    else
        ++order;
    bigTextLayer = add("Big Text", {gfx::BlendFactor::SourceAlpha, gfx::BlendFactor::OneMinusSourceAlpha});
    smallTextLayer = add("Small Text", {gfx::BlendFactor::SourceAlpha, gfx::BlendFactor::OneMinusSourceAlpha});
    addLight(GameSceneUtils::CreateGroundLight(), 0);
    addLight(GameSceneUtils::CreateSunLight(), 1);
    // These subscriptions are kept in _whileLoaded, which onUnload clears, so their life is tied
    // to the load and not to the scene object.
    _whileLoaded.push_back(Province::_addClassListener(guard([this] { updateSyncedData(); })));
    _whileLoaded.push_back(
        ResumeController::GetInstance().registerFor(ResumeController::kForegroundNotif, [] { onAppForeground(); }));
    province_bar = loadDocument(ProvinceDocuments::kProvinceBar);
    if (province_bar)
        province_bar->Hide();
    cxt = createParticleContext();
    battle_arena_fx.clear();
    // The overview shows every province of the group, so a sync that gave up is tried again here.
    Province::verifySync();
    // Only one path is taken: with both features on, the other groups' provinces are fetched and
    // the group list is not. The two requests build the view once they end, in an answer or an
    // error; the last path builds its entries at once.
    if (GameFeatureProvince::isActive("ProvinceMapShowAllIsoProvinceFeature"))
        getAllIsoProvinces();
    else if (GameFeatureProvince::isActive("ProvinceMapIsoGroupsFeature"))
        getAllIsoGroups();
    else
        updateSyncedData();
    // A press left over from an earlier visit must not turn the next cursor release into a tap.
    moveScreenOnCursorUp = false;
    return true;
}

void ProvinceScene::getAllIsoProvinces() {
    NetController::GetInstance().netRequest({.controller = "province",
                                             .action = "get_provinces_from_other_isos",
                                             .callback = guard([this](const Value& answer) {
                                                 // The answer replaces the earlier list, so a second
                                                 // load does not show the same provinces twice.
                                                 provinces_from_other_isos.clear();
                                                 for (const Value& record : answer.items()) {
                                                     // The mark below is set on a copy, which leaves the
                                                     // answer's own record as it came.
                                                     Value data = deepCopy(record);
                                                     data.set("is_other_iso_province", true);
                                                     // A record that could not be made is left out, not shown.
                                                     if (Ref<Province> province =
                                                             Province::CreateProvinceFromData(data))
                                                         provinces_from_other_isos.push_back(std::move(province));
                                                 }
                                                 // The order matters: the locator needs the new
                                                 // provinces, updateSyncedData makes entries of them,
                                                 // and onUpdate(0) places those entries at once
                                                 // instead of in the next frame. Only then is there a
                                                 // position to scroll to.
                                                 replaceLocator(isolation_groups);
                                                 updateSyncedData();
                                                 onUpdate(0);
                                                 if (const Ref<City> city = City::current(); city && city->map())
                                                     scrollToProvince(city->province_id(), false);
                                             }),
                                             ._onError = guard([this](const NetError&) {
                                                 // Without the other realms the player's own is laid out all the
                                                 // same, so that the view has somewhere to go.
                                                 replaceLocator(isolation_groups);
                                                 updateSyncedData();
                                                 onUpdate(0);
                                                 if (const Ref<City> city = City::current(); city && city->map())
                                                     scrollToProvince(city->province_id(), false);
                                             }),
                                             ._silent = true,
                                             ._owner = this});
}

void ProvinceScene::getAllIsoGroups() {
    // The scene began before the answer with nothing laid out, so its scroll to the city found no province; once the
    // groups are laid out the view goes to the city's province, as it does after the other realms' provinces come.
    const auto ended = [this] {
        replaceLocator(isolation_groups);
        updateSyncedData();
        onUpdate(0);
        if (const Ref<City> city = City::current(); city && city->map())
            scrollToProvince(city->province_id(), false);
    };
    NetController::GetInstance().netRequest({.controller = "province",
                                             .action = "get_all_nonempty_province_isolation_groups",
                                             .callback = guard([this, ended](const Value& answer) {
                                                 // Cleared only when an answer has come. After an
                                                 // error the groups known before stay, and the view
                                                 // is laid out with them in the same way.
                                                 isolation_groups.clear();
                                                 for (const Value& group : answer.items())
                                                     isolation_groups.push_back(group);
                                                 ended();
                                             }),
                                             ._onError = guard([ended](const NetError&) { ended(); }),
                                             ._noqueue = true,
                                             ._silent = true,
                                             ._owner = this});
}

// Compares what is shown with the current records and rebuilds the entries if they differ. The
// visible province ids, the other groups' ids in their order, and the fields named in
// update_data_keys count as a difference. Returns true after a rebuild; otherwise the entries and
// their nodes stay as they are.
bool ProvinceScene::updateSyncedData() {
    const std::vector<Ref<Province>> source = getProvinces();
    std::set<int> visible;
    // The plain pointers are good only while source holds the provinces, that is, within this
    // call.
    std::unordered_map<int, const Province*> byId;
    for (const Ref<Province>& province : source) {
        byId.emplace(province->province_id(), province.get());
        if (province->isVisible())
            visible.insert(province->province_id());
    }
    std::set<int> shown;
    for (const Entry& entry : province_info)
        shown.insert(entry.province->province_id());
    std::vector<int> wantedGroups;
    for (const Value& group : isolation_groups)
        if (group["group_id"_k].integer() != active_province_isolation_group_id)
            wantedGroups.push_back(group["group_id"_k].integer());
    std::vector<int> shownGroups;
    for (const Entry& entry : isolation_group_info)
        shownGroups.push_back(entry.group["group_id"_k].integer());
    bool changed = visible != shown || wantedGroups != shownGroups;
    // The fields are compared only if the id sets match, which is what lets at() find every entry.
    // If {1, 2} is shown and {1, 3} is visible, changed is already true and province 2 is never
    // looked up.
    for (std::size_t index = 0; !changed && index < province_info.size(); ++index) {
        const Entry& entry = province_info[index];
        const Province& record = *byId.at(entry.province->province_id());
        for (const std::string_view key : update_data_keys)
            changed = changed || record.field(Key(key)) != entry.watched[Key(key)];
    }
    if (!changed)
        return false;
    // The old entries are unloaded before new ones are added, so the lists do not hold a province
    // twice.
    cleanupObjectInfo();
    for (const Ref<Province>& province : source) {
        if (!province->isVisible())
            continue;
        Entry entry{.province = province};
        // Keeps the field values this entry is built from; the next call compares the records
        // against them.
        entry.watched = Value::map();
        for (const std::string_view key : update_data_keys)
            entry.watched.set(Key(key), province->field(Key(key)));
        computeDisplayStrings(entry);
        province_info.push_back(std::move(entry));
    }
    std::vector<Value> groups;
    for (const Value& group : isolation_groups) {
        // The active group is on the map as its provinces, so it gets no portal.
        if (group["group_id"_k].integer() == active_province_isolation_group_id)
            continue;
        isolation_group_info.push_back(Entry{.group = group});
        groups.push_back(group);
    }
    // The locator is given the same filtered groups, so the portal ring has no gap where the
    // active group would stand.
    replaceLocator(groups);
    dirty = true;
    return true;
}

// The pointer leads into province_info and is good only until the list is next rebuilt or cleared.
// An unknown id gives null and a warning.
ProvinceScene::Entry* ProvinceScene::getProvinceNodeInfo(int provinceId) {
    for (Entry& entry : province_info)
        if (entry.province->province_id() == provinceId)
            return &entry;
    log::warning("Could not find province %s", provinceId);
    return nullptr;
}

ProvinceScene::Entry* ProvinceScene::getIsolationGroupNodeInfo(int groupId) {
    for (Entry& entry : isolation_group_info)
        if (entry.group["group_id"_k].integer() == groupId)
            return &entry;
    log::warning("Could not find isolation group %s", groupId);
    return nullptr;
}

// Works with no loader running too, so callers need not check first.
void ProvinceScene::cancelLoader() {
    if (async_loader)
        async_loader->cancel();
    async_loader = {};
}

// The range starts inside out, with the low edges far above the high ones, so that the first
// position taken in by minimum and maximum can replace both.
void ProvinceScene::resetExtents() {
    province_leftmost = province_lowermost = 4294967295.0;
    province_rightmost = province_uppermost = -4294967295.0;
}

// Empties the map but keeps the layers, the documents and the record lists. The loader is
// cancelled before the entries it may be working for go away, and the entries are unloaded while
// the lists still hold them. Setting dirty at the end makes the next setupObjects build anew.
void ProvinceScene::cleanupObjectInfo() {
    cancelLoader();
    for (Entry& entry : province_info)
        unloadObjectInfo(entry);
    for (Entry& entry : isolation_group_info)
        unloadObjectInfo(entry);
    province_info.clear();
    isolation_group_info.clear();
    for (const Ref<Layer>& layer : layers)
        layer->removeAllChildren();
    backgrounds.clear();
    small_text_nodes.clear();
    node_inserted_small_texts.clear();
    ur_here_nodes.clear();
    node_inserted_ur_here.clear();
    next_ur_here = 1;
    superwonder_countdown_text_nodes.clear();
    battlearena_countdown_text_nodes.clear();
    wonder_countdown_ani_nodes.clear();
    plates_tall.reset();
    current_province_id = 0;
    loaded_around.reset();
    resetExtents();
    dirty = true;
}

// Does the layout at most once for each time the scene is marked dirty, and not at all before
// onLoad has made the model layer. Calling it again without a change therefore costs nothing.
void ProvinceScene::setupObjects() {
    if (!modelLayer || !dirty)
        return;
    // Cleared before the work, so that a change marked during the layout is kept for the next
    // frame.
    dirty = false;
    {
        // What the layout loads belongs to the scene and is let go with it.
        pushTextureGroup();
        // Closes the texture group on every way out of the block, so that later loads do not land
        // in it.
        const ScopeExit pop([this] { popTextureGroup(); });
        for (Entry& entry : province_info)
            _getPositionOfEachProvince(entry);
        for (Entry& entry : isolation_group_info)
            _getPositionOfEachIsolationGroup(entry);
        _updateYouAreHereText();
        _updateLocator();
        _setupBackgrounds();
        _setupScroller();
    }
    current_block = {0, 0};
}

void ProvinceScene::onBeginScene() {
    QelvaneScene::onBeginScene();
    async_loader = {};
    // Fingers held when the scene was last left must not be handed to this visit's scroller.
    fingers.clear();
    // Must come before the scroll and the loading below, which need placed entries.
    setupObjects();
    // The scene's flags keep the rest of the HUD away, but the bottom bar is the way back to the city. The realm is a
    // page of its own: its labels pass under the bar rather than showing through it.
    UIBottomBar::GetInstance().setDisplayModeShow();
    // onEndScene turns this off again, since the bottom bar is shared with other scenes.
    UIBottomBar::GetInstance().enableSolidBg(true);
    hideButtons();
    if (const Ref<City> city = City::current(); city && city->map())
        scrollToProvince(city->province_id(), false);
    loadVisibleObjects(false);
    updateSuperWonderContestedTime();
    updateWonderAnimation();
    updateBattleArenaContestedTime();
    _updateLocator();
    show_detail_info = true;
    blink = 0;
    blink_direction = 1;
    timer_bar = loadDocument(ProvinceDocuments::kTimerBar);
    // Starts hidden; positionCoordsBar shows it only if it has an event timer to show.
    if (timer_bar) {
        timer_bar->Hide();
        positionCoordsBar();
    }
}

void ProvinceScene::onUpdate(double dt) {
    QelvaneScene::onUpdate(dt);
    if (dirty && modelLayer) {
        // A new layout may bring a new scroller, so the view's position and zoom are saved here
        // and restored below. Otherwise a changed record would move the map under the player. With
        // no scroller yet, the zero point is used.
        const PointF remembered = scroller ? scroller->getScrollPosition() : PointF{};
        const double zoom = getZoomLevel();
        setupObjects();
        if (scroller)
            scroller->scrollTo(remembered, false, zoom);
        // Fingers still on the screen are announced to the scroller again, so that a drag goes on
        // across the new layout. This is what holdFingers keeps them for.
        if (scroller && !fingers.empty())
            scroller->processCursorsDown(fingers, fingers_at);
        // A loader started for the old layout is stopped before the visible objects are loaded for
        // the new one.
        cancelLoader();
        loadVisibleObjects(false);
        _updateLocator();
    }
    _updateYouAreHereText();
    if (scroller) {
        // The scroller moves first, then the camera follows, and the background is chosen for the
        // position reached in this frame.
        scroller->update(dt);
        scroller->setCameraPosition();
        updateBackground(getScrollToWorld(scroller->getScrollPosition()));
    }
    updateDetailTexts();
    updatePlates();
    advanceBlink(dt);
}

void ProvinceScene::onEndScene() {
    QelvaneScene::onEndScene();
    UIBottomBar::GetInstance().enableSolidBg(false);
    runSuperWonderCountdownTimer(false);
    runBattleArenaCountdownTimer(false);
    // Goes over pointers to the members, so that each member itself is emptied and the next tap
    // loads its document anew. The province bar is not among them: onLoad made it, and onUnload
    // closes it.
    for (Ref<rml::Document>* document : {&timer_bar, &province_enter, &isolation_group_enter, &info_popup}) {
        if (*document)
            (*document)->Close();
        *document = {};
    }
    cancelLoader();
}

void ProvinceScene::onUnload() {
    QelvaneScene::onUnload();
    // From here on, record changes no longer set off a layout for a scene that is being taken
    // down.
    if (locator)
        locator->shutdown();
    // Needs the layers, whose children it removes, so it comes before they are removed themselves.
    cleanupObjectInfo();
    // The timers are cancelled one by one before the map lets go of them.
    for (auto& [id, timer] : tournament_title_timer)
        timer->cancel();
    tournament_title_timer.clear();
    // Empties the slot while handing its layer to removeLayer; the named members below are further
    // references and have to be dropped too.
    for (Ref<Layer>& layer : layers)
        removeLayer(std::exchange(layer, nullptr));
    layers.clear();
    modelLayer = plateLayer = bigTextLayer = smallTextLayer = {};
    scroller = {};
    _whileLoaded.clear();
    if (province_bar)
        province_bar->Close();
    province_bar = {};
    if (cxt) {
        cxt->killAllEmitters();
        // A negative id means that there is no such emitter.
        if (super_wonder_fx >= 0)
            cxt->killEmitter(super_wonder_fx);
    }
    cxt = {};
    // Emitter ids belong to the context just dropped, so a later load must not pass the old one to
    // its new context.
    super_wonder_fx = -1;
    backgrounds.clear();
}

// Input.

void ProvinceScene::onCursorDown(const input::Cursor& cursor) {
    // The fingers are noted even without a scroller, so that one made by a later layout can still
    // pick them up.
    holdFingers(cursor);
    if (scroller)
        scroller->processCursorsDown(cursor.locations, cursor.timestamp);
}

void ProvinceScene::holdFingers(const input::Cursor& cursor) {
    fingers = cursor.locations;
    fingers_at = cursor.timestamp;
}

// Another finger starts the gesture again from the full set of fingers, as does a finger lifted
// while others stay down.
void ProvinceScene::onCursorAdd(const input::Cursor& cursor) {
    onCursorDown(cursor);
}

void ProvinceScene::onCursorRemove(const input::Cursor& cursor) {
    onCursorDown(cursor);
}

void ProvinceScene::onCursorMove(const input::Cursor& cursor) {
    holdFingers(cursor);
    if (scroller)
        scroller->processCursorsMoved(cursor.locations, cursor.timestamp);
    // An open bar or popup belongs to the spot that was tapped, so moving the map puts it away.
    hideButtons();
}

void ProvinceScene::onCursorPress(const input::Cursor&) {
    // Only notes the press; the tap is carried out in onCursorUp.
    moveScreenOnCursorUp = true;
}

void ProvinceScene::onCursorUp(const input::Cursor& cursor) {
    fingers.clear();
    if (scroller)
        scroller->processCursorsUp(cursor.timestamp);
    // Reads and clears the mark in one step, so one press leads to one tap, and a release without
    // a press only ends the scrolling.
    if (std::exchange(moveScreenOnCursorUp, false))
        moveScreenToCursorLocation(cursor.changedLocation);
}

void ProvinceScene::onCursorScroll(const input::Cursor& cursor) {
    if (scroller)
        scroller->processCursorsScrolled(cursor.wheelDelta, cursor.changedLocation);
}

void ProvinceScene::onCursorMagnify(const input::Cursor& cursor) {
    if (scroller)
        scroller->processCursorsMagnified(cursor.magnifyDelta, cursor.changedLocation);
}

// An entry without a node counts as not touched. The node's place is converted from window to
// device coordinates because the cursor's location and the radius are in those.
bool ProvinceScene::touchedInRadius(const Ref<Node>& node, PointF deviceLocation, double radius) const {
    if (!node || !getCamera())
        return false;
    const PointF screen = ZRGraphics::windowToDevice(node->getScreenPosition(*getCamera()));
    return std::hypot(screen.x - deviceLocation.x, screen.y - deviceLocation.y) <= radius;
}

void ProvinceScene::moveScreenToCursorLocation(PointF deviceLocation) {
    // While the scene is dirty the nodes are about to be replaced, so a tap on them is dropped.
    if (dirty || !getCamera())
        return;
    // The reach follows the zoom: a touch_radius of 50 at zoom 0.5 reaches 25, and 50 for the
    // super wonder types, whose reach is doubled. The first entry within reach wins, not the
    // nearest, and provinces are tried before groups.
    const double radius = touch_radius * getZoomLevel();
    for (const Entry& entry : province_info) {
        const double reach = entry.province->isSuperWonderType() ? radius * 2 : radius;
        if (touchedInRadius(entry.node, deviceLocation, reach))
            return moveScreenToProvince(entry);
    }
    for (const Entry& entry : isolation_group_info)
        if (touchedInRadius(entry.node, deviceLocation, radius))
            return moveScreenToIsolationGroup(entry);
}

void ProvinceScene::moveScreenToProvince(const Entry& entry) {
    scrollToProvince(entry.province->province_id(), true);
    if (GameFeatureProvince::isActive("ProvinceMapInfoPopupFeature"))
        showInfoPopup(entry.province->province_id(), entry.province->isolation_id(), entry);
    else
        showProvinceButton(entry);
}

void ProvinceScene::moveScreenToIsolationGroup(const Entry& entry) {
    scrollToObjectPosition(worldPositionOf(entry), true);
    const int groupId = entry.group["group_id"_k].integer();
    if (GameFeatureProvince::isActive("ProvinceMapInfoPopupFeature")) {
        // The missing province id makes the popup describe the group.
        showInfoPopup(std::nullopt, groupId, entry);
        return;
    }
    const Value params{{"selected_isolation_group_id", groupId}};
    if (withParams(isolation_group_enter, ProvinceDocuments::kIsolationGroupEnter, params))
        isolation_group_enter->Show();
}

// Answers whether the province is still closed, and if so also puts up the popup that says so.
// Callers therefore just return on true. Dummy provinces are closed whatever features are on.
bool ProvinceScene::comingSoon(const Entry& entry) {
    const Province& province = *entry.province;
    const bool soon =
        (!GameFeatureProvince::isActive("SuperWonderFeature") && province.isSuperWonder()) ||
        (!GameFeatureProvince::isActive("RegionalSuperWonderFeature") && province.isRegionalSuperWonder()) ||
        province.isDummyProvince();
    if (!soon)
        return false;
    hideButtons();
    Popup::LoadModal(ProvinceDocuments::kComingSoonPopup);
    return true;
}

/// Whether the deployment keeps the player from visiting that province.
bool forbidsVisit(const Province& province) {
    if (ProvinceSceneVariant::ALLOW_VISIT_OTHER_PROVINCE)
        return false;
    const Ref<Empire> empire = Empire::current();
    // A regional super wonder, a province whose contention has started and the player's home
    // province stay open. Without an empire there is no home, so only the first two do.
    return !province.isRegionalSuperWonder() && !province.hasContentionStarted() &&
           (!empire || empire->home_province_id() != province.province_id());
}

// Fills the popup for a province, or for an isolation group when no province id is given. Optional
// facts are left out of the parameters rather than sent empty.
void ProvinceScene::showInfoPopup(std::optional<int> provinceId, int isolationGroupId, const Entry& entry) {
    const Ref<Empire> empire = Empire::current();
    const int ownGroup = empire ? empire->isolation_id() : 0;
    // These hold for both cases; for a province, show_enter_buttons is set again below according
    // to forbidsVisit.
    Value params{{"selected_isolation_group_id", isolationGroupId},
                 {"info_img", entry.image_name},
                 {"info_img_type", entry.image_name_type},
                 {"show_enter_buttons", true},
                 {"is_own_isolation_group", ownGroup == isolationGroupId}};
    if (provinceId && entry.province) {
        if (comingSoon(entry))
            return;
        const Province& province = *entry.province;
        params.set("selected_province_id", *provinceId);
        params.set("show_enter_buttons", !forbidsVisit(province));
        // Dummy provinces and those of other groups go by the name in their record. The rest are
        // looked up by id, with the record's name as the fallback.
        params.set("main_name", province.isDummyProvince() || province.isOtherIsoProvince()
                                    ? province.name()
                                    : Province::getProvinceName(province.province_id()).value_or(province.name()));
        params.set("sub_name", localize("isolation_group_name", {{"group_id", province.isolation_id()}}));
        if (!entry.alliance_display_string.empty())
            params.set("ruling_guild_name", entry.alliance_display_string);
        if (!entry.owner_display_string.empty())
            params.set("emperor_name", entry.owner_display_string);
        // Whole days only: 2.7 days show as 2, and a province open for less than a day gets no
        // age.
        if (const int age = toInt(std::floor(province.getOpenAgeInDays())); age > 0)
            params.set("age", age);
    } else {
        params.set("main_name", localize("isolation_group_name", {{"group_id", isolationGroupId}}));
        // Both times are in seconds, so a group made 216000 seconds ago is 2.5 days old and shows
        // 2. On its first day, or with a creation time still ahead, the age is left out.
        const double days = std::floor((serverTime() - entry.group["created_ts"_k].number()) / 86400);
        if (days > 0)
            params.set("age", days);
    }
    if (withParams(info_popup, ProvinceDocuments::kInfoPopup, params))
        info_popup->Show();
}

void ProvinceScene::showProvinceButton(const Entry& entry) {
    if (comingSoon(entry))
        return;
    // The enter bar has nothing else to offer, so a forbidden province also puts away a bar left
    // from an earlier tap. The info popup, in contrast, still opens, without its enter buttons.
    if (forbidsVisit(*entry.province))
        return hideButtons();
    const Value params{{"selected_province_id", entry.province->province_id()}};
    if (!withParams(province_enter, ProvinceDocuments::kEnterBar, params))
        return;
    const Ref<Empire> empire = Empire::current();
    // Entering is enabled only while the overview shows the player's own group; without an empire
    // it stays disabled.
    ProvinceDocuments::EnterProvinceEnable(province_enter,
                                           empire && empire->isolation_id() == active_province_isolation_group_id);
    province_enter->Show();
}

// Loads the document at its first use and afterwards only passes it new parameters. The result
// refers to the caller's own member, which is still null if loading failed, so callers test it
// before showing anything.
const Ref<rml::Document>& ProvinceScene::withParams(Ref<rml::Document>& document, std::string_view page,
                                                    const Value& params) {
    if (!document)
        document = loadDocument(page, params);
    else
        ProvinceDocuments::RefreshParams(document, params);
    return document;
}

// Hides the documents instead of closing them, so the next tap can reuse them through withParams.
void ProvinceScene::hideButtons() {
    for (const Ref<rml::Document>& document : {province_enter, isolation_group_enter, info_popup})
        if (document && document->IsShown())
            document->Hide();
}

// Puts the timer bar right above the bottom bar. The height is divided by the point scale because
// the property is set in points: a height of 120 at a scale of 2 gives "60pt". The timer bar must
// be loaded before this is called.
void ProvinceScene::positionCoordsBar() {
    const double bottom = UIBottomBar::GetInstance().getHeight() / ZRGraphics::getPTScale();
    if (const Ref<rml::Element> body = timer_bar->GetElementById("timer_bar"))
        body->SetProperty("bottom", fmt::format("{}pt", bottom));
    // Without an event timer the bar is left as it is, which is hidden when onBeginScene calls
    // this.
    if (ProvinceDocuments::HasEventTimer(timer_bar))
        timer_bar->Show();
}

} // namespace veldrane
