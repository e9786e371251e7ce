#include "framework/ui/views/core/ExportBinding.h"

#include "base/Log.h"

namespace veldrane {

ExportBinding::ExportBinding(ViewModel& model, std::string childProperty, std::string parentProperty)
    : ViewBinding(model), _childProperty(std::move(childProperty)),
      _parentProperty(parentProperty.empty() ? _childProperty : std::move(parentProperty)) {}

void ExportBinding::init() {
    if (ViewEvent::IsCallback(_childProperty)) {
        exportCallback();
        return;
    }
    if (!viewModel()->getParent())
        return;
    if (ViewEvent::IsCallback(_parentProperty)) {
        log::critical("Cannot map function %s to property %s. MVC.Export requires functions only map to functions. \n",
                      _parentProperty, _childProperty);
        return;
    }
    _mirrors = true;
    addPropertyListeners();
}

void ExportBinding::exportCallback() {
    if (!ViewEvent::IsCallback(_parentProperty)) {
        log::critical("Cannot map %s to the function %s. MVC.Export requires the new function to start with 'on'. \n",
                      _parentProperty, _childProperty);
        return;
    }
    viewModel()->on<ViewEvent>(_childProperty, [alias = _parentProperty](ViewModel& child, ViewEvent& event) {
        if (const Ref<ViewModel> parent = child.getParent())
            parent->fireEvent(event, alias);
    });
}

void ExportBinding::addPropertyListeners() {
    const Ref<ViewModel> child = viewModel();
    const Ref<ViewModel> parent = child->getParent();
    if (!_mirrors || !parent || !_mirroring.empty())
        return;

    // Catches up with what either side was given while nothing was listening.
    const auto written = [](const ViewModel& model, Key key) { return model.has(key) ? model.get(key) : Value(); };
    if (const Value alias = written(*parent, _parentProperty); alias != _mirrored)
        mirror(*child, _childProperty, alias, this);
    else if (const Value own = written(*child, _childProperty); own != _mirrored && !child->isDerived(_childProperty))
        mirror(*parent, _parentProperty, own, this);

    _mirroring += parent->addPropertyListener(_parentProperty, [this](const ViewModel::Change& change) {
        mirror(*viewModel(), _childProperty, change.value, change.source);
    });
    _mirroring += child->addPropertyListener(_childProperty, [this](const ViewModel::Change& change) {
        if (const Ref<ViewModel> target = change.model.getParent())
            mirror(*target, _parentProperty, change.value, change.source);
    });
}

void ExportBinding::mirror(ViewModel& target, const std::string& key, Value value, const ViewBinding* source) {
    _mirrored = value;
    target.set(key, std::move(value), source);
}

} // namespace veldrane
