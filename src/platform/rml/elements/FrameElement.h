#pragma once

#include "platform/rml/Document.h"

namespace veldrane::rml {

/// `iframe`: shows another document, with its own style sheet and scope, in its content box.
class FrameElement final : public Element {
public:
    using Element::Element;
    ~FrameElement() override;

    Ref<Document> LoadDocument(std::string_view name, Value parameters = {}) override;
    Ref<Document> GetContentDocument() const override;

    bool advance(double seconds) override;
    void releaseResources() override;

private:
    void onAttributeChanged(std::string_view name) override;
    bool mayLoad(std::string_view name) const;
    void closeContent();

    Ref<Document> _content;
};

} // namespace veldrane::rml
