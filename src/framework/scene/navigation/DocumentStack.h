#pragma once

#include "base/Value.h"

/// How screens open and close pages: on the active scene's own stack if it has one, else on a navigation scene.
namespace veldrane {

namespace rml {
class Document;
}
class UINavStackScene;

/// A scene whose root renderable may keep a stack of documents.
class OwnDocumentStack {
public:
    virtual ~OwnDocumentStack() = default;

    virtual bool hasOwnStack() const = 0;
    virtual Ref<rml::Document> pushOnOwnStack(std::string_view name, Value params) = 0;
    virtual void popFromOwnStack() = 0;
    /// Closes its documents and then the navigation scene.
    virtual void closeOwnStack() = 0;
};

/// Open popups stay in front. `scene` takes the place of the navigation scene. Empty when the document does not load.
Ref<rml::Document> pushDocument(std::string_view name, Value params = {}, const Ref<UINavStackScene>& scene = {});
/// Closes the other pages first. It never goes to a scene's own stack.
Ref<rml::Document> pushRootDocument(std::string_view name, Value params = {}, const Ref<UINavStackScene>& scene = {});
void popDocument();
/// Closes every page and returns to the scene that was active before the first ("City" when there is none).
void closeNavStack();
/// These two work on the navigation scene, and do nothing without one.
void popToDocument(std::string_view name);
void popToRootDocument();
void closeAllNavDocuments();

} // namespace veldrane
