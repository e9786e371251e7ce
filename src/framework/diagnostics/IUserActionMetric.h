#pragma once

#include "base/Value.h"

namespace veldrane {

/// For a scene that tells the user-action metric when its view has loaded.
class IUserActionMetric {
public:
    virtual ~IUserActionMetric() = default;

    /// Absent for no `ViewLoaded` event. The table's first item, if it has one, names the view in place of the scene.
    virtual Value getViewLoadedParams() const = 0;
};

} // namespace veldrane
