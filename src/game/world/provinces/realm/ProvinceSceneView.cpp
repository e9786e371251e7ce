/*
 * Builds and runs the map of provinces and isolation groups. Grid positions from the locator
 * become world positions, whose extremes set the scroll area; the camera and scroller then decide
 * which entries are near enough to get a model, text containers, a plate and effects. As the
 * camera moves, updateBackground shifts the background tiles and spawns a loader task that sets up
 * near entries and drops far ones. Both work on the Entry records in province_info and
 * isolation_group_info, whose loaded flag and node references record what is on screen. The camera
 * has to be set up before the scroller, which uses camera_height.
 */
#include "base/Numbers.h"
#include "framework/core/tasks/TaskScheduler.h"
#include "framework/data/GameFeatureProvince.h"
#include "framework/data/SheetConstants.h"
#include "framework/data/StaticClass.h"
#include "framework/engine/ZRGraphics.h"
#include "game/city/City.h"
#include "game/city/Empire.h"
#include "game/events/GameEvents.h"
#include "game/world/WorldScene.h"
#include "game/world/WorldUtils.h"
#include "game/world/provinces/Province.h"
#include "game/world/provinces/ProvinceTitle.h"
#include "game/world/provinces/realm/ProvinceScene.h"
#include "game/world/tiles/TileConstants.h"
#include "game/world/tiles/delegates/TileDelegates.h"
#include "platform/app/ServerTime.h"
#include "platform/app/ZRTimer.h"
#include "platform/gfx/Window.h"
#include "platform/scenegraph/camera/Camera.h"
#include "platform/scenegraph/camera/Scrollers.h"
#include "platform/scenegraph/graph/AnimatedSprite.h"
#include "platform/scenegraph/graph/CompositeSprite.h"
#include "platform/scenegraph/graph/Layer.h"
#include "platform/scenegraph/graph/Node.h"
#include "platform/scenegraph/graph/Sprite.h"
#include "platform/scenegraph/graph/SpriteNode.h"
#include "platform/scenegraph/particles/ParticleContext.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace veldrane {

using namespace scenegraph;

namespace {

constexpr std::string_view kBackgroundTexture = "province_map_background.png";
constexpr std::string_view kCityMarker = "locator";
const ColorB kGlow{255, 90, 90, 255};
const ColorB kWhite{255, 255, 255, 255};
constexpr std::string_view kFireworks = "fx_fireworks_01.pex";
/// Three emitters at each of these offsets from an arena.
constexpr std::array<std::pair<float, float>, 4> kFireworkOffsets{{{-55, 25}, {-40, 75}, {30, 25}, {15, 75}}};
constexpr int kEmittersPerOffset = 3;

// Turns degrees into radians, which std::tan expects: 180 gives pi.
double degrees(double value) {
    return value * std::numbers::pi / 180;
}

} // namespace

namespace ProvinceSceneVariant {

// Picks art by wonder name id. A missing WonderNames class or an unknown id gives the generic
// icon. Despite its name it also serves regular wonders, because artOf falls through to it for
// each province that no earlier case claimed.
std::string GetNonRegularWonderImage(int wonderNameId) {
    const StaticClass* names = StaticData::FindClass("WonderNames");
    const StaticData* name = names ? names->Get(wonderNameId) : nullptr;
    if (!name)
        return "province_wonder_icon.png";
    return name->text(GameFeatureProvince::isActive("SecondPrestigeCityFeature") ? "image"_k : "icon_image"_k);
}

// A negative result means there is no emitter: setupModel then skips moving one to the super
// wonder.
int GetSuperWonderFxVariant(ParticleContext&) {
    return -1;
}

// Resets scale and colour, so a tint applied to the tile beforehand would be lost.
void OnProvinceSceneBackgroundVariant(Node& tile) {
    tile.setScale({1, 1, 1});
    tile.setColor(kWhite);
}

std::string InvaderWonderProvinceArt() {
    return SheetConstants::Get("WORLDART", "INVADER_WONDER_PROVINCE", "province_invader_icon.png");
}

} // namespace ProvinceSceneVariant

// Reports 1.0 until _setupScroller has created the scroller, so callers can convert positions
// early.
double ProvinceScene::getZoomLevel() const {
    return scroller ? scroller->getZoomLevel() : 1.0;
}

// True when the group on display is not the current empire's own, which is what greys the
// background tiles and models. Without a current empire nothing counts as foreign.
bool ProvinceScene::isForeignGroupShown() const {
    const Ref<Empire> empire = Empire::current();
    return empire && empire->isolation_id() != active_province_isolation_group_id;
}

// Gives the cell of a province or isolation group on a grid centred on 0, or a default position
// while there is no locator. Only province positions from a locator other than the circle one need
// shifting: there the cell at (kLocatorOrigin, kLocatorOrigin) becomes (0, 0). Shifting circle or
// group positions as well would move them off the map.
RealmPosition ProvinceScene::gridPositionOf(const Entry& entry) const {
    if (!locator)
        return {};
    const RealmPosition at = entry.isProvince() ? locator->getProvincePosition(*entry.province)
                                                : locator->getIsolationGroupPosition(entry.group);
    // The base locator hands over the server's grid, around its origin; the circle locator its own, around 0.
    const bool raw = entry.isProvince() && !dynamic_cast<const ProvinceCircleLocator*>(locator.get());
    return raw ? RealmPosition{at.x - kLocatorOrigin, at.y - kLocatorOrigin} : at;
}

// Scales the cell by the margins and flips y, since grid rows count downwards while world y grows
// upwards: cell (2, 3) lands at (2 * margin_x, -3 * margin_y). Has no side effects, unlike
// widenedPositionOf, so it suits lookups and load checks.
Vector3f ProvinceScene::worldPositionOf(const Entry& entry) const {
    const RealmPosition grid = gridPositionOf(entry);
    return {static_cast<float>(grid.x * margin_x), static_cast<float>(-grid.y * margin_y), 0};
}

// Returns the world position and also stretches the four grid bounds to include the entry.
// _setupScroller derives the scroll area from those bounds, so entries must pass through here
// before it runs. The bounds only ever grow here; they are not narrowed when entries go away.
Vector3f ProvinceScene::widenedPositionOf(const Entry& entry) {
    const RealmPosition grid = gridPositionOf(entry);
    province_leftmost = std::min(province_leftmost, grid.x);
    province_rightmost = std::max(province_rightmost, grid.x);
    province_lowermost = std::min(province_lowermost, grid.y);
    province_uppermost = std::max(province_uppermost, grid.y);
    return worldPositionOf(entry);
}

Vector3f ProvinceScene::_getPositionOfEachProvince(const Entry& entry) {
    return widenedPositionOf(entry);
}

Vector3f ProvinceScene::_getPositionOfEachIsolationGroup(const Entry& entry) {
    return widenedPositionOf(entry);
}

// Places the title icon 50 units above the entry's centre. Uses the position without widening the
// bounds, so title icons do not affect the scroll area.
Vector3f ProvinceScene::_getPositionOfEachTitle(const Entry& entry) const {
    return worldPositionOf(entry) + Vector3f{0, 50, 0};
}

void ProvinceScene::setupCamera() {
    const SizeF frame = gfx::Window::GetInstance().getFrame().size;
    touch_radius = frame.h / 10.5;
    const SizeF view = WorldScene::adjustViewArea(frame.w, frame.h);
    // The distance at which half the view height spans half the view angle, so the map plane at z
    // = 0 fills the view exactly. The scroller uses it as both its z offset and its measure of
    // half a view.
    camera_height = (view.h / 2) / std::tan(degrees(VIEW_ANGLE / 2));
    getCamera()->setPerspective(VIEW_ANGLE, view.w / view.h, 10, camera_height * 30);
}

// Needs camera_height from setupCamera and the grid bounds from widenedPositionOf. It builds a new
// scroller from them.
void ProvinceScene::_setupScroller() {
    const SizeF frame = gfx::Window::GetInstance().getFrame().size;
    const double ratio = camera_height / (frame.h * 0.5);
    const SizeF view = WorldScene::adjustViewArea(frame.w, frame.h);
    const double aspect = view.w / view.h;
    // The largest world y comes from the lowermost row because worldPositionOf negates y. Each
    // edge lies half a view beyond the outermost province, so that province can still be scrolled
    // to the centre: vertically half a view is camera_height, horizontally camera_height * aspect.
    map_scroll_max = {province_rightmost * margin_x + camera_height * aspect,
                      province_lowermost * -margin_y + camera_height, 0};
    // With a single row the area would be exactly 2 * camera_height tall, the same as the scroll
    // view, which leaves no vertical travel under clamping. Counting one more row adds margin_y at
    // the low edge. This must come before map_scroll_min is computed, and the changed bound stays
    // in the member.
    if (province_lowermost == province_uppermost)
        province_uppermost += 1;
    map_scroll_min = {province_leftmost * margin_x - camera_height * aspect,
                      province_uppermost * -margin_y - camera_height, 0};
    scenegraph::ScrollOptions options{
        .clampingX = true, .clampingY = true, .animating = true, .zooming = true, .minZoom = 0.8, .maxZoom = 1.0};
    // Scales the window so that its height becomes 2 * camera_height, the unit in which the area's
    // padding was measured: frame.h * camera_height / (frame.h * 0.5).
    const SizeF scrollView{frame.w * ratio, frame.h * ratio};
    const RectF area(map_scroll_min.x, map_scroll_min.y, map_scroll_max.x - map_scroll_min.x,
                     map_scroll_max.y - map_scroll_min.y);
    scroller = make<PerspectiveScroller>(getCamera(), scrollView, area, options);
    scroller->setDecelerateDuration(2.4);
    scroller->setDecelerateVelocityScale(0.40);
    scroller->setZoomOffset({0, 0, static_cast<float>(camera_height)});
    // A finger's point moves the view by what a point of the screen shows at zoom 1, so the map follows it.
    scroller->setScrollScaling({static_cast<float>(view.w / frame.w), static_cast<float>(view.h / frame.h)});
    scroller->setScrollWheelScaling(-0.2);
    scroller->setMagnifyScaling(-10);
}

Vector3f ProvinceScene::getScrollToWorld(PointF scroll) const {
    return scroller ? scroller->scrollToWorld(scroll) : Vector3f{0, 0, static_cast<float>(camera_height)};
}

// Converts at the given zoom, or at the current one if none is passed. Returns a default point
// while there is no scroller.
PointF ProvinceScene::getWorldToScroll(const Vector3f& world, std::optional<double> zoom) const {
    return scroller ? scroller->worldToScroll(world, zoom.value_or(getZoomLevel())) : PointF{};
}

void ProvinceScene::scrollToLocation(PointF scroll, bool animate) {
    if (scroller)
        scroller->scrollTo(scroll, animate, 1.0);
}

void ProvinceScene::scrollToObjectPosition(const Vector3f& world, bool animate) {
    // Converted at zoom 1.0 because scrollToLocation also scrolls to zoom 1.0; using the current
    // zoom would aim at a point that is wrong once the zoom has changed. The 40 added below shifts
    // the target off the view's centre.
    PointF scroll = getWorldToScroll(world, 1.0);
    scroll.y += 40;
    scrollToLocation(scroll, animate);
}

// Does nothing for a province that is not in the shown list. The entry need not be loaded, since
// its position comes from the grid and not from its node.
void ProvinceScene::scrollToProvince(int provinceId, bool animate) {
    if (const Entry* entry = getProvinceNodeInfo(provinceId))
        scrollToObjectPosition(worldPositionOf(*entry), animate);
}

// Removes the old tiles first, so it can be called again to rebuild the grid. All tiles share one
// sprite, so setting its dimensions once sizes them all.
void ProvinceScene::_setupBackgrounds() {
    for (const Ref<Node>& tile : backgrounds)
        tile->removeFromParent();
    backgrounds.clear();
    const auto sprite = make<Sprite>(kBackgroundTexture);
    const double scale = ZRGraphics::getTextureScale();
    const SizeF natural = sprite->getDimensions();
    // Dividing by the texture scale keeps the world size of a tile the same whatever resolution
    // the texture was loaded at.
    background_size = {natural.w / scale, natural.h / scale};
    sprite->setDimensions(background_size);
    const double w = background_size.w;
    const double h = background_size.h;
    for (int i = 1; i <= kBackgroundGrid * kBackgroundGrid; ++i) {
        const auto tile = make<SpriteNode>(sprite);
        // Tiles run row by row from the top left: i = 1 sits at (-1.5w, 2h), and i =
        // kBackgroundGrid + 1 starts the next row at (-1.5w, h).
        tile->setPosition({static_cast<float>(((i - 1) % kBackgroundGrid) * w - 1.5 * w),
                           static_cast<float>(-std::floor((i - 1) / kBackgroundGrid) * h + 2 * h), 0});
        tile->setSortOrder(i);
        // Must run before the grey tint, because it sets the colour back to white.
        ProvinceSceneVariant::OnProvinceSceneBackgroundVariant(*tile);
        if (isForeignGroupShown())
            tile->setColor(TileConstants::kColorGrey);
        modelLayer->addChild(tile);
        backgrounds.push_back(tile);
    }
}

// Keeps the fixed set of tiles under the camera by moving them in whole tile steps, which makes a
// small grid look endless. It also decides when to start the loader: on entering a new block, or
// after moving kReloadStep along either axis within one.
void ProvinceScene::updateBackground(const Vector3f& camera) {
    // No tile size is known before _setupBackgrounds, and dividing by zero would follow. Setting
    // dirty also keeps onDraw from drawing glows.
    if (background_size.w == 0 || background_size.h == 0) {
        dirty = true;
        return;
    }
    // Floor, not truncation, keeps blocks equally wide on both sides of 0: at a tile width of
    // 1000, x = -10 is block -1 and x = 10 is block 0. Truncation would put both in block 0.
    const std::pair<int, int> block{toInt(std::floor(camera.x / background_size.w)),
                                    toInt(std::floor(camera.y / background_size.h))};
    if (block == current_block) {
        // Within a block the camera may still bring entries into view; they are set up once it has gone a step.
        if (loaded_around &&
            std::max(std::abs(camera.x - loaded_around->x), std::abs(camera.y - loaded_around->y)) >= kReloadStep) {
            cancelLoader();
            // Recorded here, before the task has run, so that the next calls measure from this
            // point and do not cancel and respawn the loader each time.
            loaded_around = camera;
            async_loader =
                TaskScheduler::GetInstance().spawn(guard([this] { loadVisibleObjects(true); }), "province_loader");
        }
        return;
    }
    const Vector3f shift{static_cast<float>((block.first - current_block.first) * background_size.w),
                         static_cast<float>((block.second - current_block.second) * background_size.h), 0};
    for (const Ref<Node>& tile : backgrounds)
        tile->setPosition(tile->getPosition() + shift);
    current_block = block;
    cancelLoader();
    async_loader = TaskScheduler::GetInstance().spawn(guard([this] { loadVisibleObjects(true); }), "province_loader");
}

// Sets up every unloaded entry near the camera. Called directly, it finishes in one go and unloads
// nothing. As a task it yields after each entry, to spread the work out, and drops the distant
// entries at the end.
void ProvinceScene::loadVisibleObjects(bool async) {
    // Holds on to the running task so it can recognise its own cancellation after a yield and tell
    // whether async_loader still refers to it.
    const Ref<Task> self = async ? Ref<Task>(TaskScheduler::GetInstance().runningTask()) : Ref<Task>();
    const Vector3f camera = scroller ? getScrollToWorld(scroller->getScrollPosition()) : Vector3f{};
    loaded_around = camera;
    const auto near = [&](const Entry& entry) {
        const Vector3f at = worldPositionOf(entry);
        return camera.x - LOAD_AREA_W <= at.x && at.x <= camera.x + LOAD_AREA_W && camera.y - LOAD_AREA_H <= at.y &&
               at.y <= camera.y + LOAD_AREA_H;
    };
    for (std::vector<Entry>* entries : {&province_info, &isolation_group_info}) {
        // Goes by index and fetches the entry anew each round, because a reference or iterator
        // held across the yield could dangle if the vector were rebuilt.
        for (std::size_t index = 0; index < entries->size(); ++index) {
            Entry& entry = (*entries)[index];
            if (entry.loaded || !near(entry))
                continue;
            // Set before the nodes are built and before yielding, so no other pass sets up the
            // same entry twice.
            entry.loaded = true;
            current_province_id = 0;
            if (entry.isProvince())
                _setupInfoNodesPerProvince(entry);
            else
                _setupInfoNodesPerIsolationGroup(entry);
            if (async) {
                TaskScheduler::GetInstance().yield();
                // The lists may have been rebuilt while the task waited.
                if (self && self->status() == TaskStatus::Canceled)
                    return;
            }
        }
    }
    if (async) {
        unloadInvisibleObjects();
        // Clears the handle only if it is still this task's own; a newer loader's handle must stay
        // so that it can be cancelled.
        if (async_loader == self)
            async_loader = {};
    }
}

// Reads the camera afresh, as it may have moved while the loader yielded. The unload bounds have
// to be at least as wide as the load bounds, or entries would be set up and dropped again in the
// same pass.
void ProvinceScene::unloadInvisibleObjects() {
    const Vector3f camera = scroller ? getScrollToWorld(scroller->getScrollPosition()) : Vector3f{};
    for (std::vector<Entry>* entries : {&province_info, &isolation_group_info}) {
        for (Entry& entry : *entries) {
            const Vector3f at = worldPositionOf(entry);
            if (at.x < camera.x - UNLOAD_AREA_W || at.x > camera.x + UNLOAD_AREA_W || at.y < camera.y - UNLOAD_AREA_H ||
                at.y > camera.y + UNLOAD_AREA_H)
                unloadObjectInfo(entry);
        }
    }
}

// Detaches all of an entry's nodes and forgets every record that points to them, then marks it as
// not loaded so the loader can build it again. It is also called for entries that were never
// loaded, so each step copes with null nodes. Arena emitters are left alone.
void ProvinceScene::unloadObjectInfo(Entry& entry) {
    for (Ref<Node>* node : {&entry.node, &entry.titleIcon, &entry.plate})
        if (*node)
            std::exchange(*node, nullptr)->removeFromParent();
    for (Ref<Node>* container : {&entry.bigText, &entry.smallText}) {
        if (!*container)
            continue;
        // The bookkeeping maps are keyed by the container's raw pointer, so the numbers must be
        // looked up and erased before the container is released. A stale key could later match a
        // new node at the same address.
        for (const int number : node_inserted_small_texts[container->get()])
            small_text_nodes.erase(number);
        node_inserted_small_texts.erase(container->get());
        for (const int number : node_inserted_ur_here[container->get()])
            ur_here_nodes.erase(number);
        node_inserted_ur_here.erase(container->get());
        std::exchange(*container, nullptr)->removeFromParent();
    }
    if (entry.isProvince())
        std::erase_if(battlearena_countdown_text_nodes,
                      [&](const TextCell& cell) { return cell.provinceId == entry.province->province_id(); });
    if (entry.isProvince())
        wonder_countdown_ani_nodes.erase(entry.province->province_id());
    entry.blinking = false;
    entry.loaded = false;
}

// The order of the checks decides: super wonder, regional super wonder, arena, then a regular
// wonder that an event sets against the player's home province, and finally the art for the
// wonder's name. Where a sheet constant has an ascended variant, the ordinary art is passed as its
// default, so a missing constant still yields an image.
std::string ProvinceScene::artOf(const Entry& entry) const {
    if (!entry.isProvince())
        return SheetConstants::Get("WORLDART", "ISOLATION_GROUP", "portal_provincemap_01.xml");
    const Province& province = *entry.province;
    const bool ascended = GameFeatureProvince::isActive("SecondPrestigeCityFeature");
    if (province.isSuperWonder())
        return "province_superwonder_icon.png";
    if (province.isRegionalSuperWonder()) {
        const std::string icon =
            SheetConstants::Get("WORLDART", "REGIONAL_SUPERWONDER_ICON", "province_regionalsuperwonder_icon.png");
        return ascended ? SheetConstants::Get("WORLDART", "REGIONALSUPERWONDER_IMAGE", icon) : icon;
    }
    if (province.isBattleArena())
        return "province_ba_coliseum_icon.png";
    const Ref<Empire> empire = Empire::current();
    if (province.isRegularWonder() && empire &&
        GameEvents::isAgainst(province.province_id(), empire->home_province_id())) {
        const std::string art = ProvinceSceneVariant::InvaderWonderProvinceArt();
        return ascended ? SheetConstants::Get("WORLDART", "INVADER_WONDER_WORLD_ASCENDED", art) : art;
    }
    return ProvinceSceneVariant::GetNonRegularWonderImage(province.integer("wonder_name_id"_k));
}

double ProvinceScene::textScaleOf(const Entry& entry) const {
    if (!entry.isProvince())
        return SheetConstants::GetNumber("WORLDART", "ISOLATION_GROUP_SCALE", 0.5);
    if (entry.province->isSuperWonderType())
        return SheetConstants::GetNumber("WORLDART", "PROVINCE_SW_TEXT_SCALE", 0.3);
    return SheetConstants::GetNumber("WORLDART", "PROVINCE_ICON_SCALE", 0.5);
}

// Replaces the entry's model and plate and creates its two text containers. Old text containers
// are overwritten, not detached, so the entry should come here fresh or after unloadObjectInfo.
void ProvinceScene::setupModel(Entry& entry, const std::string& art, double scale) {
    if (entry.node)
        entry.node->removeFromParent();
    if (entry.plate)
        std::exchange(entry.plate, nullptr)->removeFromParent();
    entry.blinking = false;
    const Vector3f at = worldPositionOf(entry);
    if (ProvinceSceneVariant::HAS_TEXT_BG && plateLayer) {
        const auto plate = make<Node>();
        plate->addChild(make<SpriteNode>(make<Sprite>("province_map_plate.png")));
        plate->setPosition(at + Vector3f{35, -115, 0});
        plate->setSortOrder(50);
        plate->setScale({0.8f, 0.7f, 1});
        plateLayer->addChild(plate);
        entry.plate = plate;
    }
    // Animated art is a composite whose states the wonder's timing switches.
    const bool animated = art.find(".xml") != std::string::npos;
    const auto model = animated ? make<SpriteNode>(make<CompositeSprite>(art)) : make<SpriteNode>(make<Sprite>(art));
    model->setName(entry.isProvince() ? "province_map_wonder_" + std::to_string(entry.province->province_id())
                                      : "isolation_group_" + entry.group["group_id"_k].toString());
    // Raised by 5 in z above the map plane, while the containers and plate stay at the entry's own
    // height.
    model->setPosition(at + Vector3f{0, 0, 5});
    model->setSortOrder(100);
    if (isForeignGroupShown())
        model->setColor(TileConstants::kColorGrey);
    modelLayer->addChild(model);
    const auto container = [&](const Ref<Layer>& layer) {
        const auto node = make<Node>();
        node->setPosition(at);
        node->setScale({static_cast<float>(scale), static_cast<float>(scale), 1});
        layer->addChild(node);
        return node;
    };
    entry.bigText = container(bigTextLayer);
    entry.smallText = container(smallTextLayer);
    entry.node = model;
    entry.image_name = art;
    entry.image_name_type = animated ? "xml" : "png";
    if (entry.isProvince() && entry.province->isSuperWonderType() && cxt) {
        super_wonder_fx = ProvinceSceneVariant::GetSuperWonderFxVariant(*cxt);
        if (super_wonder_fx >= 0)
            cxt->setEmitterPosition(super_wonder_fx, at);
    }
}

// A running contest wins over protection, unless the no_wonder bonus is set, which forces the
// protection state. With 60 seconds of contest left and no bonus the result is contested; with the
// bonus it is protection. A super wonder outside a contest counts as protected even without an end
// time.
std::string_view ProvinceScene::WonderStateOf(const Province& province) {
    const std::optional<double> contestEnd = province.contest_end_time();
    const double contestLeft = contestEnd ? getWonderContestedTime(*contestEnd) : 0;
    const bool noWonder = City::GetProvinceBonus("no_wonder") != 0;
    if (contestLeft > 0 && !noWonder)
        return WonderTileDelegate::kContestedState;
    const std::optional<double> protection = province.optionalNumber("protection_end_time"_k);
    if (province.isSuperWonder() || noWonder || (protection && getWonderProtectionTime(*protection) > 0))
        return WonderTileDelegate::kProtectionState;
    return WonderTileDelegate::kNormalState;
}

void ProvinceScene::updateWonderAnimation() {
    if (!GameFeatureProvince::isActive("WonderAnimationFeature"))
        return;
    for (const auto& [id, art] : wonder_countdown_ani_nodes) {
        const Ref<Province> province = Province::getProvinceInfo(id);
        if (!province)
            continue;
        const std::string_view chosen = WonderStateOf(*province);
        // Switches every known state the art has, turning off the ones not chosen, so two states
        // never stay on together.
        for (const std::string_view state : WonderTileDelegate::WonderStates)
            if (art->hasState(state))
                art->setState(state, state == chosen);
    }
}

// Creates the fireworks once per arena: 4 offsets with 3 emitters each, so up to 12 handles. They
// outlive unloadObjectInfo, and the id check keeps a reload from adding 12 more.
void ProvinceScene::runBattleArenaFxTimer(const Entry& entry) {
    const int id = entry.province->province_id();
    if (!cxt || !entry.province->hasContentionStarted() || battle_arena_fx.contains(id))
        return;
    const Vector3f at = worldPositionOf(entry);
    // This lookup creates the record, so the arena counts as done even if no emitter could be
    // made. Negative handles mark failures and are not stored.
    std::vector<int>& handles = battle_arena_fx[id];
    for (const auto& [dx, dy] : kFireworkOffsets) {
        for (int i = 0; i < kEmittersPerOffset; ++i) {
            const int handle = cxt->createEmitter(kFireworks, at + Vector3f{dx, dy, 0});
            if (handle >= 0)
                handles.push_back(handle);
        }
    }
}

void ProvinceScene::updatePlates() {
    // plates_tall holds the detail state last applied, so the walk over all entries happens only
    // when that state changes.
    if (!ProvinceSceneVariant::HAS_TEXT_BG || plates_tall == show_detail_info)
        return;
    plates_tall = show_detail_info;
    for (const std::vector<Entry>* entries : {&province_info, &isolation_group_info}) {
        for (const Entry& entry : *entries) {
            if (!entry.plate)
                continue;
            // Tall behind every line while details show, else short behind the big lines alone.
            for (const Ref<Node>& sprite : entry.plate->getChildren())
                sprite->setPosition(show_detail_info ? Vector3f{} : Vector3f{0, 33, 0});
            entry.plate->setScale({0.8f, show_detail_info ? 0.7f : 0.3f, 1});
        }
    }
}

// A current tournament title takes precedence over the super title. Without either, or with an
// empty icon name, no node is made. An existing icon is not detached here, so callers clear it
// first.
void ProvinceScene::setupTitleIcon(Entry& entry, double scale) {
    const Province& province = *entry.province;
    const int id = province.province_id();
    std::string icon;
    const StaticClass* titles = StaticData::FindClass("TournamentTitle");
    const StaticData* tournament = titles ? titles->Get(province.integer("tournament_title_id"_k)) : nullptr;
    const double left = province.number("tournament_title_end_ts"_k) - serverTime();
    if (GameFeatureProvince::isActive("TournamentTitleFeature") && tournament && left > 0) {
        icon = tournament->text("province_icon"_k);
        // An entry that was unloaded and set up again may still have a timer from before; it is
        // cancelled so that two timers do not run for one province.
        if (const auto running = tournament_title_timer.find(id); running != tournament_title_timer.end())
            running->second->cancel();
        tournament_title_timer[id] =
            make<ZRTimer>(left, false, guard([this, id] {
                              tournament_title_timer.erase(id);
                              // Looks the entry up by id, since the one this was started for may
                              // have been rebuilt or unloaded by now. An entry without an icon is
                              // skipped; otherwise the icon is chosen again, now that the
                              // tournament title has run out, which can bring up the super title.
                              if (Entry* shown = getProvinceNodeInfo(id); shown && shown->titleIcon) {
                                  std::exchange(shown->titleIcon, nullptr)->removeFromParent();
                                  setupTitleIcon(*shown, textScaleOf(*shown));
                              }
                          }));
    } else if (const int title = province.integer("super_title_id"_k); title != 0) {
        if (const WonderBuff* buff = WonderBuff::Get(title))
            icon = buff->icon();
    }
    if (icon.empty())
        return;
    const auto node = make<SpriteNode>(make<Sprite>(icon));
    node->setName("province_title_node" + std::to_string(id));
    node->setPosition(_getPositionOfEachTitle(entry));
    node->setScale({static_cast<float>(scale), static_cast<float>(scale), 0.5f});
    node->setSortOrder(101);
    modelLayer->addChild(node);
    entry.titleIcon = node;
}

void ProvinceScene::_setupInfoNodesPerProvince(Entry& entry) {
    const double scale = textScaleOf(entry);
    // Must come first: it sets the node and image_name_type read below, and creates the text
    // containers.
    setupModel(entry, artOf(entry), scale);
    setupTextNodesPerProvince(entry);
    if (entry.image_name_type == "xml") {
        if (const Ref<CompositeSprite> art = entry.node.as<SpriteNode>()->getSprite<CompositeSprite>()) {
            wonder_countdown_ani_nodes[entry.province->province_id()] = art;
            // Run at once so that fresh art shows its proper state straight away and does not wait
            // for the next update.
            updateWonderAnimation();
        }
    }
    setupTitleIcon(entry, scale);
    if (entry.province->isBattleArena())
        runBattleArenaFxTimer(entry);
}

void ProvinceScene::_setupInfoNodesPerIsolationGroup(Entry& entry) {
    setupModel(entry, artOf(entry), textScaleOf(entry));
    setupTextNodesPerIsolationGroup(entry);
}

Ref<Node> ProvinceScene::cityMarker() const {
    return bigTextLayer ? bigTextLayer->findNamedSubNode(kCityMarker) : Ref<Node>();
}

std::optional<Vector3f> ProvinceScene::cityMarkerPosition() const {
    const Ref<Node> marker = cityMarker();
    return marker ? std::optional(marker->getPosition()) : std::nullopt;
}

// Puts the "you are here" marker at the city's spot inside its province, creating it on the first
// call and moving it afterwards.
void ProvinceScene::_updateLocator() {
    const Ref<City> city = City::current();
    if (!city || !city->map() || !bigTextLayer)
        return;
    const TileLocation place = *city->map();
    // The city's province need not be among those shown, a private one for instance.
    const Ref<Province> province = Province::Get(place.province_id);
    if (!province || province->isStandIn())
        return;
    // A temporary entry holding just the province is enough for worldPositionOf, so the marker
    // works for provinces outside province_info and leaves the scroll bounds untouched.
    const Entry placed{.province = province};
    const Vector3f at = worldPositionOf(placed);
    const double bx = 0.9 * margin_x;
    const double by = 0.9 * margin_y;
    const auto [tx, ty] = WorldUtils::getTileCoordsVisualXY(place.chunk_id, place.tile_id);
    // At least 1, so a province without a size does not cause a division by zero below.
    const double maxX = std::max(1, province->tile_max_x());
    const double maxY = std::max(1, province->tile_max_y());
    // Maps the tile to a box covering 90% of the province's cell, centred on it. Tile x = 0 falls
    // on the left edge at.x - bx / 2 and tx = maxX on the right edge; y is flipped, so ty = 0
    // falls on the top edge at.y + by / 2.
    const Vector3f marker{static_cast<float>(at.x - bx / 2 + (tx / maxX) * bx),
                          static_cast<float>(at.y - by / 2 + (1 - ty / maxY) * by), 0};
    Ref<Node> node = bigTextLayer->findNamedSubNode(kCityMarker);
    if (!node) {
        const auto marker = make<AnimatedSprite>();
        marker->addAnimation("overlay", "province_youarehere_icon.xml");
        marker->setFrameRate(15);
        marker->play("overlay");
        node = make<SpriteNode>(marker);
        node->setName(std::string(kCityMarker));
        node->setSortOrder(200);
        bigTextLayer->addChild(node);
    }
    node->setPosition(marker);
}

void ProvinceScene::advanceBlink(double dt) {
    blink += blink_direction * dt;
    if (blink > 1) {
        blink_direction = -1;
        blink = 2 - blink;
    } else if (blink < 0) {
        blink_direction = 1;
        blink = -blink;
    }
    // Covers steps too long for one reflection: going up from 0 by 2.5 gives 2 - 2.5 = -0.5, which
    // is held at 0.
    blink = std::clamp(blink, 0.0, 1.0);
}

// Draws the glow over the finished scene, so the base class has to draw first. Entries that are
// not loaded have no node and are passed over.
void ProvinceScene::onDraw(Camera& camera) {
    QelvaneScene::onDraw(camera);
    if (dirty || !blinker)
        return;
    const Ref<Empire> empire = Empire::current();
    const int home = empire ? empire->home_province_id() : 0;
    for (Entry& entry : province_info) {
        const Ref<SpriteNode> model = entry.node.as<SpriteNode>();
        const Ref<Sprite> sprite = model ? model->getSprite<Sprite>() : Ref<Sprite>();
        // Only plain art glows; a composite or an animation has no one sprite to draw again.
        if (!sprite || entry.image_name_type != "png")
            continue;
        const Province& province = *entry.province;
        const std::optional<double> contestEnd = province.contest_end_time();
        // Three cases glow: a super wonder whose contest is still running, an arena or treasure
        // kingdom whose contention has started and which the user may enter, and a province that
        // an event sets against the home province. Without an empire, home is 0.
        const bool glows = (province.isSuperWonder() && contestEnd && *contestEnd > serverTime()) ||
                           ((province.isBattleArena() || province.isTreasureKingdom()) &&
                            province.hasContentionStarted() && province.isUserAllowedInBattleArena().allowed) ||
                           GameEvents::isAgainst(province.province_id(), home);
        if (glows) {
            // The strength runs from 0.2 to 1.0 as blink goes from 0 to 1, so the glow never fades
            // out completely while it applies.
            blinker->onDraw(camera, model->getPosition(), std::span(&sprite, 1), kGlow, 0.2 + 0.8 * blink);
            entry.blinking = true;
        } else if (entry.blinking) {
            sprite->setTint(kWhite);
            entry.blinking = false;
        }
    }
}

} // namespace veldrane
