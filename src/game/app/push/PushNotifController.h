#pragma once

#include "base/Runtime.h"
#include "base/Value.h"

#include <functional>

namespace veldrane {

/// The push levels of the server's features.
inline constexpr int PUSH_NOTIF_LEVEL_NONE = 0;
/// On, with sound. No other level counts as on.
inline constexpr int PUSH_NOTIF_LEVEL_SOUND = 4;

/// The player's push preferences, which the server keeps: feature name to level.
class PushNotifController final : public Singleton<PushNotifController> {
public:
    /// The callback runs once the server's table is in place, and never after a failure.
    void fetchNotifs(std::function<void()> callback);
    /// The reply's "notify" becomes the table; absent when the reply has none.
    void processServerData(const Value& data);
    /// Sends nothing.
    void setNotif(Key feature, int level);
    /// Sends the whole table, unless it is missing or empty.
    void syncNotifs() const;
    /// Shared, not copied.
    const Value& getNotifs() const { return notifs; }

private:
    Value notifs = Value::map();
};

} // namespace veldrane
