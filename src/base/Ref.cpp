#include "base/Ref.h"

#include "base/Errors.h"
#include "base/TypeName.h"
#include "base/Value.h"

namespace veldrane {

namespace {

/// The count of an object under destruction: Refs that its destructor takes and drops never bring it to zero.
constexpr std::uint32_t kDying = 1u << 30;

} // namespace

void detail::throwEmptyRef(const std::type_info& type) {
    throw ScriptError("attempt to use an absent " + typeName(type));
}

Object::~Object() {
    --_liveCount;
    if (_watcher)
        _watcher->ended(this);
    if (!_weakCell)
        return;
    _weakCell->object = nullptr;
    if (--_weakCell->count == 0)
        delete _weakCell;
}

Value Object::getField(Key) const {
    return {};
}

bool Object::setField(Key, const Value&) {
    return false;
}

void Object::destroy() const {
    _count = kDying;
    if (_weakCell)
        _weakCell->object = nullptr;
    delete this;
}

detail::WeakCell* Object::weakCell() const {
    if (!_weakCell)
        _weakCell = new detail::WeakCell{_count >= kDying ? nullptr : const_cast<Object*>(this), 1};
    return _weakCell;
}

} // namespace veldrane
