#pragma once

#include "framework/render/tree/BasicRenderable.h"
#include "platform/rml/Document.h"

namespace veldrane {

class ViewModel;

struct DocumentProps {
    std::string id = {};
    /// The document's file.
    std::string ref;
    /// A view to bind to it.
    std::string view_ref = {};
    Value params = {};
};

/// A document of a mixed scene. It must be a child of the `MixedSceneRenderable` itself.
class DocumentRenderable : public BasicRenderable {
public:
    explicit DocumentRenderable(DocumentProps document, Children children = {})
        : BasicRenderable({.id = document.id}, std::move(children)), _source(std::move(document)) {}

    Ref<rml::Document> getDocument() const { return getZrObject<rml::Document>(); }
    const Ref<ViewModel>& getView() const { return _view; }
    /// Both tell the view, if there is one.
    void onShow();
    void onHide();

    bool validateChildType(const InheritableNode& child) const override;
    void initialize(Renderer* renderer) override;
    void cleanup() override;
    void loadNode(BasicRenderable& renderable) override;
    void unloadNode(BasicRenderable& renderable) override;

private:
    DocumentProps _source;
    Ref<ViewModel> _view;
};

/// The title and the back button of a page that is a scene of its own.
class TopNavBar final : public DocumentRenderable {
public:
    static constexpr std::string_view EVENT_BACK_CLICKED = "top_nav.backclicked";

    static void RegisterView();

    explicit TopNavBar(const Value& title = {}, Children children = {});

    /// Both wait for the document. An absent title changes nothing.
    void updatePageTitle(const Value& title);
    void updateVisibility(const std::string& elementName, bool visibility);
};

} // namespace veldrane
