/*
 * Turns the JSON text of a prefab into a node recipe, game data, driven keys and action sequences,
 * and builds nodes from the recipe on demand. Keys must be read before sequences, because a step
 * that names a key is checked against those already stored. Each instance gets a component that
 * refers to the prototype and looks up its keys and sequences there.
 */
#include "platform/scenegraph/prefab/PrefabPrototype.h"

#include "platform/gfx/Texture.h"
#include "platform/scenegraph/assets/AssetData.h"
#include "platform/scenegraph/graph/SpriteNode.h"
#include "platform/scenegraph/prefab/PrefabComponent.h"

#include <algorithm>

namespace veldrane::scenegraph {

namespace {

DrivenKey readDrivenKey(const AssetData& data) {
    DrivenKey key;
    // Without a given range the key ends with its longest track: tracks that end at 1.5 and 2 make
    // it end at 2. A given range replaces both ends, and may cut the tracks short.
    for (const AssetData& track : data["tracks"].items())
        key.range.y = std::max(key.range.y, key.tracks.emplace_back(track).endTime());
    if (data.has("range"))
        key.range = Vector2f(data["range"].vector());
    if (key.range.y < key.range.x)
        data["range"].fail("must not end before it starts");
    if (data.has("fps"))
        key.fps = data["fps"].positive();
    return key;
}

Action readAction(const AssetData& data, const PrefabPrototype& prototype) {
    using enum Action::Kind;
    constexpr std::pair<std::string_view, Action::Kind> kKeyActions[] = {
        {"play", Play}, {"start", Start}, {"loop", Loop}, {"stop", Stop}, {"set", Set}};

    // The first field of the table that is present decides, so a step with both "play" and "stop"
    // is a play.
    for (const auto& [field, kind] : kKeyActions) {
        if (!data.has(field))
            continue;
        if (!prototype.findDrivenKey(data[field].text()))
            data[field].fail("must name a driven key");
        return {kind, data[field].text(), data["time"].number(0)};
    }
    // The target is not checked here, since targets are known only when the sequence is run.
    if (data.has("moveTo"))
        return {MoveTo, data["moveTo"].text(), data["seconds"].number(0), data["node"].text("")};
    if (data.has("wait"))
        return {Wait, {}, data["wait"].positive()};
    data.fail("has a step that is none of play, start, loop, stop, set, wait and moveTo");
}

} // namespace

Ref<PrefabPrototype> PrefabPrototype::Parse(std::string_view text) {
    const AssetData data = AssetData::FromJson(text);
    const auto prototype = make<PrefabPrototype>();
    prototype->_root = readNodeRecipe(data["root"]);
    prototype->_gameData = data["gameData"].value();
    for (const AssetData& key : data["drivenKeys"].fields())
        prototype->_drivenKeys[key.label()] = readDrivenKey(key);
    for (const AssetData& sequence : data["sequences"].fields()) {
        std::vector<Action>& actions = prototype->_sequences[sequence.label()];
        for (const AssetData& step : sequence.items())
            actions.push_back(readAction(step, *prototype));
    }
    return prototype;
}

Ref<PrefabPrototype> PrefabPrototype::Placeholder() {
    const auto prototype = make<PrefabPrototype>();
    prototype->_placeholder = true;
    // Both finders turn to this one entry when the prototype is a placeholder, whatever name they
    // are asked for.
    prototype->_drivenKeys[""] = {};
    prototype->_sequences[""] = {};
    // The texture is fetched once and shared, while each call makes a sprite and a node of its
    // own.
    prototype->_root = [texture = gfx::Texture::Placeholder("prefab")] {
        const auto sprite = make<Sprite>();
        sprite->setTexture(texture);
        return make<SpriteNode>(sprite);
    };
    return prototype;
}

Ref<Node> PrefabPrototype::createInstance(bool copyTopNodeData) const {
    const Ref<Node> top = _root();
    const Ref<Node> instance = copyTopNodeData ? top : make<Node>();
    if (instance != top)
        instance->addChild(top);
    // The component refers back to the node only weakly, so it does not keep its own node alive.
    instance->_details->prefabComponent = make<PrefabComponent>(this, *instance, *top);
    return instance;
}

// The pointer leads into the prototype's own map, so it is good only as long as the prototype
// lives.
const DrivenKey* PrefabPrototype::findDrivenKey(std::string_view name) const {
    const auto found = _drivenKeys.find(_placeholder ? "" : name);
    return found != _drivenKeys.end() ? &found->second : nullptr;
}

const std::vector<Action>* PrefabPrototype::findSequence(std::string_view name) const {
    const auto found = _sequences.find(_placeholder ? "" : name);
    return found != _sequences.end() ? &found->second : nullptr;
}

} // namespace veldrane::scenegraph
