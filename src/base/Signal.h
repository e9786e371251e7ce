#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

namespace veldrane {

namespace detail {

struct SlotList;

/// One listener, shared by its list and its Connection.
struct Slot {
    virtual ~Slot() = default;
    virtual void dropCallback() = 0;

    SlotList* list = nullptr;
    std::uint32_t owners = 2;
    bool live = true;
    bool once = false;
};

/// A signal's listeners. It outlives the signal while a dispatch is under way.
struct SlotList {
    std::vector<Slot*> slots;
    std::size_t dead = 0;
    std::uint32_t dispatches = 0;
    bool needsSweep = false;
    bool orphaned = false;
};

} // namespace detail

/// Keeps one listener attached; destroying or overwriting it detaches the listener.
class [[nodiscard]] Connection {
public:
    Connection() = default;
    explicit Connection(detail::Slot* slot) : _slot(slot) {}
    Connection(Connection&& other) noexcept : _slot(std::exchange(other._slot, nullptr)) {}
    Connection& operator=(Connection&& other) noexcept;
    ~Connection() { disconnect(); }

    void disconnect();
    /// Leaves the listener attached for as long as the signal lives. For listeners that the sender itself outlasts.
    void keep();
    bool connected() const { return _slot && _slot->live; }
    explicit operator bool() const { return connected(); }

private:
    detail::Slot* _slot = nullptr;
};

/// The connections of one owner: `_connections += model.onChanged.connect(...)`.
class Connections {
public:
    void operator+=(Connection connection);
    void clear();
    bool empty() const { return _connections.empty(); }

private:
    std::vector<Connection> _connections;
};

/// The part of Signal that does not depend on its parameters.
class SignalBase {
public:
    SignalBase() = default;
    SignalBase(SignalBase&& other) noexcept : _list(std::exchange(other._list, nullptr)) {}
    SignalBase& operator=(SignalBase&& other) noexcept;
    ~SignalBase() { clear(); }

    std::size_t size() const { return _list ? _list->slots.size() - _list->dead : 0; }
    bool empty() const { return size() == 0; }
    /// Detaches every listener.
    void clear();

protected:
    /// Holds a list's slots in place while they are being called.
    class Dispatch {
    public:
        explicit Dispatch(detail::SlotList& list) : _list(list) { ++_list.dispatches; }
        Dispatch(const Dispatch&) = delete;
        ~Dispatch() {
            if (--_list.dispatches == 0 && _list.needsSweep)
                Sweep(_list);
        }

    private:
        detail::SlotList& _list;
    };

    Connection add(detail::Slot* slot);
    static void Kill(detail::Slot& slot);

    detail::SlotList* _list = nullptr;

private:
    friend class Connection;

    static void Sweep(detail::SlotList& list);
};

/// A list of listeners, called in the order they were added.
///
/// A listener may add or remove listeners, emit again or destroy the sender. One added during a dispatch first hears
/// the next; one removed is not called any more. An exception ends the dispatch and goes to the sender.
template <class... Params> class Signal : public SignalBase {
public:
    using Callback = std::function<void(Params...)>;

    Connection connect(Callback callback) { return add(new Listener(std::move(callback), false)); }
    /// The listener is detached just before its first call.
    Connection connectOnce(Callback callback) { return add(new Listener(std::move(callback), true)); }

    void emit(Params... params) const {
        if (!_list)
            return;
        detail::SlotList& list = *_list;
        const Dispatch dispatch(list);
        for (std::size_t i = 0, count = list.slots.size(); i < count; ++i) {
            auto& listener = static_cast<Listener&>(*list.slots.data()[i]);
            if (!listener.live)
                continue;
            if (listener.once)
                Kill(listener);
            listener.callback(params...);
        }
    }
    void operator()(Params... params) const { emit(params...); }

private:
    struct Listener final : detail::Slot {
        Listener(Callback function, bool callOnce) : callback(std::move(function)) { once = callOnce; }
        void dropCallback() override { const Callback dropped = std::exchange(callback, nullptr); }

        Callback callback;
    };
};

} // namespace veldrane
