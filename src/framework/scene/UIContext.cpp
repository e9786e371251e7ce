#include "framework/scene/UIContext.h"

#include "framework/scene/SceneManager.h"

namespace veldrane {

Ref<rml::Document> UIContext::loadDocument(std::string_view name, Value parameters) const {
    const std::string documentName(name);
    SceneManager::GetInstance().triggerDocumentPreLoadCallback(documentName);
    return _context->LoadDocument(documentName, std::move(parameters));
}

} // namespace veldrane
