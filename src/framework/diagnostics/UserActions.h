#pragma once

#include "base/Printf.h"
#include "base/Runtime.h"
#include "base/Signal.h"

#include <deque>
#include <map>

namespace veldrane {

/// The latest things that the player and the client did, as records with an `event` name.
class UserActions final : public Singleton<UserActions> {
public:
    using Callback = std::function<void(Value record)>;

    static constexpr std::size_t kCapacity = 100;

    static UserActions& getInstance() { return GetInstance(); }

    /// Oldest first.
    const std::deque<Value>& actions() const { return _actions; }
    /// Stamps the record with its `time`.
    void addData(Value record);
    void logTouch(double x, double y, std::string_view location);
    template <class... Params> void action_log(std::string_view format, const Params&... params) {
        addData({{"event", "log"},
                 {"message", sizeof...(Params) > 0 ? formatText(format, params...) : std::string(format)}});
    }

    /// A parser may change a record of that event before it is kept; a handler hears of it afterwards.
    Connection addActionParser(const std::string& event, Callback parser) {
        return _parsers[event].connect(std::move(parser));
    }
    Connection addActionHandler(const std::string& event, Callback handler) {
        return _handlers[event].connect(std::move(handler));
    }

    void upload(int type, const Value& extra) const;
    /// Sends any table to the server's log of actions.
    static void Send(int type, const Value& data);

private:
    std::deque<Value> _actions;
    std::map<std::string, Signal<Value>> _parsers;
    std::map<std::string, Signal<Value>> _handlers;
};

} // namespace veldrane
