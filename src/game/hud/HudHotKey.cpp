/*
 * Keeps one shortcut document per HudHotKey from load() to close(), and a weak list of the
 * documents of all keys, from which ShownDocuments() answers what is on screen. After close() the
 * same key can load again.
 */
#include "game/hud/HudHotKey.h"

#include "base/Runtime.h"
#include "framework/scene/SceneManager.h"
#include "framework/ui/views/PageView.h"
#include "game/app/StartupProgress.h"
#include "platform/app/ZRNotificationCenter.h"
#include "platform/rml/Context.h"
#include "platform/rml/Document.h"

namespace veldrane {

namespace {

/// The keys' documents, which their features own.
std::vector<Weak<rml::Document>>& loadedKeys() {
    return Runtime::get<std::vector<Weak<rml::Document>>>();
}

} // namespace

bool HudHotKey::load(const Options& options, void (*retry)()) {
    if (_document)
        return true;
    if (!AppStartupManager::getGameFullyStarted()) {
        // Each early call adds an observer of its own, so after two such calls `retry` runs twice
        // and must bear that.
        _waitingForStart.push_back(ZRNotificationCenter::GetInstance().addOneTimeObserver(
            AppStartupManager::GAME_FULLY_STARTED_NOTIFICATION, [retry](const Notification&) { retry(); }));
        return false;
    }
    const UIContext context = SceneManager::GetInstance().getUIContext();
    _document =
        options.withoutPreloadEvent ? context->LoadDocument(options.document) : context.loadDocument(options.document);
    if (!_document)
        return false;
    _document->PushToBack();
    // The list holds the document weakly, so being listed does not keep a closed key alive.
    loadedKeys().push_back(_document);
    if (!options.view.empty())
        PageView::BindView(_document, options.view);
    // Runs last, so the listener finds the document loaded and its view bound.
    if (options.listen)
        _listening = options.listen();
    return true;
}

void HudHotKey::setShown(bool shown) const {
    if (!_document)
        return;
    // Without focus, so that it stays behind the pages and modals opened since it loaded.
    if (shown)
        _document->Show(rml::FocusStyle::None);
    else
        _document->Hide();
}

void HudHotKey::close() {
    if (!_document)
        return;
    _document->Close();
    // Emptying this makes isLoaded() false and lets load() start over. The list entry stays until
    // the next ShownDocuments() drops it.
    _document = {};
    _listening = {};
}

std::vector<Ref<rml::Document>> HudHotKey::ShownDocuments() {
    std::vector<Ref<rml::Document>> shown;
    // One pass does two jobs: it drops the entries that are gone or unloaded and collects those on
    // screen. Hidden ones stay listed, since they may be shown again.
    std::erase_if(loadedKeys(), [&](const Weak<rml::Document>& key) {
        Ref<rml::Document> document = key.lock();
        if (!document || document->IsUnloaded())
            return true;
        if (document->IsShown())
            shown.push_back(std::move(document));
        return false;
    });
    return shown;
}

} // namespace veldrane
