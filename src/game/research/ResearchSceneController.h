#pragma once

#include "base/NotBuilt.h"
#include "base/Value.h"

namespace veldrane {

class ResearchCategory;
class SourceContext;
class StepRunner;
struct DocumentRef;

/// Runs the scene of a research tree.
class ResearchSceneController final : public Object {
public:
    static Ref<ResearchSceneController> GetInstance(const SourceContext*, const ResearchCategory&) {
        NOT_BUILT("ResearchSceneController::GetInstance");
        return make<ResearchSceneController>();
    }

    void open(std::string_view /*pageUid*/, double /*percentCompleted*/) { NOT_BUILT("ResearchSceneController::open"); }
};

/// The step of a guided flow that opens the tree of a research.
class ResearchPageLookup {
public:
    ResearchPageLookup(std::string_view /*researchUid*/, StepRunner& /*runner*/) {}

    /// Puts the page's controller in the reference and advances the runner. False when the page cannot be opened.
    bool goToPage(DocumentRef&, const SourceContext*) {
        NOT_BUILT("ResearchPageLookup::goToPage");
        return false;
    }
};

} // namespace veldrane
