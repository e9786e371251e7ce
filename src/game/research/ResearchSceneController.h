#pragma once

#include "base/NotBuilt.h"
#include "base/Value.h"
#include "framework/core/Promise.h"

namespace veldrane {

class ResearchCategory;
class SourceContext;
class StepRunner;
struct DocumentRef;

/// Runs the scene of a research tree.
class ResearchSceneController final : public Object {
public:
    static Ref<ResearchSceneController> GetInstance(const SourceContext*, const ResearchCategory&,
                                                    const Value& /*params*/ = {}) {
        NOT_BUILT("ResearchSceneController::GetInstance");
        return make<ResearchSceneController>();
    }

    Promise<> open(std::string_view /*pageUid*/, double /*percentCompleted*/) {
        NOT_BUILT("ResearchSceneController::open");
        return Promise<>::Reject({{"reason", "data_error"}});
    }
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
