#pragma once

#include "framework/ui/widgets/timers/TimerEnd.h"
#include "platform/app/ZRTimer.h"
#include "platform/rml/Document.h"

#include <set>

namespace veldrane {

struct TimeBarOptions {
    /// The bar has closed by the time that this runs.
    std::function<void()> onEnds;
    /// In place of the plain timer text.
    std::function<Markup(double remaining)> formatter;
    /// In place of the element's own.
    Ref<rml::Document> document;
    bool drains = false;
    std::string progressBarClass;
    double interval = 1;
    /// Gets the plain timer text at each update.
    std::function<void(const std::string& text)> onTimerUpdate;
};

/// Runs the "time_bar" component between two server times: `make<TimeBar>(element, starts, ends)`.
///
/// The document keeps it until it ends, is closed or the document unloads, so close a bar before replacing it.
class TimeBar final : public Object {
public:
    /// Without an end the bar waits for `updateTimeBar`.
    TimeBar(Ref<rml::Element> element, double starts, std::optional<double> ends, TimeBarOptions options = {});

    /// With no time left the bar closes, and its `onEnds` runs in the next frame.
    void updateText();
    /// The whole length stays what it was, so an earlier end makes the fill jump at the next tick. A missing time
    /// closes the bar.
    void updateTimeBar(std::optional<double> starts, std::optional<double> ends);
    void close();
    void cancel() { close(); }

    void setFormatter(std::function<Markup(double)> formatter) { _options.formatter = std::move(formatter); }
    void replaceText(const Markup& rml);
    void showText() { setTextHidden(false); }
    void hideText() { setTextHidden(true); }
    /// Replaces the colour class of the bar and its flare.
    void setTimerProgress(const std::string& className);
    /// Empty once the bar is closed.
    const Ref<rml::Element>& getElement() const { return _elem; }

    double getDuration() const { return _init_ends.value_or(_starts) - _starts; }
    double getRemaining() const;
    Ref<rml::Element> getProgressElement() const;

private:
    void refresh(EndCall when);
    void init() override;
    void start(double interval);
    Ref<rml::Element> textElement() const;
    void setTextHidden(bool hidden);

    Ref<rml::Element> _elem;
    double _starts;
    std::optional<double> _ends, _init_ends;
    TimeBarOptions _options;
    Weak<rml::Document> _document;
    std::set<std::string> _prev_progress_bar_styles;
    ScopedTimer _timer;
    Connection _unloading;
};

/// How this deployment draws a time bar.
namespace TimeBarComponentVariant {

void animateTimeBar(const TimeBar& bar);
void updateProgressbarColor(rml::Element& progress, const std::string& className, const std::set<std::string>& applied);

} // namespace TimeBarComponentVariant

} // namespace veldrane
