#pragma once

#include "framework/data/SyncedData.h"

namespace veldrane {

/// Another player whom an event has assigned to this one, keyed by the target type.
class EmpireTarget final : public SyncedRecord<EmpireTarget> {
public:
    static constexpr int VALENTINE_TARGET = 1;

    std::int64_t target_user_id() const { return integer64("target_user_id"_k); }
    int target_empire_id() const { return integer("target_empire_id"_k); }

    static bool HasTarget(int type) {
        const Ref<EmpireTarget> target = Get(type);
        return target && target->target_user_id() > 0 && target->target_empire_id() > 0;
    }
};

} // namespace veldrane
