/*
 * Draws the progress and the remaining time of a bar that runs between two server times. `init`
 * writes the times to the progress element and calls `start`, which sets up the timer and has the
 * document keep the bar. Ticks and `updateText` meet in `refresh`, which writes the text, moves
 * the fill and, at zero, closes the bar before it reports the end. `updateTimeBar` gives a bar a
 * new end and starts its timer if it has stopped.
 */
#include "framework/ui/widgets/timers/TimeBar.h"

#include "base/Log.h"
#include "framework/core/format/NumberFormatter.h"
#include "framework/ui/widgets/timers/TimerEnd.h"
#include "framework/ui/widgets/timers/WhileLoaded.h"
#include "platform/app/ServerTime.h"

#include <algorithm>

namespace veldrane {

// The document is moved out of the options into a weak member, so the bar does not own the
// document that keeps it.
TimeBar::TimeBar(Ref<rml::Element> element, double starts, std::optional<double> ends, TimeBarOptions options)
    : _elem(std::move(element)), _starts(starts), _ends(ends), _init_ends(ends), _options(std::move(options)),
      _document(std::exchange(_options.document, nullptr)) {}

void TimeBar::init() {
    const Ref<rml::Element> progress = getProgressElement();
    if (!progress)
        return log::warning("TimeBar: Invalid element, could not find progress bar.");
    if (_document.expired())
        _document = _elem->GetOwnerDocument();
    progress->SetAttribute("starts", _starts);
    progress->SetAttribute("ends", _ends);
    if (_options.drains)
        progress->SetAttribute("drains", "true");
    if (!_options.progressBarClass.empty())
        setTimerProgress(_options.progressBarClass);
    start(_options.interval);
    // Comes after `start`, so that a bar with no time left has its new timer and connection
    // dropped by `close`.
    updateText();
}

void TimeBar::start(double interval) {
    // `updateTimeBar` comes here too: a running timer keeps its interval, and a connected bar is
    // not connected twice.
    if (!_timer.isActive())
        _timer = make<ZRTimer>(interval, true, guard([this] { refresh(EndCall::Now); }));
    if (!_unloading)
        _unloading = keepWhileLoaded(*this, _document.lock());
}

void TimeBar::updateText() {
    refresh(EndCall::NextFrame);
}

void TimeBar::refresh(EndCall when) {
    // A bar without an end just stops ticking; its document still keeps it, and `updateTimeBar`
    // can start it later.
    if (!_elem || !_ends)
        return _timer.cancel();
    // Keeps the bar alive through the option callbacks and `close`, as `_options` is still read
    // after them.
    const Ref<TimeBar> self(this);
    const double remaining = getRemaining();
    const std::string plainText = NumberFormatter::formatTimer(remaining);
    if (const Ref<rml::Element> text = textElement()) {
        if (_options.formatter)
            text->SetInnerRML(_options.formatter(remaining));
        else
            text->SetInnerText(plainText);
    }
    if (_options.onTimerUpdate)
        _options.onTimerUpdate(plainText);
    TimeBarComponentVariant::animateTimeBar(*this);
    if (remaining > 0)
        return;
    close();
    callEnd(_options.onEnds, when);
}

void TimeBar::updateTimeBar(std::optional<double> starts, std::optional<double> ends) {
    if (!starts || !ends)
        return close();
    const Ref<rml::Element> progress = getProgressElement();
    if (!progress)
        return;
    progress->SetAttribute("starts", starts);
    progress->SetAttribute("ends", ends);
    _ends = ends;
    // The first known end fixes the length that `getDuration` gives; later ones change just the
    // time left.
    if (!_init_ends)
        _init_ends = ends;
    start(1);
}

void TimeBar::close() {
    const Ref<TimeBar> self(this);
    _timer.cancel();
    _unloading.disconnect();
    // Without the element the lookups below come back empty, so later calls on a closed bar change
    // nothing on screen.
    _elem.reset();
}

void TimeBar::replaceText(const Markup& rml) {
    if (const Ref<rml::Element> text = textElement())
        text->SetInnerRML(rml);
}

void TimeBar::setTextHidden(bool hidden) {
    if (const Ref<rml::Element> text = textElement())
        text->SetClass(rml::Element::kHideClass, hidden);
}

void TimeBar::setTimerProgress(const std::string& className) {
    if (const Ref<rml::Element> progress = getProgressElement()) {
        _prev_progress_bar_styles.insert(className);
        TimeBarComponentVariant::updateProgressbarColor(*progress, className, _prev_progress_bar_styles);
    }
}

double TimeBar::getRemaining() const {
    return std::max(0.0, _ends.value_or(0) - serverTime());
}

Ref<rml::Element> TimeBar::getProgressElement() const {
    return _elem ? _elem->GetElementById("time_progress") : nullptr;
}

Ref<rml::Element> TimeBar::textElement() const {
    if (!getProgressElement())
        return {};
    if (Ref<rml::Element> info = _elem->GetElementById("timerbar_info"))
        return info;
    const std::vector<Ref<rml::Element>> times = _elem->GetElementsByTagName("time");
    return times.empty() ? nullptr : times.front();
}

void TimeBarComponentVariant::animateTimeBar(const TimeBar& bar) {
    const Ref<rml::Element> progress = bar.getProgressElement();
    if (!progress)
        return;
    const double total = bar.getDuration();
    // With 50 of 200 seconds left the fill is 100 - 25 = 75 percent. More time left than the
    // length gives 0, and a length of 0 counts as full.
    const double elapsedPercent = total > 0 ? 100 - std::min(100.0, bar.getRemaining() / total * 100) : 100;
    progress->SetAttribute("style", formatText("width: %s%%;", elapsedPercent));
    if (const Ref<rml::Element> flare = bar.getElement()->GetElementById("ani_flare_effect"))
        flare->SetProperty("left", formatText("%.2f%%", elapsedPercent));
}

void TimeBarComponentVariant::updateProgressbarColor(rml::Element& progress, const std::string& className,
                                                     const std::set<std::string>& applied) {
    const Ref<rml::Element> flare = progress.GetElementById("lens_flare_img");
    // Walks the classes set so far and turns off those other than `className`, so two colours do
    // not add up.
    for (const std::string& name : applied) {
        progress.SetClass(name, name == className);
        if (flare)
            flare->SetClass(name + "_hue", name == className);
    }
}

} // namespace veldrane
