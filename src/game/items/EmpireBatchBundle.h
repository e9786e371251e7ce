#pragma once

#include "framework/data/SyncedData.h"

namespace veldrane {

/// A batch of bundles that the server is granting step by step, keyed by the id of its item.
class EmpireBatchBundle final : public SyncedRecord<EmpireBatchBundle> {
public:
    static constexpr double STUCK_SECS = 600;

    int batch_bundle_id() const { return keyInteger(0); }
    bool completed() const { return flag("completed"_k); }

    /// Shows the loading page once, and has a batch that is complete or stuck removed.
    void checkState();

private:
    void init() override;
    bool _update(const Delta& what) override;
    void _delete() override;
    void requestRemoval() const;

    bool _loadingPageShown = false;
    Connection _checkStateCallback;
};

} // namespace veldrane
