/*
 * Draws one march up close by composing pooled scene objects: the troops, a hero in their slot,
 * companion heroes and an info panel. The constructor chooses an asset, gets the troops from the
 * scene's factory and fills the hero slot once their prefab is there. Later changes go mostly
 * through each object's watched data, which the object turns into animation and rotation. The
 * panel is made on first use and moves between the troops and the map's menu layer as it is shown
 * and hidden. At the end free returns the objects to the factory, after which the march counts as
 * empty.
 */
#include "game/military/marches/map/MarchArmy.h"

#include "base/Strings.h"
#include "game/hud/GameAppDelegate.h"
#include "game/military/heroes/CustomHeroDefinition.h"
#include "game/military/heroes/Hero.h"
#include "game/military/heroes/HeroDisplayUtil.h"
#include "game/military/heroes/HeroLevel.h"
#include "game/military/marches/WorldMapArmy.h"
#include "game/military/marches/WorldMapArmyGlobals.h"
#include "game/military/marches/map/MarchObjectFactory.h"
#include "game/world/scene/WorldSceneBase.h"
#include "game/world/scene/WorldSceneVariant.h"
#include "platform/scenegraph/graph/Layer.h"
#include "platform/scenegraph/graph/SpriteNode.h"
#include "platform/scenegraph/graph/TextNode.h"
#include "platform/scenegraph/prefab/PrefabComponent.h"

#include <cmath>
#include <numbers>

namespace veldrane {

namespace {

using namespace WorldMapArmyGlobals;

// Turns radians into degrees: pi / 2 times this is 90.
constexpr double kDegrees = 180 / std::numbers::pi;

// The key and mesh are set last and so replace fields of those names in more. The factory picks
// the pooled object by mesh.
Ref<Watcher> objectData(std::string key, std::string mesh, const Value& more = {}) {
    const Ref<Watcher> data = make<Watcher>(more.isTable() ? more : Value::map());
    data->set("key"_k, std::move(key));
    data->set("mesh"_k, std::move(mesh));
    return data;
}

// The angles are in degrees, in the order x, y, z; MarchSceneObject turns them into radians when
// it applies them.
Value rotationOf(double x, double y, double z) {
    return Value::list({x, y, z});
}

} // namespace

// Without a value here updateHeroSlot stops at once, so a march of another type gets no rider.
std::optional<std::string_view> MarchArmy::EMBEDDED_HERO(std::string_view marchType) {
    if (marchType == type::ENCAMP || marchType == type::ATTACK || marchType == type::WAR)
        return type::HERO_ATTACK;
    if (marchType == type::IN_COMBAT || marchType == type::IN_WAR_COMBAT)
        return type::HERO_IN_COMBAT;
    return std::nullopt;
}

// An absent action equals neither case and gives no field; the hero then gets an asset without an
// animation.
std::optional<std::string_view> MarchArmy::HeroAnimMap(std::optional<AnimationActions> action) {
    if (action == AnimationActions::WALK)
        return "walk_anim";
    if (action == AnimationActions::ATTACK)
        return "attack_anim";
    return std::nullopt;
}

// Choosing the assets.

std::optional<MarchArmy::Asset> MarchArmy::GetAnimationName(const WorldMapArmy& army) {
    if (army.isHeroArmy())
        return GetHeroAsset(army, army.type);
    // Troops without a hero take just the base model from the table. Their animation stays unset
    // until playAnimation names one.
    const AnimTable table = GetAnimTable(army.type, army.anim_attrib, army.is_invader);
    const std::optional<std::string> asset = MarchArmyVariant::GetMarchPrefab(table.baseModel, army);
    if (!asset)
        return std::nullopt;
    return Asset{*asset, std::nullopt};
}

std::optional<MarchArmy::Asset> MarchArmy::GetHeroAssetFromModel(const Fields& march, std::string_view heroMarchType) {
    Fields record;
    // A positive hero_present means the player's current hero, and hero_id is then not looked at,
    // even if there is no current hero. Otherwise hero_id is used, with level 1 where the level is
    // missing.
    if (march.number("hero_present"_k) > 0) {
        if (const Ref<Hero> hero = Hero::current())
            record = HeroDisplayUtil::GetHeroAssetData(hero->id(), hero->level());
    } else if (march.has("hero_id"_k)) {
        record = HeroDisplayUtil::GetHeroAssetData(march.integer("hero_id"_k), march.integer("hero_level"_k, 1));
    }
    if (!record.exists())
        return std::nullopt;
    const std::optional<std::string_view> field = HeroAnimMap(GetActionFromArmyType(heroMarchType));
    const std::optional<std::string> asset = record.nonEmptyText("march_asset"_k);
    // Without an asset the caller falls back to the animation table. A missing animation is no
    // reason to fall back: the asset is returned without one.
    if (!asset)
        return std::nullopt;
    return Asset{*asset, field ? record.nonEmptyText(Key(*field)) : std::nullopt};
}

// The hero's own asset record comes first. Failing that, the table for the march type supplies
// patterns that are filled with the hero's gender and, in one of the two forms, the prefix of the
// portrait.
std::optional<MarchArmy::Asset> MarchArmy::GetHeroAsset(const WorldMapArmy& army, std::string_view heroMarchType) {
    if (std::optional<Asset> fromModel = GetHeroAssetFromModel(army.data, heroMarchType))
        return fromModel;
    const HeroPortrait* portrait = nullptr;
    if (army.data.number("hero_present"_k) > 0) {
        if (const Ref<Hero> hero = Hero::current())
            portrait = HeroPortrait::Get(hero->getPortraitId());
    } else if (army.data.has("portrait_id"_k)) {
        portrait = HeroPortrait::Get(army.data.integer("portrait_id"_k));
    }
    const AnimTable table = GetAnimTable(heroMarchType, army.anim_attrib, army.is_invader);
    if (!table.baseModel)
        return std::nullopt;
    // A missing gender, or one other than "f", counts as male.
    const std::string gender = army.data.text("hero_gender"_k) == "f" ? "female" : "male";
    // The model's pattern decides the form for the animation too, so both must be written in the
    // same style.
    if (table.baseModel->find("${") != std::string::npos) {
        const Value values{{"gender", gender}, {"prefix", portrait ? Value(portrait->text("prefix"_k)) : Value()}};
        return Asset{strings::interp(*table.baseModel, values), strings::interp(table.anim, values)};
    }
    // Replaces the first %s and leaves other text alone. In "rider_%s_walk" it stands at 6, so the
    // first six characters, the gender and the rest from 8 on give "rider_female_walk".
    const auto fill = [&](const std::string& pattern) {
        const std::size_t at = pattern.find("%s");
        return at == std::string::npos ? pattern : pattern.substr(0, at) + gender + pattern.substr(at + 2);
    };
    return Asset{fill(*table.baseModel), fill(table.anim)};
}

// Building and releasing.

MarchArmy::MarchArmy(std::string nodeName, WorldMapArmy& owner) : army(&owner) {
    // Without a scene or an asset the constructor returns early, and obj and army_node stay null.
    // The other methods test for that, so an empty march can be used like a drawn one.
    const std::optional<Asset> chosen = GetAnimationName(owner);
    const Ref<WorldSceneBase> scene = owner.scene.lock();
    if (!scene)
        return;
    factory = &scene->getObjectFactory();
    if (!chosen)
        return;
    obj = scene->getObjectFactory().createObject(
        objectData("world_army_" + owner.key, chosen->asset,
                   chosen->animation ? Value{{"animation", *chosen->animation}} : Value::map()));
    current_asset = chosen->asset;
    current_anim = chosen->animation;
    army_node = make<scenegraph::SpriteNode>();
    army_node->addChild(obj->getNode());
    // Serves the case where the troops come from the pool with their prefab in place. If the
    // prefab is still loading, no slot is found here and the callback below fills it later.
    MarchArmyVariant::InitializeMarchArmy(*this);
    // The troops' prefab loads in a later frame, and only then has the slot that the hero goes into.
    obj->setOnLoaded([self = Weak<MarchArmy>(this)] {
        if (const Ref<MarchArmy> march = self.lock())
            march->updateHeroSlot();
    });
    // This suffix marks a prefab, and is_prefab lets driven keys and sequences run. Such troops
    // are tilted about the x axis by the pitch of the camera.
    if (current_asset.ends_with("qdpf")) {
        is_prefab = true;
        army_node->setRotation(Quaternion({1, 0, 0}, WorldSceneVariant::ARMY_CAMERA_PITCH));
    }
    army_node->setName(std::move(nodeName));
}

void MarchArmy::addToLayer(scenegraph::Layer& layer) {
    if (army_node)
        layer.addChild(army_node);
}

// Detaches and recycles everything, then clears the references, which is what makes a second call
// harmless: an object recycled twice would be in the pool twice. If the factory is gone, the
// objects are just released.
void MarchArmy::free() {
    const Ref<MarchObjectFactory> objects = factory.lock();
    if (army_node) {
        army_node->removeAllChildren();
        army_node->removeFromParent();
    }
    if (hero_obj && objects)
        objects->recycle(hero_obj);
    if (multi_heroes_obj) {
        for (const Ref<MarchSceneObject>& companion : *multi_heroes_obj) {
            // The pooled companion keeps its prefab, so the key of the current animation is set
            // before it is handed back.
            if (current_anim)
                companion->setAssetDrivenKey(*current_anim, -1);
            if (objects)
                objects->recycle(companion);
        }
    }
    // The lift hangs in the scene's menu layer, not under army_node, so detaching the troops does
    // not remove it.
    if (info_lift) {
        info_lift->removeAllChildren();
        info_lift->removeFromParent();
    }
    if (info_obj && objects)
        objects->recycle(info_obj);
    if (obj && objects)
        objects->recycle(obj);
    hero_obj = {};
    multi_heroes_obj.reset();
    info_obj = {};
    info_node = {};
    info_lift = {};
    // This node is part of the pooled panel. If the reference were kept, a later progress update
    // would write into a panel that another march may be using.
    info_progress = {};
    obj = {};
    army_node = {};
}

// Animation.

void MarchArmy::playAnimation(const std::string& name) {
    // Remembered even without troops, since companions made later start with this animation.
    current_anim = name;
    if (!obj)
        return;
    // The object listens to its data, so this write starts the animation. If the prefab is still
    // loading, the name stays in the data and is played on load, unlike playDrivenKey, whose call
    // is then lost.
    obj->data()->set("animation"_k, name);
    MarchArmyVariant::UpdateHeroAnimation(*this);
}

// The heading is converted to degrees for the data and back to radians by the object: pi / 2 is
// stored as 90.
void MarchArmy::setDirection(double heading) {
    if (obj)
        obj->data()->set("rotation"_k, rotationOf(0, heading * kDegrees, 0));
}

void MarchArmy::playDrivenKey(std::string_view name, scenegraph::PlayMode mode) {
    if (!is_prefab || !obj)
        return;
    // Builds the scene object if there is none yet; getAssetImpl by itself does not.
    obj->getNode();
    const Ref<scenegraph::Node> root = obj->getAssetImpl();
    if (root && root->getPrefabComponent())
        root->getPrefabComponent()->playDrivenKey(name, mode);
}

void MarchArmy::stopDrivenKey(std::string_view name) {
    if (!is_prefab || !obj)
        return;
    const Ref<scenegraph::Node> root = obj->getAssetImpl();
    if (root && root->getPrefabComponent())
        root->getPrefabComponent()->stopDrivenKey(name);
}

void MarchArmy::playSequence(std::string_view name) {
    if (!is_prefab || !obj)
        return;
    obj->getNode();
    playSequenceOn(obj->getAssetImpl(), name, {});
}

void MarchArmy::playSequenceOn(const Ref<scenegraph::Node>& node, std::string_view name,
                               const std::vector<std::pair<std::string, Ref<scenegraph::Node>>>& targets) {
    if (!node || !node->getPrefabComponent())
        return;
    scenegraph::PrefabComponent& component = *node->getPrefabComponent();
    // The reset comes before the check, so asking for a sequence that the prefab lacks still
    // resets the current one.
    component.resetSequence();
    if (!component.hasSequence(name))
        return;
    scenegraph::SequenceTargets named;
    for (const auto& [target, targetNode] : targets)
        named[target] = targetNode;
    component.runActionSequence(name, std::move(named));
}

// Heroes.

void MarchArmy::updateHeroSlot() {
    const Ref<WorldMapArmy> owner = army.lock();
    const std::optional<std::string_view> heroType = owner ? EMBEDDED_HERO(owner->type) : std::nullopt;
    if (!heroType)
        return;
    const std::optional<Asset> hero = GetHeroAsset(*owner, *heroType);
    if (!hero)
        return;
    if (hero_obj) {
        hero_obj->data()->set("animation"_k, hero->animation ? Value(*hero->animation) : Value());
        return;
    }
    const Ref<scenegraph::Node> root = obj ? obj->getAssetImpl() : Ref<scenegraph::Node>();
    const Ref<scenegraph::Node> slot = root ? root->findNamedSubNode(HERO_SLOT_NAME) : Ref<scenegraph::Node>();
    const Ref<MarchObjectFactory> objects = factory.lock();
    if (!slot || !objects)
        return;
    hero_obj = objects->createObject(objectData(
        "world_army_hero" + owner->key, hero->asset,
        {{"animation", hero->animation ? Value(*hero->animation) : Value()}, {"rotation", rotationOf(0, 0, 0)}}));
    // Emptied first, so that the hero is the slot's one child.
    slot->removeAllChildren();
    slot->addChild(hero_obj->getNode());
}

// The first call builds the companions. From then on the list is set, even if empty, and further
// calls pass the current animation on to the troops and the companions.
void MarchArmy::updateMultiHeroSlots() {
    if (multi_heroes_obj) {
        if (current_anim) {
            playSequence(*current_anim);
            for (const Ref<MarchSceneObject>& companion : *multi_heroes_obj)
                companion->data()->set("animation"_k, *current_anim);
        }
        return;
    }
    multi_heroes_obj.emplace();
    const Ref<WorldMapArmy> owner = army.lock();
    const Ref<MarchObjectFactory> objects = factory.lock();
    const Ref<scenegraph::Node> root = obj ? obj->getAssetImpl() : Ref<scenegraph::Node>();
    if (!owner || !objects || !root)
        return;
    for (const auto& [slot, heroId] : owner->data.field("march_heroes"_k).fields()) {
        const CustomHeroAssets* assets = CustomHeroAssets::GetById(heroId.integer());
        const std::optional<std::string> prefab = assets ? assets->world_map_prefab() : std::nullopt;
        // The field's name picks the place: slot "2" goes into the node "hero2". An entry without
        // a prefab or a matching node is skipped, and the others are still made.
        const Ref<scenegraph::Node> holder = root->findNamedSubNode("hero" + std::string(slot));
        if (!prefab || !holder)
            continue;
        const Ref<MarchSceneObject> companion =
            objects->createObject(objectData("world_army_" + owner->key + "_hero_" + std::string(slot), *prefab,
                                             current_anim ? Value{{"animation", *current_anim}} : Value::map()));
        holder->removeAllChildren();
        holder->addChild(companion->getNode());
        multi_heroes_obj->push_back(companion);
    }
}

// The info panel.

void MarchArmy::ensureInfo() {
    // Every method that fills or shows the panel calls this first, so it must cost nothing once
    // the panel exists. An empty march gets no panel.
    if (info_obj)
        return;
    const Ref<WorldMapArmy> owner = army.lock();
    const Ref<MarchObjectFactory> objects = factory.lock();
    if (!owner || !objects || !obj)
        return;
    info_obj = objects->createObject(
        objectData("world_army_info_" + owner->key, std::string(InfoPrefabMap::ASSET),
                   {{"animation_once", Value::list({Value{{"animation", InfoAnimMap::DEFAULT}}})}}));
    info_node = info_obj->getNode();
    if (const Ref<scenegraph::Node> holder = infoHolder())
        holder->addChild(info_node);
    // The title and the time left go into the nodes of the first and second row.
    info_obj->setAssetDrivenKey(InfoAnimMap::MULTILINE_MODE, 1);
    if (const Ref<scenegraph::Node> prefab = info_obj->getAssetImpl()) {
        if (const Ref<scenegraph::Node> level = prefab->findNamedSubNode(InfoPrefabMap::LEVEL_NODE))
            level->setVisible(false);
    }
}

// Looked up afresh on each call, because the troops' prefab may load between two calls.
Ref<scenegraph::Node> MarchArmy::infoHolder() const {
    const Ref<scenegraph::Node> root = obj ? obj->getAssetImpl() : nullptr;
    return root ? root->findNamedSubNode(InfoPrefabMap::INFO_ROOT) : nullptr;
}

void MarchArmy::liftInfo() {
    const Ref<WorldMapArmy> owner = army.lock();
    const Ref<WorldSceneBase> scene = owner ? owner->scene.lock() : nullptr;
    // The panel is lifted just when it hangs in its place at the troops. One that is already
    // lifted has the lift as parent, so showing it twice changes nothing. The caller has made sure
    // that info_node is set.
    if (!scene || !scene->menuLayer() || info_node->getParent() != infoHolder().get())
        return;
    if (!info_lift)
        info_lift = make<scenegraph::Node>("world_army_info_lift_" + owner->key);
    scene->menuLayer()->addChild(info_lift);
    info_lift->addChild(info_node);
    // Placed at once, so that the panel does not wait for the march's next move to stand at the
    // troops.
    keepInfoInPlace();
}

void MarchArmy::lowerInfo() {
    // A lift without a parent is not in use. It is kept after removal and serves the next showing.
    if (!info_lift || !info_lift->getParent())
        return;
    if (const Ref<scenegraph::Node> holder = infoHolder())
        holder->addChild(info_node);
    info_lift->removeFromParent();
}

// While lifted, the panel is no longer a descendant of the troops and does not move with them, so
// the holder's world transform is copied over. It must be called again after each move of the
// march.
void MarchArmy::keepInfoInPlace() {
    const Ref<scenegraph::Node> holder = info_lift && info_lift->getParent() ? infoHolder() : nullptr;
    if (!holder)
        return;
    // The map's layers stand in one place, so the holder's place in the world is the lift's place in its layer.
    const Transform placed = Transform::FromMatrix(holder->getWorldMatrix());
    info_lift->setPosition(placed.getTranslation());
    info_lift->setRotation(placed.getRotation());
    info_lift->setScale(placed.getScaling());
}

void MarchArmy::showInfoNode() {
    ensureInfo();
    if (!info_node)
        return;
    liftInfo();
    info_node->setVisible(true);
    playSequenceOn(info_obj->getAssetImpl(), InfoAnimMap::SHOW, {{"target1", obj ? obj->getNode() : nullptr}});
    // Turns the panel against the rotation of the troops' asset.
    info_obj->data()->set("rotation"_k, rotationOf(0, getRotationOffset(), 0));
}

void MarchArmy::hideInfoNode() {
    ensureInfo();
    if (!info_node)
        return;
    const Ref<scenegraph::Node> troops = obj ? obj->getNode() : nullptr;
    playSequenceOn(info_obj->getAssetImpl(), InfoAnimMap::HIDE, {{"target1", troops}, {"target2", troops}});
    info_node->setVisible(false);
    lowerInfo();
}

void MarchArmy::updateInfoTile(const std::string& title, const ColorB& color) {
    ensureInfo();
    const Ref<scenegraph::Node> prefab = info_obj ? info_obj->getAssetImpl() : nullptr;
    const Ref<scenegraph::TextNode> text =
        prefab ? prefab->findNamedSubNode(InfoPrefabMap::TITLE_NODE).as<scenegraph::TextNode>() : nullptr;
    // The text node exists once the panel's prefab has loaded; before that the title is dropped.
    if (!text)
        return;
    text->setText(title);
    text->setColor(color);
}

void MarchArmy::updateInfoProgress(const std::string& text) {
    ensureInfo();
    // Kept after the first success, as the menu's timer writes here repeatedly. A failed search is
    // tried again at the next call.
    if (!info_progress) {
        const Ref<scenegraph::Node> prefab = info_obj ? info_obj->getAssetImpl() : nullptr;
        info_progress =
            prefab ? prefab->findNamedSubNode(InfoPrefabMap::PROGRESS_NODE).as<scenegraph::TextNode>() : nullptr;
    }
    if (info_progress)
        info_progress->setText(text);
}

// Takes the rotation to be about the vertical axis, so w gives the size of the angle and y its
// sign. With w and y both 0.7071 the angle is 2 * acos(0.7071), or 90 degrees, and the result is
// -90; with y negative it is 90.
double MarchArmy::getRotationOffset() const {
    const Ref<scenegraph::Node> root = obj ? obj->getAssetImpl() : nullptr;
    const Quaternion rotation = root ? root->getRotation() : Quaternion();
    // Rounding can push w slightly past 1, where acos would give NaN.
    const double angle = 2 * std::acos(std::clamp(rotation.w, -1.0, 1.0));
    const double sign = rotation.y < 0 ? -1 : 1;
    return -(sign * angle * kDegrees);
}

// This deployment.

namespace MarchArmyVariant {

void InitializeMarchArmy(MarchArmy& march) {
    march.updateHeroSlot();
}

void UpdateHeroAnimation(MarchArmy& march) {
    // A change of animation updates a hero but does not create one.
    if (march.hero())
        march.updateHeroSlot();
}

void ShowMarchInfo(WorldMapArmy& army) {
    if (g_appDelegate().hide_everything)
        return;
    if (const Ref<WorldSceneBase> scene = army.scene.lock())
        scene->loadTilePopup("marchingtroop_popup.rml", army.data.values());
}

// Passes the table's model through unchanged. No model stays no model, which leaves the march
// empty.
std::optional<std::string> GetMarchPrefab(const std::optional<std::string>& baseModel, const WorldMapArmy&) {
    return baseModel;
}

} // namespace MarchArmyVariant

} // namespace veldrane
