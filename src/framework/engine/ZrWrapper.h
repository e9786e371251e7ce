#pragma once

#include "base/Ref.h"
#include "framework/core/Promise.h"

#include <vector>

namespace veldrane {

/// The base of client objects that stand for one engine object, which may come into being later than they do.
class ZrWrapper : public Object {
public:
    using ObjectPromise = Promise<Ref<Object>>;

    /// An object fulfils the waiting promises, in order and before this returns. An empty `Ref` leaves them waiting.
    void setZrObject(Ref<Object> object);
    /// Empty when there is none, or when it is no `T`.
    template <class T = Object> Ref<T> getZrObject() const { return _zrObject.as<T>(); }
    ObjectPromise promiseGetZrObject();

    /// Drops the object and rejects the waiting promises.
    virtual void cleanup();

private:
    Ref<Object> _zrObject;
    std::vector<ObjectPromise> _waiting;
};

} // namespace veldrane
