/*
 * Runs an element's tweens and its sheet animation, both as tracks of stops made from keyframes.
 * Tweens write into the local style, where their last values stay. The sheet animation fills a
 * separate list that cover rebuilds and uncover empties, so the values beneath show again. advance
 * moves the tweens first and the sheet animation second, and raises the collected events when both
 * are done.
 */
#include "platform/rml/animation/Animator.h"

#include "base/Errors.h"
#include "base/Log.h"
#include "platform/rml/style/Cascade.h"

#include <cmath>

namespace veldrane::rml {

namespace {

/// Keeps frame times that add up to a duration on paper from falling just short of it.
constexpr double kTimeTolerance = 1e-6;

// The search goes on after a hit, because the last part with that name wins. Null means that no
// part has it.
const Keyframes* findKeyframes(const Element& element, std::string_view name) {
    const Ref<const StyleSheet>& sheet = element.state().style.sheet;
    const Keyframes* found = nullptr;
    for (const auto& part : sheet->parts()) {
        if (const Keyframes* keyframes = part->findKeyframes(name))
            found = keyframes;
    }
    return found;
}

/// Where in its keyframes an animation is after that many plays. `isOver` keeps a whole number at the end of a play.
double positionAfter(double plays, bool isOver, PlayDirection direction) {
    // After 1.25 alternating plays, round is 1 and the position 1 - 0.25 = 0.75. After exactly 2
    // finished plays, round is 1 instead of 2, so the second play ends at its own end, which is 0
    // when it ran backwards.
    const double round = isOver ? std::max(std::ceil(plays) - 1, 0.0) : std::floor(plays);
    const bool backwards =
        direction == PlayDirection::Reverse || (direction == PlayDirection::Alternate && std::fmod(round, 2) == 1);
    return backwards ? 1 - (plays - round) : plays - round;
}

/// What an "auto" length comes to at present.
double measuredValue(Element& element, std::string_view name) {
    // An offset counts only for an absolute element. For others, "left" and "top" start from 0.
    const bool isAbsolute = styleOf(element).box.isAbsolute();
    if (name == "left" || name == "top")
        return !isAbsolute ? 0 : name == "left" ? element.GetOffsetLeft() : element.GetOffsetTop();
    if (name != "width" && name != "height")
        return 0;
    const double outer = name == "width" ? element.GetOffsetWidth() : element.GetOffsetHeight();
    const Sides<double>& frame = boxOf(element).frame;
    const bool includesFrame = styleOf(element).box.sizing == BoxSizing::BorderBox;
    // The value must mean what the property means. Outside border-box sizing the frame is taken
    // off: an outer width of 200 with a frame of 20 gives 180.
    return outer - (includesFrame ? 0 : name == "width" ? frame.horizontal() : frame.vertical());
}

} // namespace

// Needs at least one stop, in ascending order. Before the first and after the last stop, that
// stop's value holds.
Declaration Animator::Track::at(double position, const Easing& easing) const {
    const auto next = std::ranges::find_if(stops, [&](const Stop& stop) { return stop.offset > position; });
    if (next == stops.end() || next == stops.begin())
        return (next == stops.end() ? stops.back() : stops.front()).declaration;
    const Stop& last = *std::prev(next);
    // The next stop lies strictly beyond the position and the last one does not, so the divisor is
    // above zero even when two stops share an offset. The easing applies anew between each pair of
    // stops.
    const double progress = easing((position - last.offset) / (next->offset - last.offset));

    // Values that cannot be blended switch over at half of the eased progress.
    Declaration result = progress < 0.5 ? last.declaration : next->declaration;
    if (auto value = values::blend(last.declaration.value, next->declaration.value, progress)) {
        result.text = values::toText(*value);
        result.value = std::move(*value);
    }
    return result;
}

Animator& Animator::Of(Element& element) {
    auto& animator = element.state().animator;
    if (!animator)
        animator = std::make_unique<Animator>(element);
    return *animator;
}

std::optional<Declaration> Animator::presentValue(const std::string& name) const {
    // The cascade has to be current before a value is looked up in it.
    cascade::update(_element);
    const Declaration* given = cascade::find(_element, name);
    const auto declared = given ? Declarations{*given} : declare(name, _element.GetProperty(name));
    if (!declared)
        return std::nullopt;
    Declaration present = declared->front();
    present.important = false;
    // An "auto" length is replaced by its measured pixels, which gives the track a number to start
    // from or end at.
    if (auto* measure = std::get_if<Measure>(&present.value); measure && measure->isAuto)
        *measure = {.px = measuredValue(_element, name)};
    return present;
}

Animator::Tracks Animator::tracksOf(const Keyframes& keyframes) const {
    std::map<std::string, Track> byName;
    for (const Keyframe& frame : keyframes) {
        for (const Declaration& declaration : frame.declarations) {
            // Properties that steer the animation itself are not animated.
            if (!declaration.name.starts_with("animation-"))
                byName[declaration.name].stops.push_back({frame.offset, declaration});
        }
    }
    Tracks tracks;
    for (auto& [name, track] : byName) {
        auto& stops = track.stops;
        // A property with a single stop at 0.5 gets the present value at 0 and at 1, and so leaves
        // it and returns to it. Without a present value the stops stay as they are, and Track::at
        // holds the nearest one at the ends.
        const bool isWhole = stops.front().offset == 0 && stops.back().offset == 1;
        const auto present = isWhole ? std::nullopt : presentValue(name);
        if (present && stops.front().offset > 0)
            stops.insert(stops.begin(), {0, *present});
        if (present && stops.back().offset < 1)
            stops.push_back({1, *present});
        tracks.push_back(std::move(track));
    }
    return tracks;
}

void Animator::tween(std::string_view id, const Keyframes& keyframes, double duration, std::string_view easing,
                     bool raiseEnd) {
    const std::optional<Easing> curve = Easing::named(easing);
    if (!curve)
        reportScriptWarning(formatText("Unknown easing '%s' for the animation '%s'", easing, id));
    // The tracks are made before a tween of the same id is dropped. What that one has written
    // stays in the local style, so the new one can go on from there.
    Tween started{std::string(id), tracksOf(keyframes), curve.value_or(Easing()), duration, 0, raiseEnd};
    std::erase_if(_tweens, [&](const Tween& running) { return running.id == started.id; });
    // The first values are in place at once, without waiting for a frame.
    write(started);
    _tweens.push_back(std::move(started));
    _element.requestFrames();
}

void Animator::write(const Tween& tween) {
    // A duration of 0 fails the comparison and gives position 1, so nothing is divided by zero.
    const double position = tween.elapsed < tween.duration - kTimeTolerance ? tween.elapsed / tween.duration : 1;
    for (const Track& track : tween.tracks)
        putDeclaration(_element.state().style.local, track.at(position, tween.easing));
    cascade::invalidate(_element, StyleDirt::Values);
}

void Animator::playFromSheet(std::string_view name) {
    // Replacing the whole play also drops its tracks, hold and time. Values that still cover the
    // element are replaced or removed in the next frame.
    _play = {.name = std::string(name), .isRunning = !name.empty()};
    _element.requestFrames();
}

void Animator::followStyle(std::string_view name) {
    if (name != _play.name)
        playFromSheet(name);
}

void Animator::seek(std::string_view name, double position, bool plays) {
    followStyle(name);
    _play.isRunning = _play.hasStarted = true;
    // While a hold is set, advancePlay does not reach runPlay, so a sought animation raises no
    // start or end event. Only a new play or a cancel lifts the hold.
    _play.hold = position > 0 ? std::min(position, 1.0) : 0;
    // With `plays`, the present position is shown first and advancePlay moves it towards the hold.
    // Otherwise it jumps there.
    cover(plays ? _play.position : *_play.hold);
    _element.requestFrames();
}

void Animator::cancel(std::string_view id) {
    std::erase_if(_tweens, [&](const Tween& running) { return running.id == id; });
    if (id != _play.name)
        return;
    // A play that has not lasted its minimum time goes on with this mark. Cancelled after 0.2
    // seconds with a minimum of 0.5, it runs until 0.5, when advancePlay calls here again.
    _play.isCancelled = true;
    if (_play.hold || _play.elapsed >= styleOf(_element).animation.minPlayTime) {
        // The name is kept so that followStyle does not start the same animation again.
        _play = {.name = _play.name};
        uncover();
    }
}

bool Animator::isRunning(std::string_view id) const {
    return (_play.isRunning && _play.name == id) || std::ranges::count(_tweens, id, &Tween::id) > 0;
}

void Animator::cover(double position) {
    if (!_play.tracks) {
        // The old values must be gone and the cascade updated before tracksOf reads the present
        // ones, or the new tracks would start from the previous animation.
        uncover();
        cascade::update(_element);
        const Keyframes* keyframes = findKeyframes(_element, _play.name);
        // An unknown name leaves an empty list rather than none, so it is not searched for again
        // in each frame.
        Tracks tracks = keyframes ? tracksOf(*keyframes) : Tracks();
        _play.tracks = std::move(tracks);
    }
    const Easing easing = Easing::named(styleOf(_element).animation.easing).value_or(Easing());
    Declarations& animated = _element.state().style.animated;
    animated.clear();
    for (const Track& track : *_play.tracks)
        animated.push_back(track.at(position, easing));
    _play.position = position;
    if (!animated.empty())
        cascade::invalidate(_element, StyleDirt::Values);
}

void Animator::uncover() {
    // Invalidates only if something was covered, which makes it cheap to call in every frame.
    if (!std::exchange(_element.state().style.animated, {}).empty())
        cascade::invalidate(_element, StyleDirt::Values);
}

void Animator::advancePlay(double seconds, std::vector<Notice>& notices) {
    if (_play.name.empty())
        uncover();
    const AnimationStyle& style = styleOf(_element).animation;
    if (!_play.isRunning || style.paused || !_element.isAttached())
        return;
    if (_play.hold) {
        // At a duration of 2 seconds, a frame of 0.1 moves the position by at most 0.05 towards
        // the hold. Without a duration it gets there in one step.
        const double step = style.duration > 0 ? seconds / style.duration : 1;
        if (_play.position != *_play.hold)
            cover(std::clamp(*_play.hold, _play.position - step, _play.position + step));
        return;
    }
    _play.elapsed += seconds;
    // The name is copied because cancel replaces the play that a view would point into.
    if (_play.isCancelled && _play.elapsed >= style.minPlayTime)
        cancel(std::string(_play.name));
    else
        runPlay(notices);
}

void Animator::runPlay(std::vector<Notice>& notices) {
    const AnimationStyle style = styleOf(_element).animation;
    const double time = _play.elapsed - style.delay;
    if (time < 0) {
        // During the delay, the first position shows only if the fill mode asks for it.
        const bool fills = style.fill == FillMode::Backwards || style.fill == FillMode::Both;
        return fills ? cover(positionAfter(0, false, style.direction)) : uncover();
    }
    if (!std::exchange(_play.hasStarted, true))
        notices.push_back({"animationstart", _play.name});
    // Endless iterations make the product infinite, so this holds for good. A duration of 0 goes
    // straight to the end.
    if (style.duration > kTimeTolerance && time < style.duration * style.iterations - kTimeTolerance)
        return cover(positionAfter(time / style.duration, false, style.direction));

    _play.isRunning = false;
    // A cancelled play that reaches its end within the minimum time ends without an event.
    if (!_play.isCancelled)
        notices.push_back({"animationend", _play.name});
    if (style.fill == FillMode::Forwards || style.fill == FillMode::Both)
        cover(positionAfter(std::isfinite(style.iterations) ? style.iterations : 1, true, style.direction));
    else
        uncover();
}

bool Animator::advance(double seconds) {
    // Events wait until the loop is over, since their handlers may start or cancel tweens and so
    // change the list. Each notice owns its id because the tween is gone by then.
    std::vector<Notice> notices;
    std::erase_if(_tweens, [&](Tween& tween) {
        tween.elapsed += seconds;
        // The last values are written before the tween is removed, and they stay.
        write(tween);
        const bool isOver = !(tween.elapsed < tween.duration - kTimeTolerance);
        if (isOver && tween.raisesEnd)
            notices.push_back({"animationend", tween.id});
        return isOver;
    });
    advancePlay(seconds, notices);
    for (const Notice& notice : notices)
        _element.DispatchEvent(notice.type, {{"anim_id", notice.id}});
    // Read after the events, so an animation that a handler has started gets its next frame.
    return _play.isRunning || !_tweens.empty();
}

} // namespace veldrane::rml
