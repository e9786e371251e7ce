#pragma once

#include "framework/ui/widgets/timers/TimerEnd.h"
#include "platform/app/ZRTimer.h"
#include "platform/rml/Document.h"

namespace veldrane {

/// Shows the time left in an element's first child: `make<CountDownTimer>(element, seconds, onEnds)`. Without such a
/// child it does nothing.
///
/// The element's document keeps it until it ends, is closed or the document unloads. It has closed by the time that
/// `onEnds` runs, which for a duration of 0 is in the next frame.
class CountDownTimer final : public Object {
public:
    using Callback = std::function<void()>;

    /// The "%s" of `stringFormat` takes the time.
    CountDownTimer(Ref<rml::Element> element, double seconds, Callback onEnds = {}, std::string stringFormat = "%s");
    /// `document` stands in for the document of an element that has none.
    CountDownTimer(const Ref<rml::Document>& document, Ref<rml::Element> element, double seconds, Callback onEnds = {},
                   std::string stringFormat = "%s");

    /// Shows the time left; with none left it closes, and `onEnds` runs in the next frame.
    void update();
    /// Starts again from now. A closed countdown stays closed.
    void setTimerTime(double seconds);
    /// The time that has passed since the last start.
    double getTimerTime() const;
    void setTextClass(std::string_view name);
    void close();

private:
    void init() override;
    void refresh(EndCall when);

    Weak<rml::Document> _fallbackDocument;
    Ref<rml::Element> _elem, _timeElem;
    double _starts, _ends;
    Callback _onEnds;
    std::string _stringFormat;
    ScopedTimer _timer;
    Connection _unloading;
};

} // namespace veldrane
