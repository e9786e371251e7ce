/*
 * Delivers notifications through one signal per name. `post` copies the values into a text-keyed
 * table and emits that one copy to the observers. The add methods all end in `observe`, which
 * refuses empty callbacks and wraps the others so that a throw stays with the observer that raised
 * it.
 */
#include "platform/app/ZRNotificationCenter.h"

#include "base/Errors.h"
#include "base/Log.h"
#include "base/StackTrace.h"
#include "platform/gfx/DeveloperAlerts.h"

namespace veldrane::platform {
namespace {

constexpr int kMaxDepth = 64;

Value toUserInfo(const Value& table, int depth) {
    // Stops a table that contains itself from recursing until the stack runs out. The outermost
    // table has depth 0, so depth 64 still passes and 65 throws.
    if (depth > kMaxDepth)
        throw ScriptError("the values of a notification contain themselves or nest too deeply");
    Value userInfo = Value::map();
    const auto store = [&](const std::string& key, const Value& value) {
        userInfo.set(key, value.isTable() ? toUserInfo(value, depth + 1) : value);
    };
    for (std::size_t index = 0; index < table.size(); ++index)
        store(std::to_string(index + 1), table.at(index));
    for (const auto& [key, value] : table.fields())
        store(key, value);
    return userInfo;
}

void reportEmptyObserver() {
    log::critical("validateNotificationParameters() - invalid method or name");
    gfx::DeveloperAlerts::GetInstance().add(
        "Invalid Notification Parameters",
        formatText("%s \n %s", "nil callback, or non-string notification name to add/removeObserver()", stackTrace()));
}

} // namespace

void ZRNotificationCenter::post(std::string_view name, const Value& values) {
    // Without observers no copy is made, so values nested too deeply throw only when somebody
    // listens, and then before any observer runs.
    if (const auto found = _observers.find(name); found != _observers.end() && !found->second.empty())
        found->second.emit({.name = found->first, .userInfo = toUserInfo(values, 0)});
}

void ZRNotificationCenter::postMany(const std::vector<Notification>& notifications) {
    for (const Notification& notification : notifications)
        post(notification.name, notification.userInfo);
}

Connection ZRNotificationCenter::addObserver(std::string_view name, Observer observer) {
    return observe(name, std::move(observer), false);
}

Connection ZRNotificationCenter::addObserver(std::string_view name, std::function<void()> observer) {
    // An empty function must stay empty here: wrapped in the lambda it would pass the check in
    // `observe` and throw at each post.
    return addObserver(name, observer ? [observer](const Notification&) { observer(); } : Observer());
}

Connection ZRNotificationCenter::addOneTimeObserver(std::string_view name, Observer observer) {
    return observe(name, std::move(observer), true);
}

Connection ZRNotificationCenter::observe(std::string_view name, Observer observer, bool once) {
    if (!observer) {
        reportEmptyObserver();
        return {};
    }
    auto isolated = [observer = std::move(observer)](const Notification& notification) {
        protect([&] { observer(notification); });
    };
    // Entries are not erased, and map nodes stay put when others are added, so an observer may
    // register new names while a signal is emitting.
    auto& signal = _observers[std::string(name)];
    return once ? signal.connectOnce(std::move(isolated)) : signal.connect(std::move(isolated));
}

} // namespace veldrane::platform
