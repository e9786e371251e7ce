/*
 * Renders one prefab into the texture of an image element. `createInstance` finds or makes the
 * scene and binds the element to it by name; `onLoad` then picks a camera, adds lights and starts
 * the load, and `showPrefab` completes the work when the prefab arrives. The camera is handled in
 * two stages: a fixed shot is set before the load, whereas a driven key or marker nodes can be
 * applied only to the loaded instance. Unloading resets `_info`, on which these steps rely, so a
 * scene serves for a single load.
 */
#include "framework/scene/rtt/PrefabRTTScene.h"

#include "base/Log.h"
#include "framework/render/prefabs/PrefabLoader.h"
#include "framework/scene/SceneManager.h"
#include "framework/scene/rtt/RttLayer.h"
#include "platform/scenegraph/mesh/Light.h"
#include "platform/scenegraph/prefab/PrefabComponent.h"

#include <numbers>

namespace veldrane {
namespace {

constexpr double kDefaultTextureSide = 512;
constexpr double kFarPlane = 25000;
constexpr Vector3f kDefaultPosition(300, 300, 300);
constexpr Vector3f kDefaultTarget(-300, -300, -300);
/// From the default camera to its target, when a distance is given.
constexpr double kLineOfSight = 1024;

struct Instances {
    int counter = 0;
};

// The defaults suit the manual and default shots; the functions below override just the fields
// that differ.
struct Shot {
    double fieldOfView = 20;
    double nearPlane = 10;
    double aspect = 1;
    Vector3f position = kDefaultPosition;
    Vector3f target = kDefaultTarget;
};

void aim(scenegraph::Camera& camera, const Shot& shot) {
    camera.setPerspective(shot.fieldOfView, shot.aspect, shot.nearPlane, kFarPlane);
    camera.lookAt(shot.position, shot.target);
}

// Width and height matter only as a ratio, and each falls back to the texture's side: a width of
// 800 alone, on a 512 by 512 texture, gives an aspect of 800 / 512 = 1.5625.
Shot manualShot(const PrefabRTTOptions& info, SizeF texture) {
    return {.aspect = info.width.value_or(texture.w) / info.height.value_or(texture.h),
            .position = info.camera_position.value_or(kDefaultPosition),
            .target = info.target_position.value_or(kDefaultTarget)};
}

// Looks straight along the z axis. An offset of (10, 20, 5) puts the camera at (10, 20, 605) and
// the target at (10, 20, 0), so the offset's z changes the distance but not the target.
Shot worldShot(const Vector3f& offset, SizeF texture) {
    return {.fieldOfView = 10,
            .nearPlane = 200,
            .aspect = texture.w / texture.h,
            .position = Vector3f(0, 0, 600) + offset,
            .target = {offset.x, offset.y, 0}};
}

// A distance moves the camera along the diagonal through the origin and keeps the target 1024
// further on. At 600 the camera has 600 / √3 ≈ 346.4 on each axis and the target (600 - 1024) / √3
// ≈ -244.8. At 0 or below the fixed default points stay.
Shot defaultShot(double distance, SizeF texture) {
    Shot shot{.aspect = texture.w / texture.h};
    if (distance > 0) {
        const Vector3f diagonal = Vector3f(1, 1, 1) / std::numbers::sqrt3;
        shot.position = diagonal * distance;
        shot.target = diagonal * (distance - kLineOfSight);
    }
    return shot;
}

Ref<scenegraph::Light> plainLight(std::string name, int slot, const Vector3f& direction, const ColorF& color) {
    const auto light = make<scenegraph::Light>(std::move(name), slot);
    light->direction = direction;
    light->ambient = light->diffuse = light->specular = color;
    return light;
}

// An absent value stays distinct from a zero vector, so that the callers' `value_or` defaults
// apply only where nothing was given.
std::optional<Vector3f> vectorOf(const Value& value) {
    if (!value)
        return std::nullopt;
    if (value.isList())
        return Vector3f(value.at(0).number(), value.at(1).number(), value.at(2).number());
    return Vector3f(value["x"_k].number(), value["y"_k].number(), value["z"_k].number());
}

} // namespace

PrefabRTTOptions PrefabRTTOptions::From(const Value& fields) {
    return {.mesh = fields["mesh"_k].text(),
            .useSceneNamePrefix = fields["useSceneNamePrefix"_k].optionalText(),
            .use_manual_cam = fields["use_manual_cam"_k].truthy(),
            .width = fields["width"_k].optionalNumber(),
            .height = fields["height"_k].optionalNumber(),
            .camera_position = vectorOf(fields["camera_position"_k]),
            .target_position = vectorOf(fields["target_position"_k]),
            .use_world_cam = fields["use_world_cam"_k].truthy(),
            .world_cam_offset = vectorOf(fields["world_cam_offset"_k]).value_or(Vector3f()),
            .camera_drivenkey = fields["camera_drivenkey"_k].optionalText(),
            .camera_distance = fields["camera_distance"_k].number(),
            .camera_pos_node = fields["camera_pos_node"_k].truthy(),
            .target_pos_node = fields["target_pos_node"_k].truthy(),
            .no_default_lighting = fields["no_default_lighting"_k].truthy()};
}

Ref<PrefabRTTScene> PrefabRTTScene::createInstance(const Ref<rml::Element>& element, PrefabRTTOptions info) {
    // Rises on every call, even when a prefix names the scene, so the numbers in generated names
    // can have gaps.
    const int number = ++Runtime::get<Instances>().counter;
    const std::string name =
        info.useSceneNamePrefix ? *info.useSceneNamePrefix + info.mesh : formatText("prefabrtt%d", number);

    SceneManager& manager = SceneManager::GetInstance();
    Ref<PrefabRTTScene> scene = manager.getScene(name).as<PrefabRTTScene>();
    // A scene that is found keeps the element and options of its first creation; the `info` passed
    // now has served only to build the name.
    if (!scene) {
        scene = make<PrefabRTTScene>(element, name, std::move(info));
        manager.addScene(scene);
    }
    element->SetRenderScene(name);
    return scene;
}

void PrefabRTTScene::removeInstance(std::string_view sceneName) {
    SceneManager& manager = SceneManager::GetInstance();
    manager.removeScene(manager.getScene(sceneName));
}

PrefabRTTScene::PrefabRTTScene(const Ref<rml::Element>& element, std::string sceneName, PrefabRTTOptions info)
    : SceneBase(std::move(sceneName)), _element(element), _info(std::move(info)) {}

bool PrefabRTTScene::onLoad() {
    if (!_info || _info->mesh.empty()) {
        log::error("Failed to find asset for scene %s", getName());
        // True here as well: the scene counts as loaded but stays empty. A second load after
        // `onUnload` also ends here, because `clean` has reset `_info`.
        return true;
    }
    // Has to precede `loadPrefab`, as it stores the driven key that `frameLoadedPrefab` reads once
    // the instance is there.
    chooseCamera();
    if (!_info->no_default_lighting)
        addDefaultLights();
    loadPrefab();
    return true;
}

void PrefabRTTScene::onUnload() {
    getZRObj()->removeAllLayers();
    clean();
}

void PrefabRTTScene::clean() {
    // Comes before the resets because cancelling needs the mesh name from `_info`. The exchange
    // empties the id first, so a repeated call cancels nothing.
    if (const std::optional<int> request = std::exchange(_pendingLoad, std::nullopt))
        PrefabLoader::CancelPrefabLoad(_info->mesh, *request);
    _element.reset();
    _info.reset();
    _cameraDrivenKey.reset();
    pfInstance.reset();
}

SizeF PrefabRTTScene::textureSize() const {
    // Each side falls back on its own when the element is gone or the attribute is not above 0: a
    // width of 256 without a height gives 256 by 512.
    const auto side = [element = _element.lock()](std::string_view attribute) {
        const double length = element ? element->GetNumberAttribute(attribute) : 0;
        return length > 0 ? length : kDefaultTextureSide;
    };
    return {side("rtt-width"), side("rtt-height")};
}

void PrefabRTTScene::chooseCamera() {
    const PrefabRTTOptions& info = *_info;
    // A manual camera without any of the four values leaves the scene's camera as it is, and still
    // keeps the later choices from being tried.
    if (info.use_manual_cam) {
        if (info.width || info.height || info.camera_position || info.target_position)
            aim(*getCamera(), manualShot(info, textureSize()));
    } else if (info.use_world_cam || info.mesh.starts_with("world_")) {
        // Takes precedence over a driven key: for a mesh named "world_…" the key is not stored and
        // so is not applied after the load either.
        aim(*getCamera(), worldShot(info.world_cam_offset, textureSize()));
    } else if (info.camera_drivenkey) {
        // Only remembered for now, since the key belongs to the prefab's component. No perspective
        // is set here.
        _cameraDrivenKey = info.camera_drivenkey;
    } else {
        aim(*getCamera(), defaultShot(info.camera_distance, textureSize()));
    }
}

void PrefabRTTScene::addDefaultLights() {
    getZRObj()->addLight(plainLight("DiffuseLight", 0, {0, -1, 0}, {1, 1, 1, 1}), 0);
    getZRObj()->addLight(plainLight("ShadowLight", 1, {-0.447, -0.775, -0.447}, {0, 0, 0, 0}), 1);
}

void PrefabRTTScene::loadPrefab() {
    _pendingLoad =
        PrefabLoader::LoadPrefab(guard([this](const LoadedPrefab& loaded) { showPrefab(loaded.node); }), _info->mesh);
}

void PrefabRTTScene::showPrefab(const Ref<scenegraph::Node>& instance) {
    // The load has ended, whether it succeeded or not, so `clean` must not cancel it any more.
    _pendingLoad.reset();
    pfInstance = instance;
    if (!instance) {
        log::error("Failed to create prefab instance %s", _info->mesh);
        return;
    }
    // The instance has to be in the scene before its key can move the scene's camera.
    addRttLayer(*getZRObj(), "prefabrttlayer")->addChild(instance);
    frameLoadedPrefab();
    // Emitted last, so that listeners find `pfInstance` set and the camera already framed.
    onPrefabLoaded.emit();
}

void PrefabRTTScene::frameLoadedPrefab() {
    // Only the view direction changes here; the perspective from `chooseCamera` stays. If either
    // child is missing, the earlier aim stays too, and the driven key is not tried instead.
    if (_info->camera_pos_node && _info->target_pos_node) {
        const Ref<scenegraph::Node> position = pfInstance->getChildByName("cameraPos");
        const Ref<scenegraph::Node> target = pfInstance->getChildByName("targetPos");
        if (position && target)
            getCamera()->lookAt(position->getPosition(), target->getPosition());
    } else if (_cameraDrivenKey && pfInstance->getPrefabComponent()) {
        pfInstance->getPrefabComponent()->setDrivenKey(*_cameraDrivenKey, 0);
    }
}

} // namespace veldrane
