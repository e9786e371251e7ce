#pragma once

#include "framework/render/documents/MixedScene.h"
#include "framework/render/tree/BasicRenderable.h"

namespace veldrane {

/// The root of a tree of documents and sprite layers. Its `MixedScene` stays with the scene manager, for the next root
/// of that name.
class MixedSceneRenderable : public BasicRenderable {
public:
    explicit MixedSceneRenderable(std::string name, Children children = {})
        : BasicRenderable({}, std::move(children)), _name(std::move(name)) {}

    /// Empty before INITIALIZE and after CLEANUP.
    Ref<MixedScene> getScene() const { return getZrObject<MixedScene>(); }
    /// Makes the scene active; the cleanup goes back to the one that was.
    void beginScene();
    bool isActive() const;

    /// Empty when the document does not load.
    Ref<rml::Document> loadDocument(const std::string& docname, Value params = {});
    /// Closes the latest of that name; false when there is none.
    bool unloadDocument(const std::string& docname);

    bool validateChildType(const InheritableNode& child) const override;
    void initialize(Renderer* renderer) override;
    void cleanup() override;
    void loadNode(BasicRenderable& renderable) override;
    void unloadNode(BasicRenderable& renderable) override;

private:
    void forgetDocument(const std::string& docname, const rml::Document* document);

    std::string _name;
    std::map<std::string, std::vector<Ref<rml::Document>>> _documents;
    std::optional<std::string> _previousScene;
};

} // namespace veldrane
