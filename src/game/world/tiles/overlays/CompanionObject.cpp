/*
 * Shows the companions that go with a marching army, as animated meshes placed either in named
 * slots of the army's node or in an arrangement around a root node of its own. The description
 * supplies the records, the angle and distance, and a factory that makes and takes back the nodes.
 * Building starts in the constructor and always clears the previous set first, so it can be
 * repeated. Unloading hands the nodes back before dropping the description, because the clean-up
 * needs its factory and army node.
 */
#include "game/world/tiles/overlays/CompanionObject.h"

#include "base/Strings.h"
#include "base/math/Quaternion.h"
#include "game/city/City.h"
#include "platform/scenegraph/graph/Node.h"
#include "platform/scenegraph/mesh/AnimatedMeshActor.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace veldrane {

namespace {

constexpr std::string_view kSlotPrefix = "companion_slot_";

// Slot numbers start at 1, while _objects is indexed from 0, so callers add 1. Without an army the
// result is null, which reads as having no slots.
Ref<scenegraph::Node> slotOf(const Ref<scenegraph::Node>& army, int number) {
    return army ? army->findNamedSubNode(std::string(kSlotPrefix) + std::to_string(number)) : nullptr;
}

} // namespace

// Records are kept in order and unchecked; one without a mesh or march animation ends the row
// later, in addCompanions.
std::vector<CompanionAnim> CompanionObject::GetCompanionAnims(const Value& list) {
    std::vector<CompanionAnim> anims;
    for (const Value& entry : list.items()) {
        const Fields fields(entry);
        anims.push_back({.mesh = fields.text("mesh"_k),
                         .march_anim = fields.text("march_anim"_k),
                         .attack_anim = fields.text("attack_anim"_k),
                         .scale = fields.number("scale"_k, 1),
                         .tint_color = fields.text("tint_color"_k)});
    }
    return anims;
}

CompanionObject::Factory CompanionObject::MeshFactory() {
    return {.make = [](const ObjectData& data) -> Ref<scenegraph::Node> {
                const auto mesh = make<scenegraph::AnimatedMeshActor>(data.key, data.mesh);
                if (!data.animation.empty())
                    mesh->playSkeleton(data.animation);
                mesh->setScale({data.scale, data.scale, data.scale});
                mesh->setPosition(data.position);
                // rotation.y arrives in degrees and is turned into radians here, matching the
                // conversion to degrees in addCompanions.
                mesh->setRotation(Quaternion({1, 0, 0}, data.rotation.x) *
                                  Quaternion({0, 1, 0}, data.rotation.y * std::numbers::pi / 180));
                if (data.color)
                    mesh->setColor(*data.color);
                return mesh;
            },
            .recycle = [](const Ref<scenegraph::Node>& node) { node->removeFromParent(); }};
}

// Reads "r,g,b" and always gives full opacity. Missing or unreadable parts become 0, extra ones
// are ignored and the rest are clamped: "300, 128" gives 255, 128, 0. Empty text gives no colour,
// so the factory leaves the mesh's own.
std::optional<ColorB> CompanionObject::TintToColorF(std::string_view text) {
    if (text.empty())
        return std::nullopt;
    const std::vector<std::string> parts = strings::split(text, ",");
    double bytes[3] = {0, 0, 0};
    for (std::size_t index = 0; index < 3 && index < parts.size(); ++index)
        bytes[index] = Value(strings::trim(parts[index])).optionalNumber().value_or(0);
    // In bytes, as the engine keeps colours: each part of 255 is a whole channel.
    return ColorB{std::clamp(bytes[0], 0.0, 255.0), std::clamp(bytes[1], 0.0, 255.0), std::clamp(bytes[2], 0.0, 255.0),
                  255};
}

CompanionObject::CompanionObject(Description description)
    : _description(std::move(description)), _root(make<scenegraph::Node>()) {
    addCompanions();
}

// With several records the hero bonus decides, cut to a whole number and at least 1, also when
// there is no city. The result may exceed the number of records; the loop in addCompanions simply
// runs out first.
int CompanionObject::visibleMaximum() const {
    const int records = static_cast<int>(_description.companion_anims.size());
    if (records <= 1 || kMaxVisibleCompanions <= 1)
        return std::min(records, kMaxVisibleCompanions);
    const Ref<City> city = City::current();
    const int perMarch = std::max(1, static_cast<int>(city ? city->getHeroBonus("monsters_visible_per_march") : 0));
    return std::min(perMarch, kMaxVisibleCompanions);
}

void CompanionObject::addCompanions() {
    removeCompanions();
    if (!_root || !_description.factory.make)
        return;
    // The first slot decides for the whole group. Only without it do the companions hang under
    // _root, which is then tilted to the camera pitch.
    const bool slots = bool(slotOf(_description.army_node, 1));
    if (!slots)
        _root->setRotation(Quaternion({1, 0, 0}, ARMY_CAMERA_PITCH));
    const int maximum = visibleMaximum();
    const double overall = _description.scale.value_or(1.0);
    int count = 0;
    for (const CompanionAnim& anim : _description.companion_anims) {
        // An incomplete record stops the loop instead of being skipped: with a complete, a blank
        // and a complete record, only the first companion is made.
        if (anim.mesh.empty() || anim.march_anim.empty() || count >= maximum)
            break;
        ++count;
        const bool attacking = _description.anim_state == ANIMATION_STATE::ATTACK && !anim.attack_anim.empty();
        const double turn = _description.angle + 2 * std::numbers::pi * GetPositionOffset(count, maximum);
        // A turn of 0 puts the companion at (0, distance, 0). The facing comes from the march
        // angle alone, so all companions look the same way: an angle of pi / 2 gives 90 degrees.
        ObjectData data{.mesh = anim.mesh,
                        .animation = attacking ? anim.attack_anim : anim.march_anim,
                        .scale = anim.scale * overall,
                        .position = {std::sin(turn) * _description.distance, std::cos(turn) * _description.distance, 0},
                        .rotation = {0, (std::numbers::pi - _description.angle) * 180 / std::numbers::pi, 0},
                        .color = TintToColorF(anim.tint_color),
                        .key = "march_companion_" + std::to_string(count)};
        // A slot node already carries the placement, so the companion sits at its origin without a
        // turn of its own.
        if (slots) {
            data.position = {};
            data.rotation = {};
        }
        if (const Ref<scenegraph::Node> object = _description.factory.make(data))
            _objects.push_back(object);
    }
    bool placing = true;
    for (std::size_t index = 0; index < _objects.size(); ++index) {
        if (!slots) {
            _root->addChild(_objects[index]);
            continue;
        }
        const Ref<scenegraph::Node> slot =
            placing ? slotOf(_description.army_node, static_cast<int>(index) + 1) : nullptr;
        // The companions after the first missing slot are made, and given back with the others, but not shown.
        if (!slot) {
            placing = false;
            continue;
        }
        // Empties the slot first, so that it holds one companion and nothing left from before.
        slot->removeAllChildren();
        slot->addChild(_objects[index]);
    }
}

// Slots are found again by number, as many as there are objects, and emptied before each node goes
// to the recycler. After unload there is no root, and the call does nothing.
void CompanionObject::removeCompanions() {
    if (!_root)
        return;
    _root->removeAllChildren();
    for (std::size_t index = 0; index < _objects.size(); ++index) {
        if (const Ref<scenegraph::Node> slot = slotOf(_description.army_node, static_cast<int>(index) + 1))
            slot->removeAllChildren();
        if (_description.factory.recycle)
            _description.factory.recycle(_objects[index]);
    }
    _objects.clear();
}

void CompanionObject::unload() {
    // Must come before the description is reset, or the slots could not be found nor the nodes
    // recycled. With _root gone, a later addCompanions returns early.
    removeCompanions();
    _description = {};
    _root.reset();
}

} // namespace veldrane
