/*
 * Copies each value that the observer reports into one property of the model, from `bind` until
 * `unbind`. Data runs that way only, and the element plays no part.
 */
#pragma once

#include "framework/ui/views/ModelObserver.h"
#include "framework/ui/views/core/ViewBinding.h"

namespace veldrane {

/// Keeps a property equal to an observer's value while the model is bound.
class ModelObserverBinding final : public ViewBinding {
public:
    ModelObserverBinding(ViewModel& model, std::string propertyName, Ref<ModelObserver> observer)
        : ViewBinding(model), _propertyName(std::move(propertyName)), _observer(std::move(observer)) {}

    void bind(rml::Element& /*element*/) override {
        // The binding names itself as the source of the write, so that a listener which compares
        // `change.source` can tell it from other writes.
        _listening =
            _observer->addListener(guard([this](const Value& value) { viewModel()->set(_propertyName, value, this); }));
    }
    void unbind() override { _listening.disconnect(); }
    bool cameByAssignment() const override { return true; }

    const std::string& propertyName() const { return _propertyName; }

private:
    std::string _propertyName;
    Ref<ModelObserver> _observer;
    Connection _listening;
};

} // namespace veldrane
