/*
 * Renders a tile-cache reply as indented JSON in a text popup.
 */
#include "base/Json.h"
#include "framework/ui/views/PageView.h"
#include "game/world/scene/WorldSceneBase.h"

namespace veldrane {

void WorldSceneBase::requestChunksResponseScore(const Value& info) {
    // Checked on each call, so figures arriving after switch-off open nothing.
    if (!enable_debug_visualize_redis_tile_cache)
        return;
    PageView::LoadPopup("debug_text_popup", {{"long_text", json::encode(info, json::Style::Indented)}});
}

} // namespace veldrane
