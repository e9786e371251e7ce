#pragma once

#include "framework/data/Watcher.h"

namespace veldrane {

/// The rows behind a list view. They count from 1.
///
/// A view-first model changes only when the view tells it to, through the `did...` operations. A model-first one
/// changes by itself, tells its table listeners afterwards, and ignores those operations.
class LazyViewDataProvider : public Object {
public:
    struct Change {
        /// Absent for a removal.
        const Value& value;
        /// Absent for an insertion.
        const Value& old;
        Watcher::Operation operation;
        /// The row's position after an insertion and before a removal.
        int index;
    };

    /// Absent when there is none.
    virtual Value getItem(int index) const = 0;
    virtual int count() const = 0;

    /// These two report nothing: whoever replaces all rows redraws the view.
    virtual void setData(const Value& rows) = 0;
    virtual void clear() = 0;

    virtual bool modelUpdatesFirst() const = 0;
    virtual void didUpdate(int /*index*/, const Value& /*item*/) {}
    virtual void didInsert(int /*index*/, const Value& /*item*/) {}
    /// Returns the row that this call removed.
    virtual Value didRemove(int /*index*/) { return {}; }
    /// While an insertion or a removal is being reported, the count before it.
    virtual int countBeforeInsert() const { return count(); }
    virtual int countBeforeRemove() const { return count(); }

    Connection addTableListener(Listener<const Change&> listener) {
        return _listeners.connect(std::move(listener.call));
    }
    void removeTableListener(Connection& listener) { listener.disconnect(); }

protected:
    void _fireEvent(const Change& change) const { _listeners.emit(change); }

private:
    Signal<const Change&> _listeners;
};

} // namespace veldrane
