#pragma once

#include "base/Runtime.h"
#include "base/Signal.h"
#include "base/Value.h"

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace veldrane::platform {

struct Notification {
    std::string name;
    /// When it reaches an observer, always a table whose keys are texts.
    Value userInfo;
};

/// Named notifications. Observers run inside `post`, in the order they were added, and may add or remove observers.
/// One that throws is reported and the others still run.
class ZRNotificationCenter final : public Singleton<ZRNotificationCenter> {
public:
    using Observer = std::function<void(const Notification&)>;

    /// Observers get a copy of the table `values` in which every key, at any depth, is a text: a list arrives keyed
    /// "1", "2" and so on. Objects arrive as they are.
    void post(std::string_view name, const Value& values = {});
    void postMany(const std::vector<Notification>& notifications);

    /// The observer stays for as long as the connection does.
    Connection addObserver(std::string_view name, Observer observer);
    Connection addObserver(std::string_view name, std::function<void()> observer);
    /// Runs at most once, even if it posts the same name itself.
    Connection addOneTimeObserver(std::string_view name, Observer observer);
    void removeObserver(Connection& observer) { observer.disconnect(); }

private:
    Connection observe(std::string_view name, Observer observer, bool once);

    std::map<std::string, Signal<const Notification&>, std::less<>> _observers;
};

} // namespace veldrane::platform

namespace veldrane {
using platform::Notification;
using platform::ZRNotificationCenter;
} // namespace veldrane
