/*
 * Draws the current hero's stamina as a bar and a number, and shows or hides two elements of its
 * document. A change to a hero, a timer and turning the stamina bar on all lead to the same
 * redraw, which reads the hero afresh, so no stamina value is kept in between. Once the document
 * is closed, the calls that touch its elements do nothing.
 */
#include "game/world/scene/WorldBar.h"

#include "game/military/heroes/Hero.h"
#include "game/world/scene/WorldSceneBase.h"

#include <algorithm>
#include <cmath>

namespace veldrane {

namespace {

/// Stamina comes back over minutes; this is often enough to see it move.
constexpr double kRefreshSeconds = 10;

} // namespace

Ref<WorldBar> WorldBar::Load(WorldSceneBase& scene) {
    const Ref<UIDocument> document = scene.loadDocument(kDocument, {});
    return document ? DocumentController::Of<WorldBar>(document) : Ref<WorldBar>();
}

void WorldBar::onLoad() {
    publish("setStaminaBarVisibility", [this](const Value& visible) { setStaminaBarVisibility(visible.truthy()); });
    publish("setTopContainerVisibility", [this](const Value& visible) { setTopContainerVisibility(visible.truthy()); });
    listenTo<Hero>([this] { showStamina(); });
    every(kRefreshSeconds, [this] { showStamina(); });
}

void WorldBar::setStaminaBarVisibility(bool visible) {
    if (isClosed())
        return;
    setVisible("stamina_bar", visible);
    if (visible)
        showStamina();
}

void WorldBar::setTopContainerVisibility(bool visible) {
    if (!isClosed())
        setVisible("top_container", visible);
}

std::vector<RectF> WorldBar::coveredAreas() const {
    return isClosed() ? std::vector<RectF>() : shownBounds({"top_container"});
}

void WorldBar::showStamina() {
    if (isClosed())
        return;
    const Ref<Hero> hero = Hero::current();
    const double cap = hero ? hero->getEnergyCap() : 0;
    const double energy = hero ? std::floor(hero->getCurrentEnergy()) : 0;
    // A cap of zero gives an empty bar instead of a division by zero. Energy above the cap stops
    // at a full bar: 130 of 120 is clamped to 1 and written as 100%, while the text still reads
    // 130/120.
    const double share = cap > 0 ? std::clamp(energy / cap, 0.0, 1.0) : 0;
    setProperty("stamina_fill", "width", std::to_string(static_cast<int>(std::round(share * 100))) + "%");
    setText("stamina_value", hero ? std::to_string(static_cast<long long>(energy)) + "/" +
                                        std::to_string(static_cast<long long>(std::floor(cap)))
                                  : std::string("-"));
}

} // namespace veldrane
