/*
 * Limits how far a container scrolls and lays fog over what lies beyond, starting near the topmost
 * of the hidden elements. A request first cancels the task of the previous one, then either
 * restores the saved scroll height or spawns a task that waits for the layout before it measures
 * and places the fog. Elements are looked up anew by id through a weak link to the document, so an
 * unloaded document simply yields none.
 */
#include "framework/render/effects/OcclusionUtils.h"

#include "base/Numbers.h"
#include "framework/core/tasks/TaskScheduler.h"

#include <algorithm>

namespace veldrane {

namespace {

constexpr std::string_view kFogId = "occlusion_fog";

} // namespace

// A top of exactly 0 counts as not yet laid out. An empty list passes.
bool OcclusionUtils::AllElementsHavePosition(const rml::Document& document, const Ids& ids) {
    return std::ranges::none_of(document.GetElementsByIds(ids),
                                [](const auto& entry) { return entry.second->GetAbsoluteTop() == 0; });
}

Ref<rml::Element> OcclusionUtils::find(const std::string& id) const {
    const Ref<rml::Document> document = _document.lock();
    return document && !document->IsUnloaded() ? document->GetElementById(id) : nullptr;
}

// The smallest top wins, and on a tie the id that comes first in the list.
std::optional<std::string> OcclusionUtils::GetHighestPositionElement(const Ids& ids) const {
    Ref<rml::Element> highest;
    for (const std::string& id : ids) {
        const Ref<rml::Element> element = find(id);
        if (element && (!highest || element->GetAbsoluteTop() < highest->GetAbsoluteTop()))
            highest = element;
    }
    return highest ? std::optional(highest->GetId()) : std::nullopt;
}

void OcclusionUtils::showFogEffect(Ids hidden, const std::string& containerId) {
    const Ref<rml::Element> container = find(containerId);
    const Ref<rml::Element> fog = container ? container->GetElementById(kFogId) : nullptr;
    if (!fog)
        return;
    _task.cancel();
    fog->SetClass(rml::Element::kHideClass, hidden.empty());
    if (hidden.empty()) {
        if (const auto height = _scrollHeights.find(containerId); height != _scrollHeights.end())
            container->SetScrollHeight(height->second);
        return;
    }
    _task = TaskScheduler::GetInstance().spawn([this, hidden = std::move(hidden), containerId] {
        if (waitForPositions(hidden, containerId))
            placeFog(hidden, containerId);
    });
}

bool OcclusionUtils::waitForPositions(const Ids& hidden, const std::string& containerId) const {
    // With 10 retries 0.1 apart this checks up to 11 times. The container is looked up again after
    // each wait because the document may have been unloaded meanwhile. A container that is already
    // scrolled passes without a look at the hidden elements.
    for (int waits = 0; find(containerId); ++waits) {
        if (find(containerId)->GetScrollTop() > 0 || AllElementsHavePosition(*_document.lock(), hidden))
            return true;
        if (waits == kMaxRetries)
            break;
        TaskScheduler::GetInstance().wait(kRetryInterval);
    }
    return false;
}

void OcclusionUtils::placeFog(const Ids& hidden, const std::string& containerId) {
    const Ref<rml::Element> container = find(containerId);
    const Ref<rml::Element> fog = container->GetElementById(kFogId);
    const std::optional<std::string> highest = GetHighestPositionElement(hidden);
    if (!highest || !fog)
        return;
    // Tops are absolute, so the scrolled distance is added back to get a place within the content.
    // Scrolled by 50, with the element at 450 and the container at 100, the limit is 400: the page
    // then ends at 500 and the fog starts at 340.
    const double limit = container->GetScrollTop() + find(*highest)->GetAbsoluteTop() - container->GetAbsoluteTop();
    // Later calls read a height that was already limited, so the first saved value must stay.
    _scrollHeights.try_emplace(containerId, container->GetScrollHeight());
    container->SetScrollHeight(limit + kFogTeaseHeight);
    container->SetAttribute("style", "scroll-bounce: off;");
    fog->SetAttribute("style", "z-index:5;top:" + numberToText(limit - kFogTeaseDepth) + ";");
}

} // namespace veldrane
