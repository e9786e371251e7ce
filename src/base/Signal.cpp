#include "base/Signal.h"

namespace veldrane {

namespace {

void releaseSlot(detail::Slot* slot) {
    if (--slot->owners == 0)
        delete slot;
}

} // namespace

Connection& Connection::operator=(Connection&& other) noexcept {
    const Connection previous(std::exchange(_slot, std::exchange(other._slot, nullptr)));
    return *this;
}

void Connection::disconnect() {
    detail::Slot* slot = std::exchange(_slot, nullptr);
    if (!slot)
        return;
    if (slot->live)
        SignalBase::Kill(*slot);
    releaseSlot(slot);
}

void Connection::keep() {
    if (_slot)
        releaseSlot(std::exchange(_slot, nullptr));
}

void Connections::operator+=(Connection connection) {
    if (_connections.size() == _connections.capacity())
        std::erase_if(_connections, [](const Connection& held) { return !held.connected(); });
    _connections.push_back(std::move(connection));
}

void Connections::clear() {
    const std::vector<Connection> dropped = std::exchange(_connections, {});
}

SignalBase& SignalBase::operator=(SignalBase&& other) noexcept {
    SignalBase previous(std::move(other));
    std::swap(_list, previous._list);
    return *this;
}

void SignalBase::clear() {
    detail::SlotList* list = std::exchange(_list, nullptr);
    if (!list)
        return;
    for (detail::Slot* slot : list->slots)
        slot->live = false;
    list->orphaned = true;
    list->needsSweep = true;
    if (list->dispatches == 0)
        Sweep(*list);
}

Connection SignalBase::add(detail::Slot* slot) {
    if (!_list)
        _list = new detail::SlotList;
    slot->list = _list;
    _list->slots.push_back(slot);
    return Connection(slot);
}

void SignalBase::Kill(detail::Slot& slot) {
    detail::SlotList& list = *slot.list;
    slot.live = false;
    ++list.dead;
    if (list.dispatches > 0)
        list.needsSweep = true;
    else if (list.dead * 2 > list.slots.size())
        Sweep(list);
    else
        slot.dropCallback();
}

void SignalBase::Sweep(detail::SlotList& list) {
    std::vector<detail::Slot*> dead;
    std::erase_if(list.slots, [&](detail::Slot* slot) {
        if (!slot->live)
            dead.push_back(slot);
        return !slot->live;
    });
    list.dead = 0;
    list.needsSweep = false;
    if (list.orphaned)
        delete &list;

    // Last, because what a callback captured may own the signal or other connections to it.
    for (detail::Slot* slot : dead) {
        slot->dropCallback();
        releaseSlot(slot);
    }
}

} // namespace veldrane
