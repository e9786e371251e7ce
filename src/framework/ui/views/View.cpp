#include "framework/ui/views/View.h"

namespace veldrane {

bool View::isOpen() const {
    const Ref<ViewModel> owner = _model.lock();
    return owner && owner->hasImpl();
}

void View::close() {
    if (const Ref<ViewModel> owner = _model.lock())
        owner->close();
}

void View::attach(ViewModel& owner) {
    _model = &owner;
    // Listeners, so that whoever opens the view can set these callbacks without displacing the view's own.
    _lifeCycle += owner.addEventListener(BindEvent::NAME, [this] {
        // A model that is moved to another element binds again without having unbound.
        if (std::exchange(_isBound, true))
            _whileBound.clear();
        onBind();
    });
    _lifeCycle += owner.addEventListener(LoadEvent::NAME,
                                         [this](ViewEvent& event) { onLoad(static_cast<LoadEvent&>(event).params); });
    _lifeCycle += owner.addEventListener(UnbindEvent::NAME, [this] {
        _isBound = false;
        _whileBound.clear();
        onUnbind();
    });
    _lifeCycle += owner.addEventListener(UnloadEvent::NAME, [this] { onUnload(); });
    // Callbacks, since only those make the model listen to its document.
    owner.on<ShowEvent>([this] { onShow(); });
    owner.on<HideEvent>([this] { onHide(); });
    onInit();
}

} // namespace veldrane
