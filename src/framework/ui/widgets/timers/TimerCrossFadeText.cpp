/*
 * Steps an element through the texts of its providers with a fade between them. `init` shows the
 * first text and starts the timer, and `onTimer` asks the next provider and passes its text to
 * `CrossFade`, which chains the fade-in to the end of the fade-out.
 */
#include "framework/ui/widgets/timers/TimerCrossFadeText.h"

#include "framework/ui/documents/RocketAnimate.h"

namespace veldrane {

namespace {

constexpr double kCrossFadeSeconds = 2;

} // namespace

TimerCrossFadeText::TimerCrossFadeText(Ref<rml::Element> element, std::vector<Provider> providers)
    : _title_elem(std::move(element)), _providers(std::move(providers)) {}

void TimerCrossFadeText::init() {
    if (!_title_elem || _providers.empty())
        return;
    _title_elem->SetInnerText(_providers.front()());
    _timer = make<ZRTimer>(kCrossFadeSeconds, true, guard([this] { onTimer(); }));
    // Starts the first fade at once instead of one period later.
    onTimer();
}

void TimerCrossFadeText::CrossFade(const Ref<rml::Element>& element, std::string text, double duration) {
    const double half = duration / 2;
    // Holds the element weakly, so a fade under way does not keep it alive.
    const auto fadeIn = [link = Weak<rml::Element>(element), text = std::move(text), half] {
        if (const Ref<rml::Element> faded = link.lock()) {
            faded->SetInnerText(text);
            RocketAnimate::Animate(faded, kFadeInId, "opacity:1", half, "easeOutQuad");
        }
    };
    // The last fade-in is due to end just now, and must not fight the new fade-out.
    if (element)
        element->CancelAnimation(kFadeInId);
    RocketAnimate::Animate(element, kFadeOutId, "opacity:0", half, "easeInQuad", fadeIn);
}

void TimerCrossFadeText::onTimer() {
    if (_providers.empty())
        return close();
    // Wraps around: two providers give 1, 0, 1, and a single one gives 0 each time.
    _index = (_index + 1) % _providers.size();
    std::string text = _providers[_index]();
    CrossFade(_title_elem, std::move(text), kCrossFadeSeconds);
}

void TimerCrossFadeText::close() {
    _timer.cancel();
    _title_elem.reset();
}

} // namespace veldrane
