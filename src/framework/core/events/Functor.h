#pragma once

#include "base/Ref.h"
#include "base/Signal.h"

#include <memory>
#include <utility>

namespace veldrane {

/// A callback that can be switched off for good. Copies are switched off together.
template <class F> class Functor {
public:
    explicit Functor(F function) : _func(std::move(function)) {}

    template <class... Params>
    void operator()(Params&&... params) const
        requires std::is_invocable_v<const F&, Params...>
    {
        if (!_state->invalid)
            _func(std::forward<Params>(params)...);
    }

    void invalidate() const { _state->invalid = true; }

    /// A document that has unloaded already takes no listener, and so switches the functor off at once.
    template <class Document> void invalidateOnUnload(Document& document) {
        if constexpr (requires { document.IsUnloaded(); }) {
            if (document.IsUnloaded()) {
                invalidate();
                return;
            }
        }
        _state->onUnload = document.AddUnloadListener([state = _state.get()](auto&&...) { state->invalid = true; });
    }

private:
    struct State {
        bool invalid = false;
        Connection onUnload;
    };

    F _func;
    std::shared_ptr<State> _state = std::make_shared<State>();
};

template <class F> Functor<F> functor(F function) {
    return Functor<F>(std::move(function));
}

/// A functor that does nothing once the document, if there is one, has unloaded.
template <class Document, class F> Functor<F> doc_functor(Document* document, F function) {
    Functor<F> guarded(std::move(function));
    if (document)
        guarded.invalidateOnUnload(*document);
    return guarded;
}

template <class Document, class F> Functor<F> doc_functor(const Ref<Document>& document, F function) {
    return doc_functor(document.get(), std::move(function));
}

} // namespace veldrane
