#pragma once

#include "platform/app/ZRTimer.h"
#include "platform/rml/Element.h"

namespace veldrane {

/// A countdown in an element's own text; it counts without an element too. It runs only while its owner keeps it.
class PlainTimer final : public Object {
public:
    PlainTimer(Ref<rml::Element> element, double timeout, std::function<void()> onend = {});

    void update();
    void cleanup();

private:
    void init() override;

    Ref<rml::Element> _elem;
    double _ends;
    std::function<void()> _onend;
    ScopedTimer _timer;
};

} // namespace veldrane
