/*
 * Bridges the time until an object arrives: requests queue up until it is set, and later ones are
 * answered at once.
 */
#include "framework/engine/ZrWrapper.h"

#include <utility>

namespace veldrane {

void ZrWrapper::setZrObject(Ref<Object> object) {
    _zrObject = object;
    if (object)
        ObjectPromise::FulfillAll(std::exchange(_waiting, {}), object);
}

ZrWrapper::ObjectPromise ZrWrapper::promiseGetZrObject() {
    return _zrObject ? ObjectPromise::Fulfill(_zrObject) : _waiting.emplace_back();
}

void ZrWrapper::cleanup() {
    _zrObject.reset();
    // The list is emptied before the promises are rejected, so a request made meanwhile joins a
    // new list.
    ObjectPromise::RejectAll(std::exchange(_waiting, {}));
}

} // namespace veldrane
