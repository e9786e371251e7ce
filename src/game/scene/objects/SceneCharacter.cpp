/*
 * Shows what happens to a character as short-lived nodes beside it, and gives monsters their
 * reaction to a hit. Texts and particles both go through addTransient and are noted in the public
 * lists, while a hit is played by writing to the monster's bound record.
 */
#include "game/scene/objects/SceneCharacter.h"

#include "base/Numbers.h"
#include "framework/data/Watcher.h"
#include "game/scene/objects/SceneMonster.h"
#include "platform/scenegraph/graph/Sprite.h"
#include "platform/scenegraph/graph/SpriteNode.h"
#include "platform/scenegraph/graph/TextNode.h"

namespace veldrane {

namespace {

constexpr double kFlyTextSeconds = 1;
constexpr double kFlyTextRise = 40;
constexpr double kFlyTextSize = 28;

} // namespace

void SceneCharacter::playEffect(int /*actionType*/) {}

// The label starts at the given height and is handed over with a rise of 40 and a life of one
// second.
void SceneCharacter::showFlyText(double amount, double height, Colour colour) {
    const std::string text = comma_format(amount);
    auto label = make<scenegraph::TextNode>(text);
    label->setFont("", kFlyTextSize);
    label->setColor(ColorB(colour[0], colour[1], colour[2], colour[3]));
    label->setPosition({0, height, 0});
    addTransient(label, kFlyTextSeconds, kFlyTextRise);
    shownTexts.push_back(text);
}

void SceneCharacter::playParticle(std::string_view file, const std::array<double, 3>& offset, double seconds) {
    auto picture = make<scenegraph::SpriteNode>(make<scenegraph::Sprite>(file));
    picture->setBillboard(scenegraph::Billboard{});
    picture->setPosition({offset[0], offset[1], offset[2]});
    addTransient(picture, seconds, 0);
    playedParticles.emplace_back(file);
}

void SceneMonster::attacked() {
    if (!_data)
        return;
    const Value definition = _data->get("monster_def"_k);
    // Two hits in a row would write the same list, so the field is emptied first to make the
    // second one a change too.
    _data->set("animation_once"_k, Value());
    _data->set("animation_once"_k, Value::list({Value{{"animation", definition["anim_take_hit"_k]}}}));
}

// An attack, type 1, is the only action a monster reacts to.
void SceneMonster::playEffect(int actionType) {
    if (actionType == 1)
        attacked();
}

} // namespace veldrane
