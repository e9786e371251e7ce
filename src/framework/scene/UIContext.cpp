/*
 * Wraps the platform's UI context for loading documents, switching input and hiding the keyboard;
 * a document load first raises the scene manager's pre-load event.
 */
#include "framework/scene/UIContext.h"

#include "framework/scene/SceneManager.h"
#include "platform/input/SoftKeyboard.h"
#include "platform/rml/Element.h"

namespace veldrane {

Ref<rml::Document> UIContext::loadDocument(std::string_view name, Value parameters) const {
    const std::string documentName(name);
    SceneManager::GetInstance().triggerDocumentPreLoadCallback(documentName);
    return _context->LoadDocument(documentName, std::move(parameters));
}

void UIContext::setInputEnabled(bool enabled) const {
    if (_context)
        _context->SetInputEnabled(enabled);
}

void UIContext::HideKeyboard() const {
    if (_context)
        if (const Ref<rml::Element> field = _context->GetFocusElement())
            field->HideKeyboard();
    // Runs even without a context or a focused element, so the keyboard is told to hide in those
    // cases too.
    input::SoftKeyboard::GetInstance().hide();
}

} // namespace veldrane
