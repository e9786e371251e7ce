#pragma once

#include "framework/data/SyncedClass.h"

/// Listening to one synced record that may not exist yet.
namespace veldrane::ListenerHelper {

struct ListenerData {
    /// The record wanted, or nothing while there is none.
    std::function<Ref<SyncedData>()> getObj;
    std::function<void(SyncedData&)> listener;
};

/// Attaches the listener to the record if it exists. Otherwise it waits for the batch of `model` that brings the
/// record, and is then called once at once. The Connection ends the wait and the listening alike.
Connection RegisterSyncedDataListener(SyncedClass& model, ListenerData listenerData);

/// Logs what is missing.
bool ValidateListenerData(const ListenerData& listenerData);

} // namespace veldrane::ListenerHelper
