#pragma once

#include "base/Runtime.h"
#include "base/Value.h"

#include <map>

namespace veldrane {

/// A place in the game that quests, links and notifications can lead to. A subclass also declares
/// `static constexpr std::string_view LISTENERS[]`, the uids and the sheet classes that it answers for, and the text
/// keys `PAGENAME` and `DESC`.
class GotoDestination : public Object {
public:
    /// Text keys.
    struct Info {
        std::string title;
        std::string desc;
    };
    /// May be empty.
    using OnFinish = std::function<void()>;

    /// `params` is always a table.
    virtual void go(std::string_view uid, const Value& params, OnFinish onFinish) = 0;
    virtual bool canAccess(std::string_view uid) const = 0;
    virtual std::optional<Info> destinationInfo(std::string_view uid) const = 0;
};

/// Finds the destinations of a uid.
class GotoManager final : public Singleton<GotoManager> {
public:
    struct Entry {
        Ref<GotoDestination> destination;
        std::string uid;

        void go(GotoDestination::OnFinish onFinish = {}) const { goWithParams({}, std::move(onFinish)); }
        void goWithParams(const Value& params, GotoDestination::OnFinish onFinish = {}) const {
            destination->go(uid, params.truthy() ? params : Value::map(), std::move(onFinish));
        }
    };

    /// For a feature's Register.cpp.
    template <class Destination> static void Register() {
        GetInstance().add(make<Destination>(), Destination::LISTENERS);
    }

    /// Those that can be reached now: first the ones that name the uid, then the ones that name its sheet class.
    std::vector<Entry> getDestinations(std::string_view uid) const;

private:
    void add(const Ref<GotoDestination>& destination, std::span<const std::string_view> names);

    std::multimap<std::string, Ref<GotoDestination>, std::less<>> _destinations;
};

} // namespace veldrane
