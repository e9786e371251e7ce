#pragma once

#include "base/Ref.h"

#include <cstddef>
#include <type_traits>
#include <typeinfo>
#include <vector>

namespace veldrane {

/// Owns every singleton and all class-level state of one run of the client. One exists at a time: an in-app restart,
/// and each test, makes a new one.
///
/// It ends in two passes, both in reverse order of creation. First every instance that has a public `shutdown()` gets
/// that call, while all are still alive; then they are destroyed. A destructor that wants to talk to another
/// singleton uses find(), so as not to bring it back.
class Runtime {
public:
    Runtime();
    Runtime(const Runtime&) = delete;
    Runtime& operator=(const Runtime&) = delete;
    ~Runtime();

    static bool exists() { return _current != nullptr; }
    /// Makes that `Runtime` the current one, or none, and returns the one that was. Only for a test harness that keeps
    /// several clients in one process and runs one at a time.
    static Runtime* SwapCurrent(Runtime* runtime) { return std::exchange(_current, runtime); }
    static bool isShuttingDown() { return _current && _current->_shuttingDown; }

    /// The one `T`, made on first use. Any default-constructible type will do, such as a file's private state struct.
    /// Its `init()` (public, or an Object's) runs once get() can already find it.
    template <class T> static T& get() {
        if (T* found = find<T>())
            return *found;
        BeginConstruction(SlotOf<T>(), typeid(T*));
        try {
            return install<T>();
        } catch (...) {
            AbandonConstruction(SlotOf<T>());
            throw;
        }
    }

    /// The one `T` if it has been made and not yet destroyed.
    template <class T> static T* find() { return static_cast<T*>(Find(SlotOf<T>())); }

    /// Makes `Actual` the answer to get<Interface>() from now on. This is how the game plugs into the framework's
    /// hooks, and how a test puts in a double.
    template <class Interface, class Actual = Interface, class... Params> static Actual& install(Params&&... params) {
        auto* made = new Actual(std::forward<Params>(params)...);
        Adopt(SlotOf<Interface>(), static_cast<Interface*>(made), {made, &Shutdown<Actual>, &Destroy<Actual>});
        if constexpr (std::is_base_of_v<Object, Actual>)
            static_cast<Object*>(made)->init();
        else if constexpr (requires { made->init(); })
            made->init();
        return *made;
    }

    /// Keeps an object alive until the frame ends, for things that are closed from their own callbacks.
    static void keepUntilFrameEnd(Ref<const Object> object);
    /// Called by the frame loop.
    static void endFrame();

private:
    struct Instance {
        void* object;
        void (*shutdown)(void*);
        void (*destroy)(void*);
        std::size_t slot = 0;
    };

    struct Slot {
        void* object = nullptr;
        bool constructing = false;
    };

    template <class T> static std::size_t SlotOf() {
        static const std::size_t slot = _slotCount++;
        return slot;
    }

    template <class T> static void Shutdown([[maybe_unused]] void* object) {
        if constexpr (requires(T& instance) { instance.shutdown(); })
            static_cast<T*>(object)->shutdown();
    }

    template <class T> static void Destroy(void* object) {
        if constexpr (std::is_base_of_v<Object, T>)
            static_cast<T*>(object)->release();
        else
            delete static_cast<T*>(object);
    }

    static void* Find(std::size_t slot) {
        return _current && slot < _current->_slots.size() ? _current->_slots[slot].object : nullptr;
    }
    static void BeginConstruction(std::size_t slot, const std::type_info& type);
    static void AbandonConstruction(std::size_t slot);
    static void Adopt(std::size_t slot, void* asInterface, Instance instance);
    static Slot& SlotAt(std::size_t slot);

    static inline Runtime* _current = nullptr;
    static inline std::size_t _slotCount = 0;

    std::vector<Slot> _slots;
    std::vector<Instance> _instances;
    std::vector<Ref<const Object>> _kept;
    bool _shuttingDown = false;
};

/// Gives a class its `GetInstance()`: `class Toasts final : public Singleton<Toasts>`.
template <class T> class Singleton {
public:
    Singleton() = default;
    Singleton(const Singleton&) = delete;
    Singleton& operator=(const Singleton&) = delete;

    static T& GetInstance() { return Runtime::get<T>(); }
    /// The instance if there is one; never makes it.
    static T* Existing() { return Runtime::find<T>(); }
};

} // namespace veldrane
