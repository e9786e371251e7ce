#pragma once

#include "base/Runtime.h"
#include "base/Signal.h"

#include <string>
#include <string_view>
#include <vector>

namespace veldrane::gfx {

class Canvas;

struct DeveloperAlert {
    std::string category;
    std::string message;
    /// How often it was raised.
    int count = 1;
};

/// The list of problems that covers the screen until the developer taps it away.
class DeveloperAlerts final : public Singleton<DeveloperAlerts> {
public:
    /// The application ends once an alert of this category has been dismissed.
    static constexpr std::string_view kNoisyTypes = "NoisyTypes";
    static constexpr std::string_view kUncategorized = "Uncategorized";

    DeveloperAlerts();

    void add(std::string_view category, std::string_view message);
    /// The oldest first.
    const std::vector<DeveloperAlert>& list() const { return _alerts; }
    void dismiss();

private:
    void paint(Canvas& canvas) const;

    std::vector<DeveloperAlert> _alerts;
    bool _fatal = false;
    Connections _connections;
};

} // namespace veldrane::gfx
