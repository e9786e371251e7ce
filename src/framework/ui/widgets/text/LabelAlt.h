#pragma once

#include "platform/app/ZRTimer.h"
#include "platform/rml/Element.h"

namespace veldrane {

/// Fades a container's first child through a list of text keys, starting with the second. The document keeps it until
/// it is closed or the document unloads.
class LabelAlt final : public Object {
public:
    LabelAlt(const Ref<rml::Element>& container, std::vector<std::string> texts, double interval = 4);

    void crossfade(std::string_view newText);
    void update();
    void close();

private:
    void init() override;

    Ref<rml::Element> _label;
    std::vector<std::string> _texts;
    double _interval;
    std::size_t _index = 0;
    ScopedTimer _timer;
    Connection _unloading;
};

} // namespace veldrane
