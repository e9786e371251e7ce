#pragma once

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <typeinfo>
#include <utility>

namespace veldrane {

class Key;
class Object;
class Value;
template <class T> class Ref;
template <class T> class Weak;

namespace detail {

/// Outlives its object for as long as a Weak points at it.
struct WeakCell {
    Object* object;
    std::uint32_t count;
};

[[noreturn]] void throwEmptyRef(const std::type_info& type);

} // namespace detail

/// Told of each object as it begins and as it ends, for a leak check that has to say what it found.
class ObjectWatcher {
public:
    /// The object is not built yet: only its address means anything.
    virtual void began(const Object* object) = 0;
    virtual void ended(const Object* object) = 0;

protected:
    ~ObjectWatcher() = default;
};

/// The base of everything that is held by Ref. Counts are not thread-safe.
class Object {
public:
    Object() {
        ++_liveCount;
        if (_watcher)
            _watcher->began(this);
    }
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;
    virtual ~Object();

    /// What a binding sees when it reads a field of this object by name. Absent unless overridden.
    virtual Value getField(Key key) const;
    /// A binding's write by name. Returns whether the object took it.
    virtual bool setField(Key key, const Value& value);

    /// Wraps a callback so that it does nothing once this object is gone, and keeps the object alive while it runs.
    template <class F> auto guard(F callback) const;

    /// How many objects exist, for leak checks.
    static std::size_t LiveCount() { return _liveCount; }
    /// One watcher at most, or none.
    static void Watch(ObjectWatcher* watcher) { _watcher = watcher; }

    void retain() const { ++_count; }
    void release() const {
        if (--_count == 0)
            destroy();
    }
    std::uint32_t useCount() const { return _count; }

protected:
    /// Runs straight after construction, when virtual calls reach the final class.
    virtual void init() {}

private:
    template <class T> friend class Weak;
    template <class T, class... Params> friend Ref<T> make(Params&&... params);
    friend class Runtime;

    void destroy() const;
    detail::WeakCell* weakCell() const;

    static inline std::size_t _liveCount = 0;
    static inline ObjectWatcher* _watcher = nullptr;

    mutable detail::WeakCell* _weakCell = nullptr;
    // Starts at one, so that a Ref taken in a constructor, or to a member or local object, frees nothing.
    mutable std::uint32_t _count = 1;
};

/// A counted, checked pointer. `T` may be incomplete wherever the Ref is only held, copied or destroyed.
template <class T> class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* pointer) : Ref(pointer, pointer) {}
    Ref(const Ref& other) : Ref(other._pointer, other._owner) {}
    Ref(Ref&& other) noexcept { swap(other); }
    template <class U>
        requires(!std::same_as<U, T> && std::convertible_to<U*, T*>)
    Ref(const Ref<U>& other) : Ref(other._pointer, other._owner) {}
    ~Ref() {
        if (_owner)
            _owner->release();
    }

    Ref& operator=(Ref other) noexcept {
        swap(other);
        return *this;
    }

    T* get() const { return _pointer; }
    /// Throws ScriptError when empty.
    T* operator->() const {
        if (!_pointer)
            detail::throwEmptyRef(typeid(T*));
        return _pointer;
    }
    T& operator*() const { return *operator->(); }
    explicit operator bool() const { return _pointer != nullptr; }
    void reset() { *this = nullptr; }

    /// The same object as a `U`, or empty if it is not one.
    template <class U> Ref<U> as() const { return dynamic_cast<U*>(_pointer); }

    template <class U> bool operator==(const Ref<U>& other) const { return _owner == other._owner; }
    bool operator==(const T* other) const { return _pointer == other; }

private:
    template <class U> friend class Ref;
    template <class U> friend class Weak;
    friend class Value;

    Ref(T* pointer, const Object* owner) : _pointer(pointer), _owner(owner) {
        if (_owner)
            _owner->retain();
    }

    void swap(Ref& other) noexcept {
        std::swap(_pointer, other._pointer);
        std::swap(_owner, other._owner);
    }

    T* _pointer = nullptr;
    // Kept beside the typed pointer so that headers can forward-declare what they hold.
    const Object* _owner = nullptr;
};

/// A link that does not keep its object alive.
template <class T> class Weak {
public:
    Weak() = default;
    Weak(std::nullptr_t) {}
    Weak(T* pointer) : Weak(pointer, pointer ? static_cast<const Object*>(pointer)->weakCell() : nullptr) {}
    template <class U>
        requires std::convertible_to<U*, T*>
    Weak(const Ref<U>& ref) : Weak(ref._pointer, ref._owner ? ref._owner->weakCell() : nullptr) {}
    Weak(const Weak& other) : Weak(other._pointer, other._cell) {}
    Weak(Weak&& other) noexcept { swap(other); }
    ~Weak() {
        if (_cell && --_cell->count == 0)
            delete _cell;
    }

    Weak& operator=(Weak other) noexcept {
        swap(other);
        return *this;
    }

    /// The object, or empty once it is gone.
    Ref<T> lock() const { return expired() ? Ref<T>() : Ref<T>(_pointer, _cell->object); }
    T* get() const { return expired() ? nullptr : _pointer; }
    bool expired() const { return !_cell || !_cell->object; }
    void reset() { *this = nullptr; }

private:
    Weak(T* pointer, detail::WeakCell* cell) : _pointer(pointer), _cell(cell) {
        if (_cell)
            ++_cell->count;
    }

    void swap(Weak& other) noexcept {
        std::swap(_pointer, other._pointer);
        std::swap(_cell, other._cell);
    }

    T* _pointer = nullptr;
    detail::WeakCell* _cell = nullptr;
};

/// Constructs an object and runs its init().
template <class T, class... Params> Ref<T> make(Params&&... params) {
    Ref<T> made(new T(std::forward<Params>(params)...));
    Object* object = const_cast<std::remove_const_t<T>*>(made.get());
    --object->_count;
    object->init();
    return made;
}

template <class F> auto Object::guard(F callback) const {
    return [owner = Weak<const Object>(this), callback = std::move(callback)]<class... Params>(
               Params&&... params) -> std::invoke_result_t<const F&, Params...> {
        if (const Ref<const Object> alive = owner.lock())
            return callback(std::forward<Params>(params)...);
        return std::invoke_result_t<const F&, Params...>();
    };
}

/// guard() for classes that are not Objects, and for callbacks that must be called off while their owner lives on.
class Lifetime {
public:
    Lifetime() = default;
    Lifetime(const Lifetime&) = delete;
    Lifetime& operator=(const Lifetime&) = delete;

    template <class F> auto guard(F callback) const {
        if (!_token)
            _token = make<Object>();
        return [token = Weak<Object>(_token), callback = std::move(callback)]<class... Params>(
                   Params&&... params) -> std::invoke_result_t<const F&, Params...> {
            if (!token.expired())
                return callback(std::forward<Params>(params)...);
            return std::invoke_result_t<const F&, Params...>();
        };
    }

    /// Silences every callback guarded so far.
    void reset() { _token.reset(); }

private:
    mutable Ref<Object> _token;
};

} // namespace veldrane
