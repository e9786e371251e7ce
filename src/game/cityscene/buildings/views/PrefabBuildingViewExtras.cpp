// Child prefabs, one-shots, queued keys and the level display of a PrefabBuildingView.

#include "base/Log.h"
#include "framework/engine/ZRGraphics.h"
#include "framework/render/prefabs/PrefabLoader.h"
#include "game/cityscene/buildings/views/PrefabBuildingStateMapping.h"
#include "game/cityscene/buildings/views/PrefabBuildingView.h"
#include "platform/scenegraph/graph/SpriteNode.h"

namespace veldrane {

namespace {

void logMissingKey(const PrefabBuildingStateMapping& mapping) {
    log::error("Driven key %s not found on prefab %s!", mapping.driven_key(), mapping.prefab_file_name());
}

/// False when the prefab lacks the key.
bool playOnce(const scenegraph::Node& prefab, std::string_view key, std::function<void()> onEnd) {
    // Plays from 0 to the end of the range, as loopKey does. When the key is missing, onEnd is not
    // called and the caller has to act on the false.
    scenegraph::PrefabComponent& component = *prefab.getPrefabComponent();
    const std::optional<Vector2f> range = component.getDrivenKeyRange(key);
    return range && component.playDrivenKeyRange(key, {0, range->y}, scenegraph::PlayMode::Once, std::move(onEnd));
}

} // namespace

Ref<scenegraph::Node> PrefabBuildingView::addChildPrefab(const std::string& prefab_file_name,
                                                         std::string parent_node_name,
                                                         NodeCallback on_loaded_callback) {
    // One child per file: a known one is returned where it already hangs, parent_node_name is not
    // looked at, and the callback runs at once.
    if (const auto known = _child_prefabs.find(prefab_file_name); known != _child_prefabs.end()) {
        const Ref<Node> child = known->second;
        if (on_loaded_callback)
            on_loaded_callback(*child);
        return child;
    }

    const Ref<Node> child = Instantiate(prefab_file_name);
    if (!child)
        return {};
    child->getPrefabComponent()->setOnLoadedCallback(
        guard([this, prefab_file_name, parent_node_name, on_loaded_callback] {
            // Fetched from the map because capturing the child would make it hold a reference to
            // itself through its own callback.
            const Ref<Node> loaded = _child_prefabs.at(prefab_file_name);
            // An unknown parent is not fatal: the child then hangs from the group node, beside the
            // building's prefab.
            const Ref<Node> parent = getNode(parent_node_name);
            if (!parent)
                log::error("Could not find parent node '%s' attaching to groupNode instead", parent_node_name);
            (parent ? parent : _groupNode)->addChild(loaded);
            if (on_loaded_callback)
                on_loaded_callback(*loaded);
        }));
    _child_prefabs.emplace(prefab_file_name, child);
    return child;
}

void PrefabBuildingView::removeChildPrefab(const std::string& prefab_file_name) {
    if (const auto entry = _child_prefabs.extract(prefab_file_name)) {
        // A late load would otherwise look for an entry that is gone from the map, and at() would
        // throw.
        entry.mapped()->getPrefabComponent()->clearOnLoadedCallback();
        entry.mapped()->removeFromParent();
    }
}

Ref<scenegraph::Node> PrefabBuildingView::addPrefabChildState(std::string_view state, bool is_rand_start) {
    const auto* mapping = _settings.USE_CHILD_STATE_PREFABS ? PrefabBuildingStateMapping::GetState(state) : nullptr;
    if (!mapping)
        return {};
    // The loop starts in the callback, so it also starts again when a child left by an earlier
    // removal is reused.
    return addChildPrefab(mapping->prefab_file_name(), mapping->parent_node(),
                          [this, mapping, is_rand_start](Node& child) {
                              if (!loopKey(child, mapping->driven_key(), is_rand_start))
                                  logMissingKey(*mapping);
                          });
}

void PrefabBuildingView::removePrefabChildState(std::string_view state) {
    const auto* mapping = _settings.USE_CHILD_STATE_PREFABS ? PrefabBuildingStateMapping::GetState(state) : nullptr;
    if (!mapping)
        return;
    // The child stays attached with its key back at the start. Other states may share its file,
    // and adding this state again needs no new load.
    if (const auto child = _child_prefabs.find(mapping->prefab_file_name()); child != _child_prefabs.end())
        ResetKey(*child->second, mapping->driven_key());
}

std::optional<std::string> PrefabBuildingView::hitTestChildPrefabs(PointF pos) const {
    for (const auto& [file, child] : _child_prefabs) {
        if (child->getPrefabComponent()->hitTest(pos))
            return file;
    }
    return {};
}

const PrefabBuildingStateMapping* PrefabBuildingView::hitTestChildStates(PointF pos) const {
    const std::optional<std::string> file = hitTestChildPrefabs(pos);
    const auto* states = file ? PrefabBuildingStateMapping::GetPossibleStateNamesForFilename(*file) : nullptr;
    if (!states)
        return nullptr;
    // A file can serve several states, so the hit alone does not tell which one is shown. If the
    // sheet lists two for the file and only the second is on, the second is returned; if none is
    // on, the result is null.
    for (const std::string& state : *states) {
        if (hasState(state))
            return PrefabBuildingStateMapping::GetState(state);
    }
    return nullptr;
}

void PrefabBuildingView::playOneShot(const std::string& state, Callback callback) {
    if (!_settings.USE_PLAY_DRIVEN_KEY)
        return;
    withInstance([this, state, callback] {
        // Without a child to wait for, the callback waits for the building's own key.
        const Callback afterOwnKey = _settings.USE_CHILD_STATE_PREFABS ? nullptr : callback;
        playOnce(*_instance, state, guard([this, state, afterOwnKey] {
            // Puts the key back to its start before the caller is told, so the callback may play
            // the same state again.
            _resetDrivenKey(state);
            if (afterOwnKey)
                afterOwnKey();
        }));
        // The building's own key and the child play side by side, and here the callback belongs to
        // the child.
        if (_settings.USE_CHILD_STATE_PREFABS)
            playChildOneShot(state, callback);
    });
}

void PrefabBuildingView::playChildOneShot(const std::string& state, const Callback& callback) {
    const PrefabBuildingStateMapping* mapping = PrefabBuildingStateMapping::GetState(state);
    // With no child to play, the callback runs straight away so that the caller is not left
    // waiting.
    if (!mapping) {
        if (callback)
            callback();
        return;
    }
    const Callback finish = guard([this, mapping, callback] {
        // A one-shot child is removed, not just reset, so the next one-shot of this file loads it
        // afresh. It goes before the callback, which may ask for it again.
        removeChildPrefab(mapping->prefab_file_name());
        if (callback)
            callback();
    });
    addChildPrefab(mapping->prefab_file_name(), mapping->parent_node(), [mapping, finish](Node& child) {
        if (!playOnce(child, mapping->driven_key(), finish))
            logMissingKey(*mapping);
    });
}

void PrefabBuildingView::queueDrivenKeys(std::vector<std::string> driven_keys, Callback callback, bool reset_last_key) {
    if (!_instance)
        return;
    // The recursion ends here, when the last key has finished, or at once for an empty list.
    if (driven_keys.empty()) {
        if (callback)
            callback();
        return;
    }

    const std::string key = driven_keys.front();
    driven_keys.erase(driven_keys.begin());
    const Callback next = guard([this, key, rest = std::move(driven_keys), callback, reset_last_key] {
        // For keys a and b, a is reset when it ends and b starts. After b nothing is left, so b
        // keeps its final pose unless reset_last_key is set.
        if (reset_last_key || !rest.empty())
            _resetDrivenKey(key);
        queueDrivenKeys(rest, callback, reset_last_key);
    });
    // A key that cannot be played counts as finished, or the keys behind it and the callback would
    // never get their turn.
    if (!_instance->getPrefabComponent()->playDrivenKey(key, next))
        next();
}

Ref<scenegraph::Node> PrefabBuildingView::getLevelTextParentNode() const {
    if (!_instance)
        return {};
    Ref<Node> node;
    // Each name is looked up under the node found so far, and under the instance when it is not
    // there. For a path of A and B, that is B below A, else B directly in the prefab. The last
    // name decides: if it is missing, or the path is empty, the result is null.
    for (const std::string& name : _settings.LEVEL_NODE_PREFAB_PATH) {
        node = node ? node->getChildByName(name) : nullptr;
        if (!node)
            node = _instance->getChildByName(name);
    }
    return node;
}

bool PrefabBuildingView::addLevelText(int level) {
    if (!_settings.IS_LEVEL_TEXT_IN_PREFAB)
        return false;
    // Stored before any waiting, so that a load already under way ends up showing the newest
    // number.
    _level_to_set = level;
    withInstance([this, level] {
        const Ref<Node> parent = getLevelTextParentNode();
        if (!parent)
            return;
        // Only the first call loads the prefab. If level 8 follows 7 before it arrives,
        // setLevelText keeps the 8 and showLevelPrefab shows it. The flag is tested after the
        // parent, so a call that finds no parent leaves it unset.
        if (std::exchange(_is_level_text_spawn_triggered, true)) {
            setLevelText(level);
            return;
        }
        PrefabLoader::LoadPrefab(
            _levelTextLoad.guard([this, parent](const LoadedPrefab& loaded) { showLevelPrefab(parent, loaded.node); }),
            _settings.LEVEL_TEXT_PREFAB);
    });
    return true;
}

void PrefabBuildingView::showLevelPrefab(const Ref<Node>& parent, const Ref<Node>& prefab) {
    if (!prefab)
        return;
    parent->addChild(prefab);
    _level_text_node = prefab;
    _upgrade_arrow_node = prefab->findNamedSubNode(_settings.UPGRADE_ARROW_NAME);
    // The arrow starts out hidden, and addUpgradeIcon shows it from here on.
    removeUpgradeIcon();
    setLevelText(_level_to_set);
}

void PrefabBuildingView::setLevelText(int level) {
    if (!_settings.IS_LEVEL_TEXT_IN_PREFAB)
        return;
    if (!_level_text_node) {
        _level_to_set = level;
        return;
    }

    const auto showDigit = [this](std::string_view nodeName, std::optional<int> digit) {
        const auto node = _level_text_node->findNamedSubNode(nodeName).as<scenegraph::SpriteNode>();
        if (!node)
            return;
        node->setVisible(digit.has_value());
        if (digit)
            node->setSprite(ZRGraphics::sprite(_settings.GetLevelDigitImage(*digit)));
    };
    // Level 47 gives 7 here and 4 on the left; level 7 hides the left digit, and 123 shows 23, as
    // hundreds are dropped. A negative level goes to GetLevelDigitImage unchanged.
    showDigit(_settings.RIGHT_DIGIT_NAME, level < 0 ? level : level % 10);
    showDigit(_settings.LEFT_DIGIT_NAME, level >= 10 ? std::optional(level / 10 % 10) : std::nullopt);
}

void PrefabBuildingView::removeLevelText() {
    if (const Ref<Node> parent = _settings.IS_LEVEL_TEXT_IN_PREFAB ? getLevelTextParentNode() : nullptr) {
        // Empties the whole parent node, not just the level prefab, so nothing else should be kept
        // under it.
        parent->removeAllChildren();
        forgetLevelPrefab();
    }
}

void PrefabBuildingView::forgetLevelPrefab() {
    // Cancels a load under way, which would otherwise attach its prefab to a parent that is no
    // longer in use.
    _levelTextLoad.reset();
    _is_level_text_spawn_triggered = false;
    _level_text_node = _upgrade_arrow_node = nullptr;
}

void PrefabBuildingView::addUpgradeIcon() {
    // Null until the level prefab has loaded, so an earlier call has no effect.
    if (_upgrade_arrow_node)
        _upgrade_arrow_node->setVisible(true);
}

void PrefabBuildingView::removeUpgradeIcon() {
    if (_upgrade_arrow_node)
        _upgrade_arrow_node->setVisible(false);
}

} // namespace veldrane
