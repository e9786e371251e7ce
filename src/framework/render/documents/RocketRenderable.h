#pragma once

#include "framework/render/tree/BasicRenderable.h"
#include "platform/rml/Element.h"

namespace veldrane {

/// One element of a document, made from `getTemplate` and filled at every UPDATE. It needs a `MixedRenderer`.
class RocketRenderable : public BasicRenderable {
public:
    using BasicRenderable::BasicRenderable;

    /// Empty before INITIALIZE and after CLEANUP.
    Ref<rml::Element> getElement() const { return getZrObject<rml::Element>(); }
    virtual Markup getTemplate() const { return {}; }
    virtual void formatTemplate(rml::Element& /*element*/) {}

    /// Both wait for the element.
    virtual void hide() { setHidden(true); }
    virtual void show() { setHidden(false); }
    /// It is bound at LOAD, so it must be given before.
    void setDeferredOnclick(rml::EventHandler func) { _deferredOnclick = std::move(func); }

    bool validateChildType(const InheritableNode& child) const override;
    void initialize(Renderer* renderer) override;
    void load() override;
    void update() override;
    void unload() override { detachFromAncestor(); }
    void cleanup() override;
    void loadNode(BasicRenderable& renderable) override;
    void unloadNode(BasicRenderable& renderable) override;

protected:
    /// Hides the descendant of that id, or else the element itself.
    void setHidden(bool hidden, std::string id = {});

private:
    rml::EventHandler _deferredOnclick;
};

} // namespace veldrane
