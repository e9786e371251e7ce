#pragma once

#include "framework/data/Fields.h"

namespace veldrane {

/// The fields of one change to a synced record. `has` tells which were sent; one sent as `false` is being cleared.
class Delta : public Fields {
public:
    enum class Origin { Server, Expectation, Prediction, Revert };

    Delta(Value fields, Origin origin, bool whole = false)
        : Fields(std::move(fields)), _origin(origin), _whole(whole) {}

    Origin origin() const { return _origin; }
    bool isFromServer() const { return _origin == Origin::Server; }
    /// A revert goes back in time on purpose, so checks for stale data must let it pass.
    bool isRevert() const { return _origin == Origin::Revert; }
    /// The server's whole record, as a fetch brings it: it is the server's present word on every field, so nothing
    /// that the client predicted or expected of its own outranks it.
    bool isWhole() const { return _whole; }

private:
    Origin _origin;
    bool _whole;
};

} // namespace veldrane
