/*
 * Cycles a label through a list of text keys with a cross-fade. init starts the first fade and a
 * repeating timer, whose ticks call update. close stops the timer, the unload connection and any
 * running fade.
 */
#include "framework/ui/widgets/text/LabelAlt.h"

#include "framework/engine/Localizator.h"
#include "framework/ui/widgets/timers/TimerCrossFadeText.h"
#include "framework/ui/widgets/timers/WhileLoaded.h"

namespace veldrane {

// A missing container or one without children leaves no label, and init then starts nothing.
LabelAlt::LabelAlt(const Ref<rml::Element>& container, std::vector<std::string> texts, double interval)
    : _label(container ? container->GetFirstChild() : nullptr), _texts(std::move(texts)), _interval(interval) {}

void LabelAlt::init() {
    if (!_label)
        return;
    update();
    _timer = make<ZRTimer>(_interval, true, guard([this] { update(); }));
    _unloading = keepWhileLoaded(*this, _label->GetOwnerDocument());
}

void LabelAlt::crossfade(std::string_view newText) {
    constexpr double kCrossFadeSeconds = 1;
    TimerCrossFadeText::CrossFade(_label, localize(newText), kCrossFadeSeconds);
}

void LabelAlt::update() {
    if (_texts.empty())
        return;
    // The index moves before the text is shown, so three texts appear as 1, 2, 0 and so on. A
    // single text fades to itself.
    _index = (_index + 1) % _texts.size();
    crossfade(_texts[_index]);
}

void LabelAlt::close() {
    // Holds a reference to this object, because dropping the timer and the connection could
    // release the last one midway.
    const Ref<LabelAlt> self(this);
    _timer.cancel();
    _unloading.disconnect();
    // Clearing the member first makes a second close() skip the animations.
    if (const Ref<rml::Element> label = std::exchange(_label, nullptr)) {
        label->CancelAnimation(TimerCrossFadeText::kFadeOutId);
        label->CancelAnimation(TimerCrossFadeText::kFadeInId);
    }
}

} // namespace veldrane
