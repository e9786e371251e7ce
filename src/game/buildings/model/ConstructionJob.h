#pragma once

#include <optional>
#include <string_view>

namespace veldrane {

/// What the speed-up screens ask of a record on which builders work: a city building or a tile expansion.
class ConstructionJob {
public:
    struct Help {
        bool can_help = false;
        int type = 0;
    };

    virtual ~ConstructionJob() = default;

    virtual std::optional<double> starts() const = 0;
    virtual std::optional<double> ends() const = 0;
    virtual Help canHelp() const = 0;
    /// How a speed-up request names it.
    virtual int speedupTarget() const = 0;
    virtual std::string_view speedupType() const = 0;
};

} // namespace veldrane
