#pragma once

#include "framework/ui/documents/Subtree.h"
#include "game/city/ResourceBarModelInterface.h"

namespace veldrane {

/// Fills an element with the balances of a model. Each cell has the id "nav_" and its currency's uid.
class CityResourceBar {
public:
    CityResourceBar(Subtree container, ResourceBarModelInterface& model)
        : _container(std::move(container)), _model(model) {}

    void updateResources();
    /// Follows the model from now on.
    void enableUpdates();
    void disableUpdates() { _listeners.clear(); }

private:
    void rebuild(std::vector<const IDisplayable*> currencies);

    Subtree _container;
    ResourceBarModelInterface& _model;
    std::vector<const IDisplayable*> _shown;
    Connections _listeners;
};

} // namespace veldrane
