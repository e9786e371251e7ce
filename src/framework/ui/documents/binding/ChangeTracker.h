#pragma once

#include "base/Signal.h"
#include "framework/ui/documents/expressions/BindingExpression.h"

namespace veldrane {

class Watcher;

/// Listens to the observable tables and synced records that the paths of some expressions pass through, and follows
/// the paths when they come to lead elsewhere.
class ChangeTracker final : public Object {
public:
    ChangeTracker(std::vector<Ref<BindingExpression>> expressions, Ref<Scope> scope, std::function<void()> update)
        : _expressions(std::move(expressions)), _scope(std::move(scope)), _update(std::move(update)) {}

    void listen();
    void update() const { _update(); }
    /// For good. Safe from inside the update.
    void stop();
    /// False when nothing on the paths can be observed, in which case that never changes.
    bool isListening() const { return !_listeners.empty(); }

private:
    void listenTo(Watcher& watcher, const PathStep& step);
    std::function<void()> callbackFor(const PathStep& step);

    std::vector<Ref<BindingExpression>> _expressions;
    Ref<Scope> _scope;
    std::function<void()> _update;
    Connections _listeners;
    bool _stopped = false;
};

} // namespace veldrane
