#include "game/tutorial/TutorialHighlighter.h"

#include "base/NotBuilt.h"
#include "base/Strings.h"
#include "framework/scene/SceneManager.h"
#include "framework/ui/documents/UIDocument.h"

namespace veldrane::TutorialHighlighter {

std::optional<SearchResult> SearchAllLocations(std::string_view name) {
    const std::vector<std::string> path = strings::split(name, " ", strings::EmptyParts::Skip);
    if (path.empty())
        return std::nullopt;
    if (path.back().ends_with(')')) {
        NOT_BUILT("TutorialGetElementHelper::Resolve");
        return std::nullopt;
    }
    for (const Ref<rml::Document>& document : SceneManager::GetInstance().getUIContext()->GetDocuments()) {
        const Ref<rml::Element> element = document->GetChildByIdPath(path);
        if (element && element->IsElementReallyVisible()) {
            callScript(document, "scrollToElement", path.back());
            return SearchResult{element, document};
        }
    }
    return std::nullopt;
}

} // namespace veldrane::TutorialHighlighter
