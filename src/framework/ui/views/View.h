#pragma once

#include "framework/ui/views/MVC.h"
#include "framework/ui/views/ViewModel.h"

namespace veldrane {

/// The behaviour of a view. A subclass lists its ids and tags in `static ViewDeclaration Elements()` and is named with
/// `MVCView::Register`; see docs/screens.md.
///
/// The view model owns it. Callbacks that it sets on its own models may capture `this`; all others need `guard` or
/// `listen`.
class View : public Object {
public:
    /// Throws ScriptError once the model is gone.
    ViewModel& model() const { return *_model.lock(); }
    ViewModel& child(std::string_view id) const { return model().child(id); }
    Value params() const { return model().getParams(); }
    /// True while the view is bound to an element.
    bool isOpen() const;
    void close();

protected:
    /// The models exist but are not bound yet: the place to set callbacks.
    virtual void onInit() {}
    virtual void onBind() {}
    /// For pages only, after `onBind`.
    virtual void onLoad(const Value& /*params*/) {}
    virtual void onShow() {}
    virtual void onHide() {}
    virtual void onUnbind() {}
    /// For pages only, after `onUnbind`.
    virtual void onUnload() {}

    /// Keeps a listener until the view unbinds.
    void listen(Connection connection) { _whileBound += std::move(connection); }

private:
    friend class ViewModel;

    void attach(ViewModel& owner);

    Weak<ViewModel> _model;
    Connections _lifeCycle;
    Connections _whileBound;
    bool _isBound = false;
};

} // namespace veldrane
