/*
 * Keeps singletons in slots for lookup and in a list, ordered by creation, for teardown.
 * BeginConstruction() marks a slot; Adopt() fills it and clears the mark, or AbandonConstruction()
 * clears it after a failure.
 */
#include "base/Runtime.h"

#include "base/Errors.h"
#include "base/TypeName.h"

namespace veldrane {

Runtime::Runtime() {
    if (_current)
        throw ScriptError("a Runtime already exists");
    _current = this;
}

Runtime::~Runtime() {
    _shuttingDown = true;
    for (std::size_t i = _instances.size(); i-- > 0;) {
        // A copy, because shutdown() may create a singleton and so reallocate the list.
        const Instance instance = _instances[i];
        protect([&] { instance.shutdown(instance.object); });
    }
    endFrame();
    while (!_instances.empty()) {
        const Instance instance = _instances.back();
        _instances.pop_back();
        // Emptied before the destructor runs, so that find() no longer returns the dying object.
        _slots[instance.slot] = {};
        instance.destroy(instance.object);
        endFrame();
    }
    _current = nullptr;
}

void Runtime::keepUntilFrameEnd(Ref<const Object> object) {
    if (_current)
        _current->_kept.push_back(std::move(object));
}

void Runtime::endFrame() {
    // Releasing objects may keep further ones, so the list is swapped out first and the loop
    // repeats until none are left.
    while (_current && !_current->_kept.empty())
        const auto released = std::exchange(_current->_kept, {});
}

void Runtime::BeginConstruction(std::size_t slot, const std::type_info& type) {
    if (std::exchange(SlotAt(slot).constructing, true))
        throw ScriptError(typeName(type) + " is needed by its own constructor; move that work to init()");
}

void Runtime::AbandonConstruction(std::size_t slot) {
    SlotAt(slot).constructing = false;
}

void Runtime::Adopt(std::size_t slot, void* asInterface, Instance instance) {
    SlotAt(slot) = {.object = asInterface};
    instance.slot = slot;
    _current->_instances.push_back(instance);
}

Runtime::Slot& Runtime::SlotAt(std::size_t slot) {
    if (!_current)
        throw ScriptError("a singleton was asked for while no Runtime exists");
    // Slot numbers are shared by all Runtimes and grow as new types are first used, so this table
    // may be shorter.
    if (slot >= _current->_slots.size())
        _current->_slots.resize(_slotCount);
    return _current->_slots[slot];
}

} // namespace veldrane
