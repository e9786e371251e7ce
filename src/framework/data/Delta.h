#pragma once

#include "framework/data/Fields.h"

namespace veldrane {

/// The fields of one change to a synced record. `has` tells which were sent; one sent as `false` is being cleared.
class Delta : public Fields {
public:
    enum class Origin { Server, Expectation, Prediction, Revert };

    Delta(Value fields, Origin origin) : Fields(std::move(fields)), _origin(origin) {}

    Origin origin() const { return _origin; }
    bool isFromServer() const { return _origin == Origin::Server; }
    bool isExpectation() const { return _origin == Origin::Expectation; }
    bool isPrediction() const { return _origin == Origin::Prediction; }
    /// A revert goes back in time on purpose, so checks for stale data must let it pass.
    bool isRevert() const { return _origin == Origin::Revert; }

private:
    Origin _origin;
};

} // namespace veldrane
