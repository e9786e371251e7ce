/*
 * Places a march's sprite on the straight line between two map points, according to server time.
 * Setting the record fixes the end points, times and image and positions the sprite at once; later
 * updates only move it.
 */
#include "game/world/scene/MarchSprite.h"

#include "game/city/Empire.h"
#include "game/military/marches/Army.h"
#include "game/world/scene/WorldSceneBase.h"
#include "platform/app/ServerTime.h"
#include "platform/scenegraph/graph/Sprite.h"
#include "platform/scenegraph/graph/SpriteNode.h"

#include <algorithm>

namespace veldrane {

MarchSprite::MarchSprite(std::string key) : _key(std::move(key)), _node(make<scenegraph::SpriteNode>()) {
    _node->setAutomationId("worldmap.march." + _key);
}

void MarchSprite::setRecord(const Fields& march, WorldSceneBase& scene) {
    const auto place = [&](std::string_view side) {
        const std::string prefix(side);
        return scene.locationToWorld(WorldMapLocation::IdFromParts(march.integer(Key(prefix + "_province_id")),
                                                                   march.integer(Key(prefix + "_chunk_id")),
                                                                   march.integer(Key(prefix + "_tile_id"))));
    };
    // The record keeps from and dest as they were on the way out, so the way home swaps them.
    const bool returning = march.text("state"_k) == Army::State::RETURNING;
    _from = returning ? place("dest") : place("from");
    _to = returning ? place("from") : place("dest");
    _start = march.number("start_time"_k);
    // A missing arrival time gives a span of zero, which update treats as already arrived.
    _end = march.number("dest_time"_k, _start);
    const Ref<Empire> empire = Empire::current();
    const bool own = empire && march.integer64("user_id"_k) == empire->user_id();
    _node->setSprite(scene.getSharedSprite(own ? "wm_march_own.png" : "wm_march_other.png"));
    update(scene);
}

void MarchSprite::update(const WorldSceneBase&) {
    const double span = _end - _start;
    // With start 100 and end 160, time 115 gives 15 / 60 = 0.25 of the way. The clamp holds the
    // sprite at either end outside those times.
    const double progress = span > 0 ? std::clamp((serverTime() - _start) / span, 0.0, 1.0) : 1.0;
    _node->setPosition(_from + (_to - _from) * progress);
}

} // namespace veldrane
