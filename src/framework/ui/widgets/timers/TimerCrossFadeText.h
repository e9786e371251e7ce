#pragma once

#include "platform/app/ZRTimer.h"
#include "platform/rml/Element.h"

namespace veldrane {

/// Fades an element from one text to the next every two seconds, for as long as its owner keeps it.
class TimerCrossFadeText final : public Object {
public:
    using Provider = std::function<std::string()>;

    static constexpr std::string_view kFadeOutId = "timerXfadeOut";
    static constexpr std::string_view kFadeInId = "timerXfadeIn";

    TimerCrossFadeText(Ref<rml::Element> element, std::vector<Provider> providers);

    /// Fades out for half the duration, changes the text and fades in again.
    static void CrossFade(const Ref<rml::Element>& element, std::string text, double duration);

    void onTimer();
    void close();

private:
    void init() override;

    Ref<rml::Element> _title_elem;
    std::vector<Provider> _providers;
    std::size_t _index = 0;
    ScopedTimer _timer;
};

} // namespace veldrane
