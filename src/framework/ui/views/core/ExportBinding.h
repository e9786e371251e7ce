#pragma once

#include "framework/ui/views/core/ViewBinding.h"

namespace veldrane {

/// Offers something of a model on its parent: a property is mirrored both ways, and a callback is forwarded upward.
class ExportBinding final : public ViewBinding {
public:
    ExportBinding(ViewModel& model, std::string childProperty, std::string parentProperty);

    void bind(rml::Element& /*element*/) override { addPropertyListeners(); }
    void unbind() override { _mirroring.clear(); }

private:
    void init() override;
    void exportCallback();
    void addPropertyListeners();
    void mirror(ViewModel& target, const std::string& key, Value value, const ViewBinding* source);

    std::string _childProperty;
    std::string _parentProperty;
    bool _mirrors = false;
    /// The last value that both sides agreed on.
    Value _mirrored;
    Connections _mirroring;
};

} // namespace veldrane
