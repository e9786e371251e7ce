/*
 * Builds one picture from the parts of a description: textures, frame animations and particle
 * effects, each shown either always or while its state is on. `setReference` loads the
 * description, makes a piece for each part, then applies colours and states. Pieces point into the
 * description's parts, so they must be cleared before it is replaced. `applyStates` brings
 * visibility, playback and emitters into line, and has to follow a change of states, pieces or
 * particle context. Switched states and colours belong to the sprite and stay when the file
 * changes.
 */
#include "platform/scenegraph/graph/CompositeSprite.h"

#include "base/math/ColorUtils.h"
#include "platform/gfx/Texture.h"
#include "platform/scenegraph/assets/AssetData.h"
#include "platform/scenegraph/assets/Assets.h"
#include "platform/scenegraph/graph/AnimatedSprite.h"
#include "platform/scenegraph/particles/ParticleContext.h"

#include <algorithm>

namespace veldrane::scenegraph {

namespace {

using Kind = CompositeDescription::Kind;
using Part = CompositeDescription::Part;

Part readPart(const AssetData& data) {
    // An effect wins over an animation, and both over a texture. The texture's name alone may be
    // left out.
    const Kind kind = data.has("effect") ? Kind::Effect : data.has("animation") ? Kind::Animation : Kind::Texture;
    return {.kind = kind,
            .file = kind == Kind::Texture ? data["texture"].text("")
                                          : data[kind == Kind::Effect ? "effect" : "animation"].text(),
            .state = data["state"].text(""),
            .position = data["position"].vector(),
            .size = data["size"].size(),
            .color = data["color"].color(),
            .touchable = data["touch"].flag(false)};
}

// Any name that is neither empty nor ends in .xml becomes a description with a single part that
// uses that file.
Ref<const CompositeDescription> describe(std::string_view file) {
    if (file.empty() || file.ends_with(".xml"))
        return Assets::GetInstance().load<CompositeDescription>(file);
    const auto single = make<CompositeDescription>();
    single->parts.push_back({.file = std::string(file)});
    return single;
}

} // namespace

Ref<CompositeDescription> CompositeDescription::Parse(std::string_view text) {
    const AssetData data = AssetData::FromXml(text, {"composite", "animation"});
    const auto result = make<CompositeDescription>();
    // An animation file can serve as a composite by itself. Its one part names no file, which
    // `makePiece` takes to mean the file that was referenced.
    if (data.label() == "animation")
        result->parts.emplace_back().kind = Kind::Animation;
    result->size = data["size"].size();
    if (data.has("outline")) {
        const std::vector<double> numbers = data["outline"].numbers(6, 128);
        // Numbers are read in pairs, and an odd one at the end is dropped: 7 numbers make 3
        // points.
        for (std::size_t i = 0; i + 1 < numbers.size(); i += 2)
            result->outline.emplace_back(numbers[i], numbers[i + 1]);
    }
    for (const AssetData& entry : data["state"].items()) {
        State& state = result->states[entry["name"].text()];
        state.startsOn = entry["on"].flag(false);
        if (entry.has("position"))
            state.position = entry["position"].vector();
    }
    for (const AssetData& entry : data["part"].items()) {
        const Part& part = result->parts.emplace_back(readPart(entry));
        // A state without a position of its own takes that of the first part that belongs to it.
        // The lookup also creates states that are named by parts alone, so `hasState` knows them.
        // Reading the parts after the states lets a declared position win.
        if (!part.state.empty() && !result->states[part.state].position)
            result->states[part.state].position = part.position;
    }
    return result;
}

Ref<CompositeDescription> CompositeDescription::Placeholder() {
    const auto result = make<CompositeDescription>();
    result->isPlaceholder = true;
    // One part is needed so that `makePiece` has a sprite to give the placeholder texture to.
    result->parts.emplace_back();
    return result;
}

CompositeSprite::~CompositeSprite() {
    // The emitters live in the particle context, and this object holds just their numbers, so they
    // are ended before those are lost.
    killEmitters();
}

void CompositeSprite::setReference(std::string_view file) {
    // A placeholder does not count as loaded, so setting the same file again tries once more.
    if (file == _reference && _description && !_description->isPlaceholder)
        return;
    // Must come before the pieces are cleared, as they hold the emitter numbers.
    killEmitters();
    _pieces.clear();
    // States that the old file started with stay on in the next one, even if that starts them off.
    // `try_emplace` leaves alone what `setState` has already decided, so a state that was switched
    // off stays off.
    if (_description)
        for (const auto& [name, state] : _description->states)
            if (state.startsOn)
                _switched.try_emplace(name, true);
    _reference = file;
    _description = describe(_reference);
    if (_description)
        for (const Part& part : _description->parts)
            _pieces.push_back(makePiece(part));
    applyColors();
    applyStates();
}

CompositeSprite::Piece CompositeSprite::makePiece(const Part& part) {
    Piece piece{&part};
    // An effect has no sprite, so code that goes through the pieces has to allow for a null one.
    if (part.kind == Kind::Effect)
        return piece;
    if (part.kind == Kind::Animation) {
        const auto animated = make<AnimatedSprite>();
        // As the first one added, the animation becomes the active one, which lets `applyStates`
        // call `play` without a name.
        animated->addAnimation(part.file, part.file.empty() ? _reference : part.file);
        piece.sprite = animated;
    } else {
        piece.sprite = make<Sprite>(part.file);
    }
    if (_description->isPlaceholder)
        piece.sprite->setTexture(gfx::Texture::Placeholder(_reference));
    if (part.size)
        piece.sprite->setDimensions(*part.size);
    piece.sprite->setPosition(part.position);
    // The bounds are made up of the children's, so a change in one is passed on as a change of the
    // whole.
    piece.changed = piece.sprite->onChanged.connect([this] { onChanged.emit(); });
    return piece;
}

// Counts the edges to the right of the point; an odd number means inside. For the outline (0,0),
// (4,0), (0,4) and the point (1,1), the slanted edge is crossed at x = 3 and the left one at x =
// 0, so one lies to the right. Without an outline every point is inside.
bool CompositeSprite::isInOutline(Vector2f point) const {
    if (!_description || _description->outline.empty())
        return true;
    bool inside = false;
    // Starting from the last point includes the edge that closes the outline.
    Vector2f from = _description->outline.back();
    for (const Vector2f& to : _description->outline) {
        // A level edge never spans the point, which keeps the division below from being by zero.
        // Comparing both ends in the same way counts a corner shared by two edges just once as the
        // outline passes through it.
        const bool spansPoint = (from.y > point.y) != (to.y > point.y);
        if (spansPoint && point.x < from.x + (to.x - from.x) * (point.y - from.y) / (to.y - from.y))
            inside = !inside;
        from = to;
    }
    return inside;
}

bool CompositeSprite::isOnTouchablePart(Vector2f point) const {
    for (const Piece& piece : _pieces) {
        if (!piece.shown || !piece.sprite || !piece.part->touchable)
            continue;
        // Tests the upright box, edges included, so a turned part can be hit a little outside its
        // picture.
        const Bounds area = piece.sprite->bounds();
        if (!area.isEmpty() && point.x >= area.min[0] && point.x <= area.max[0] && point.y >= area.min[1] &&
            point.y <= area.max[1])
            return true;
    }
    return false;
}

bool CompositeSprite::hasState(std::string_view state) const {
    return _description && _description->states.contains(state);
}

bool CompositeSprite::isStateOn(std::string_view state) const {
    if (!hasState(state))
        return false;
    const auto switched = _switched.find(state);
    // An explicit switch wins over the value that the file starts with.
    return switched != _switched.end() ? switched->second : _description->states.find(state)->second.startsOn;
}

void CompositeSprite::setState(std::string_view state, bool on) {
    // A state that only an earlier file had can still be switched off, or it would return with the next file.
    if (!hasState(state) && (on || !_switched.contains(state)))
        return;
    _switched[std::string(state)] = on;
    applyStates();
}

std::optional<Vector3f> CompositeSprite::getStatePosition(std::string_view state) const {
    return hasState(state) ? _description->states.find(state)->second.position : std::nullopt;
}

void CompositeSprite::applyStates() {
    const Ref<ParticleContext> particles = _particles.lock();
    for (Piece& piece : _pieces) {
        const bool shown = piece.part->state.empty() || isStateOn(piece.part->state);
        // `play` goes back to the first frame, so it is called just when a piece appears.
        // Otherwise switching one state would restart the animations of the others.
        const bool changed = std::exchange(piece.shown, shown) != shown;
        if (const auto animated = piece.sprite.as<AnimatedSprite>(); animated && changed)
            shown ? void(animated->play()) : animated->stop();
        if (piece.part->kind != Kind::Effect || !particles)
            continue;
        // A negative number means no emitter. The test keeps repeated calls from creating a second
        // one for a piece that is already shown.
        if (shown && piece.emitter < 0)
            piece.emitter = particles->createEmitter(piece.part->file, _emitterOffset + piece.part->position);
        else if (!shown)
            particles->releaseEmitter(std::exchange(piece.emitter, -1));
    }
    onChanged.emit();
}

// Goes by the part's state and not by whether that is on, and switches nothing. An empty name
// reaches the animated parts that have no state. The loop setting stays for later plays.
void CompositeSprite::startAnimationForState(std::string_view state, bool loop) {
    for (const Piece& piece : _pieces) {
        if (const auto animated = piece.sprite.as<AnimatedSprite>(); animated && piece.part->state == state) {
            animated->setLoop(loop);
            animated->play();
        }
    }
}

// Sets hidden animations too, and neither starts nor stops them. Sprites of the same file that are
// given the same time and loop setting show the same frame.
void CompositeSprite::refreshFromInstance(double time) {
    for (const Piece& piece : _pieces)
        if (const auto animated = piece.sprite.as<AnimatedSprite>())
            animated->setTime(time);
}

void CompositeSprite::setTint(const ColorB& tint) {
    _tint = tint;
    // A new tint replaces the colours of all states, so those must be set after it.
    _stateColors.clear();
    applyColors();
}

void CompositeSprite::setColorForState(std::string_view state, const ColorB& color) {
    if (!hasState(state))
        return;
    _stateColors[std::string(state)] = color;
    applyColors();
}

void CompositeSprite::applyColors() {
    for (const Piece& piece : _pieces) {
        if (!piece.sprite)
            continue;
        // A state's colour takes the place of the tint and is not blended with it; the part's own
        // colour counts in both cases.
        const auto own = _stateColors.find(piece.part->state);
        piece.sprite->setTint(
            ColorUtils::blendColorB(piece.part->color, own != _stateColors.end() ? own->second : _tint));
    }
}

SizeF CompositeSprite::getDimensions() const {
    const Vector2f size = getLocalQuad().getDimensions();
    return {size.x, size.y};
}

// A size in the file wins. Without one the quad follows the sprites that are shown, and so may
// change with the states.
Quad CompositeSprite::getLocalQuad() const {
    if (_description && _description->size)
        return Quad(Vector2f(_description->size->w, _description->size->h));
    const Bounds box = bounds();
    if (box.isEmpty())
        return {};
    // The quad is moved to the middle of the box: from x = 2 to 6 it is 4 wide and moves by (2 +
    // 6) / 2 = 4.
    return Quad(Vector2f(box.max[0] - box.min[0], box.max[1] - box.min[1]))
        .translate(Vector3f(box.min[0] + box.max[0], box.min[1] + box.max[1], 0) / 2);
}

std::vector<Ref<Sprite>> CompositeSprite::getSprites() const {
    std::vector<Ref<Sprite>> sprites;
    for (const Piece& piece : _pieces)
        if (piece.shown && piece.sprite)
            sprites.push_back(piece.sprite);
    return sprites;
}

void CompositeSprite::setParticleContext(const Ref<ParticleContext>& context) {
    if (context == _particles.get())
        return;
    // The numbers belong to the old context, so its emitters must go before it is replaced.
    // `applyStates` then creates new ones for the effects that are shown.
    killEmitters();
    _particles = context;
    applyStates();
}

void CompositeSprite::setEmitterOffset(const Vector3f& offset) {
    // Stored as well as applied, for emitters that `applyStates` creates later.
    _emitterOffset = offset;
    if (ParticleContext* particles = _particles.get())
        for (const Piece& piece : _pieces)
            particles->setEmitterPosition(piece.emitter, offset + piece.part->position);
}

void CompositeSprite::killEmitters() {
    for (Piece& piece : _pieces) {
        // Reset even when the context is gone, or `applyStates` would take the old number for a
        // live emitter and create none in a new context.
        const int emitter = std::exchange(piece.emitter, -1);
        if (ParticleContext* particles = _particles.get())
            particles->killEmitter(emitter);
    }
}

void CompositeSprite::collect(RenderQueue& queue, const Placement& placement) const {
    // The pieces are collected in the order of the file's parts, all with the placement of the
    // whole.
    for (const Piece& piece : _pieces)
        if (piece.shown && piece.sprite)
            piece.sprite->collect(queue, placement);
}

// Effects and hidden pieces add nothing, so the box is empty when no sprite is shown.
Bounds CompositeSprite::bounds() const {
    Bounds bounds;
    for (const Ref<Sprite>& sprite : getSprites())
        bounds.add(sprite->bounds());
    return bounds;
}

} // namespace veldrane::scenegraph
