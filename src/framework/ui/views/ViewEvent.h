#pragma once

#include "base/Ref.h"

#include <string>
#include <string_view>

namespace veldrane {

class ViewModel;

/// What a view model's callback receives. The kinds are in ViewEvents.h.
class ViewEvent : public Object {
public:
    /// The name is a constant, usually the kind's `NAME`.
    explicit ViewEvent(std::string_view name) : event_name(name) {}

    /// Whether a key names a callback: "onClick" does, "on_sale" and "online" do not.
    static bool IsCallback(std::string_view key);
    static std::string CallbackNameFor(std::string_view name);
    static std::string EngineEventFor(std::string_view name);

    virtual void willFire(ViewModel& /*model*/) {}
    virtual void didFire(ViewModel& /*model*/) {}

    const std::string_view event_name;
};

/// Gives a kind the names that follow from its `NAME`.
template <class Self, class Base = ViewEvent> class ViewEventKind : public Base {
public:
    using Base::Base;

    static std::string GetCallbackName() { return Base::CallbackNameFor(Self::NAME); }
    static std::string GetEngineEvent() { return Base::EngineEventFor(Self::NAME); }
};

} // namespace veldrane
