/*
 * Draws a progress bar from three sprites and a text. init builds them once from the bar's box;
 * update then changes only the fill and the text, from the public fields.
 */
#include "game/progression/nodepage/NodeProgressBar.h"

#include "framework/render/sprites/NodeRenderables.h"
#include "framework/render/sprites/SpriteRenderable.h"

#include <cmath>

namespace veldrane {

namespace {

constexpr std::string_view kSolid = "solid_bg_white.png";
constexpr std::string_view kFrame = "progressbar.png";

/// Sizes are whole units.
double whole(double length) {
    return std::round(length);
}

} // namespace

// The two edge points give half sizes. A top at (100, 50) and a left at (60, 40) make a bar of 80
// by 20, centred on (100, 40).
NodeProgressBar::NodeProgressBar(const NodeProgressBarProps& bar, Children children)
    : BasicRenderableProxy({.world_top = bar.world_top, .world_left = bar.world_left}, std::move(children)),
      width(2 * (bar.world_top.x - bar.world_left.x)), height(2 * (bar.world_top.y - bar.world_left.y)),
      progress_tint(bar.progress_tint), _worldTop(bar.world_top), _worldLeft(bar.world_left),
      _bgTint(bar.progress_bg_tint) {}

void NodeProgressBar::init() {
    BasicRenderableProxy::init();
    const double centreY = _worldLeft.y;
    // The depths 1 to 4 set background, fill, frame and text apart along z at one height.
    const auto at = [&](double x, double depth) { return Vector3f(x, centreY, _worldTop.z + depth); };
    const SizeF size(whole(width), whole(height));
    background = make<SpriteRenderable>(SpriteProps{
        .world_center = at(_worldTop.x, 1), .texture = std::string(kSolid), .dimensions = size, .tint = _bgTint});
    // Starts invisible and without width at the left edge, until the first update sets its share.
    fill = make<SpriteRenderable>(SpriteProps{.world_center = at(_worldTop.x - width / 2, 2),
                                              .texture = std::string(kSolid),
                                              .dimensions = SizeF(0, whole(height)),
                                              .tint = progress_tint,
                                              .visible = false});
    frame = make<SpriteRenderable>(
        SpriteProps{.world_center = at(_worldTop.x, 3), .texture = std::string(kFrame), .dimensions = size});
    text = make<TextNodeRenderable>(
        TextProps{.dimensions = size},
        NodeProps{.automation_id = "progress_text",
                  .world_center = at(_worldTop.x + width * NodeProgressBarVariant::x_offset, 4)});
    addChildren({background, fill, frame, text});
}

void NodeProgressBar::update() {
    // The parts are missing before init and after cleanup, and an update then changes nothing.
    if (fill) {
        SpriteProps& look = fill->spriteProps();
        look.visible = true;
        look.tint = progress_tint;
        look.dimensions = SizeF(whole(width * progress), whole(height));
        // The centre moves with the width so that the left edge stays put. In a bar 80 wide and
        // centred on 100, a quarter makes the fill 20 wide and centred on 70, reaching from 60 to
        // 80.
        look.world_center = Vector3f(_worldTop.x - width / 2 * (1 - progress), _worldLeft.y, _worldTop.z + 2);
        fill->trigger(EVENT::UPDATE);
    }
    if (text) {
        text->text = progress_text;
        text->trigger(EVENT::UPDATE);
    }
}

void NodeProgressBar::cleanup() {
    fill.reset();
    text.reset();
    background.reset();
    frame.reset();
    BasicRenderableProxy::cleanup();
}

} // namespace veldrane
