#pragma once

#include "base/Signal.h"

#include <string_view>

namespace veldrane {

inline constexpr std::string_view kRequestBulkUpdateNotification = "request_bulk_update";
/// `changed`: whether the answer changed any data.
inline constexpr std::string_view kReceiveBulkUpdateNotification = "receive_bulk_update";

/// Brackets a request that changes many items, so that open lists redraw once instead of once for each item.
namespace BulkUpdateUtils {

void requestBulkUpdate();
/// Call it from the error callback too.
void receiveBulkUpdate(bool changed);

} // namespace BulkUpdateUtils

/// The listening side of BulkUpdateUtils. Each document that lists items keeps its own.
class BulkUpdateHandler {
public:
    BulkUpdateHandler() = default;
    BulkUpdateHandler(const BulkUpdateHandler&) = delete;
    BulkUpdateHandler& operator=(const BulkUpdateHandler&) = delete;

    void onBulkUpdateLoad();
    void onBulkUpdateUnload() { _observers.clear(); }

    /// While this holds, the list skips its redraws of single items.
    bool hasBulkUpdate() const { return _state > State::IDLE; }
    /// True once after an answer that changed data: the moment to redraw the whole list.
    bool tryToCompleteBulkUpdate();

private:
    enum class State { IDLE, PROCESSING, REQUESTING };

    void onReceive(bool changed);

    State _state = State::IDLE;
    Connections _observers;
};

} // namespace veldrane
