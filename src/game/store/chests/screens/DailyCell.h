#pragma once

#include "base/Ref.h"

#include <vector>

namespace veldrane {

namespace rml {
class Element;
}
struct PayoutDisplay;

/// The calendar of a daily-login period: one cell a day with its payout, today's marked and the collected ones dimmed.
class DailyCell final : public Object {
public:
    explicit DailyCell(Ref<rml::Element> host) : _host(std::move(host)) {}

    void initDisplay(int currentIndex, const std::vector<PayoutDisplay>& payouts);

private:
    Ref<rml::Element> _host;
};

} // namespace veldrane
