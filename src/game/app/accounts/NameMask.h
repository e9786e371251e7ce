#pragma once

#include "base/Runtime.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace veldrane {

/// Shows the default name of a player who never chose one as an ordinary-looking name, the same one for a user id on
/// every device. Whether it does is decided once, when it is made.
class NameMask final : public Singleton<NameMask> {
public:
    NameMask();

    /// The masked name for a default name while enabled; any other name unchanged.
    std::string mask(std::string_view name) const;

    bool isEnabled() const { return enabled; }
    std::size_t poolSize() const { return names.size(); }

private:
    std::vector<std::string_view> names;
    bool enabled = false;
};

} // namespace veldrane
