#pragma once

#include "framework/render/documents/MixedSceneRenderable.h"
#include "framework/scene/navigation/UINavStackScene.h"

namespace veldrane {

struct ReplayableSceneProps {
    std::string name;
    /// A text key, or a key with its values.
    Value title;
    /// Hears the title of the top document, which may be absent, or else the page's own.
    std::function<void(const Value& title)> onTitleUpdate = {};
};

/// The root of a page that is a scene of its own. Documents can be stacked on it, and when it goes, the navigation
/// scene gets back the pages that it had.
class ReplayableSceneRenderable : public MixedSceneRenderable {
public:
    struct StackedDocument {
        std::string docname;
        /// Absent for a document without a title of its own.
        Value title;
        Weak<rml::Document> document;
    };

    explicit ReplayableSceneRenderable(ReplayableSceneProps page, Children children = {})
        : MixedSceneRenderable(page.name, std::move(children)), _page(std::move(page)) {}

    void load() override;
    void unload() override;
    void cleanup() override;

    /// Empty, with nothing changed, when the document does not load.
    Ref<rml::Document> pushDocument(const std::string& docname, Value params = {});
    bool popDocument();
    void closeAllDocuments();
    /// From the bottom to the top.
    const std::vector<StackedDocument>& getDocumentStack() const { return _documentStack; }
    /// Raises "onCloseNavScene" for the page to close itself, and closes the navigation scene for good.
    void closeNavScene();
    void setTitle(Value newTitle);

protected:
    void init() override;

private:
    void _tryReplayUINavStates();
    /// Drops the entry of a document that closed itself, rather than through `popDocument`.
    void _forget(const rml::Document* document);
    void _updateTitle() const;

    ReplayableSceneProps _page;
    std::vector<StackedDocument> _documentStack;
    /// Empty when there is nothing to replay.
    NavStackState _navStackState;
    Connection _background;
};

} // namespace veldrane
