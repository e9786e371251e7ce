#pragma once

#include "framework/core/tasks/Task.h"
#include "platform/rml/Document.h"

namespace veldrane {

/// Covers a scrolling page with fog from its highest locked element down, and lets it scroll only a little way in.
class OcclusionUtils final : public Object {
public:
    using Ids = std::vector<std::string>;

    static constexpr int kMaxRetries = 10;
    static constexpr double kRetryInterval = 0.1;
    /// How far past the element's top the page scrolls, and how far above it the fog begins, in pixels.
    static constexpr double kFogTeaseHeight = 100;
    static constexpr double kFogTeaseDepth = 60;

    /// Ids without an element do not count.
    static bool AllElementsHavePosition(const rml::Document& document, const Ids& ids);

    explicit OcclusionUtils(rml::Document& document) : _document(&document) {}

    void cleanup() { _task.cancel(); }
    std::optional<std::string> GetHighestPositionElement(const Ids& ids) const;
    /// The container must hold an element "occlusion_fog". Without ids, the fog lifts.
    void showFogEffect(Ids hidden, const std::string& containerId);

private:
    Ref<rml::Element> find(const std::string& id) const;
    bool waitForPositions(const Ids& hidden, const std::string& containerId) const;
    void placeFog(const Ids& hidden, const std::string& containerId);

    Weak<rml::Document> _document;
    /// What each container had before it was first limited.
    std::map<std::string, double> _scrollHeights;
    ScopedTask _task;
};

} // namespace veldrane
