/*
 * Sends each page operation to a stack chosen at the moment of the call, and keeps no state
 * itself. `pushDocument`, `popDocument` and `closeNavStack` prefer the active scene's own stack,
 * while the other functions go straight to a navigation scene. The two pushes also note the
 * request in the diagnostics' UI history before a stack is chosen, so a push that fails is in it
 * as well.
 */
#include "framework/scene/navigation/DocumentStack.h"

#include "framework/core/hooks/DiagnosticsHooks.h"
#include "framework/scene/navigation/UINavScene.h"
#include "framework/ui/widgets/Popup.h"

namespace veldrane {
namespace {

OwnDocumentStack* activeOwnStack() {
    // This casts across to an interface that scenes need not implement, so it gives null for other
    // scenes and when none is active.
    auto* stack = dynamic_cast<OwnDocumentStack*>(SceneManager::GetInstance().getActiveScene().get());
    return stack && stack->hasOwnStack() ? stack : nullptr;
}

Ref<UINavStackScene> orNavigationScene(const Ref<UINavStackScene>& scene) {
    return scene ? scene : Ref<UINavStackScene>(UINavScene::GetInstance());
}

} // namespace

Ref<rml::Document> pushDocument(std::string_view name, Value params, const Ref<UINavStackScene>& scene) {
    DiagnosticsHooks::GetInstance().addToUIHistory(formatText("pushDocument:%s", name));
    Ref<rml::Document> document;
    // An own stack wins even over a `scene` that the caller passed.
    if (OwnDocumentStack* own = activeOwnStack())
        document = own->pushOnOwnStack(name, std::move(params));
    else if (const Ref<UINavStackScene> stack = orNavigationScene(scene))
        document = stack->pushDocument(name, std::move(params));
    // This comes after the push, as a page just shown could otherwise cover open popups.
    Popup::PullAllToFront();
    return document;
}

Ref<rml::Document> pushRootDocument(std::string_view name, Value params, const Ref<UINavStackScene>& scene) {
    DiagnosticsHooks::GetInstance().addToUIHistory(formatText("pushRootDocument:%s", name));
    const Ref<UINavStackScene> stack = orNavigationScene(scene);
    return stack ? stack->pushRootDocument(name, std::move(params)) : nullptr;
}

void popDocument() {
    if (OwnDocumentStack* own = activeOwnStack())
        own->popFromOwnStack();
    else if (const Ref<UINavScene> stack = UINavScene::GetInstance())
        stack->popDocument();
}

void closeNavStack() {
    if (OwnDocumentStack* own = activeOwnStack())
        own->closeOwnStack();
    else if (const Ref<UINavScene> stack = UINavScene::GetInstance())
        stack->closeNavScene();
}

void popToRootDocument() {
    if (const Ref<UINavScene> stack = UINavScene::GetInstance())
        stack->popToRootDocument();
}

void popToDocument(std::string_view name) {
    if (const Ref<UINavScene> stack = UINavScene::GetInstance())
        stack->popToDocument(name);
}

void closeAllNavDocuments() {
    if (const Ref<UINavScene> stack = UINavScene::GetInstance())
        stack->closeAllDocuments();
}

} // namespace veldrane
