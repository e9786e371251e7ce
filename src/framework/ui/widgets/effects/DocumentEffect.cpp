#include "framework/ui/widgets/effects/DocumentEffect.h"

#include "base/Log.h"
#include "base/Numbers.h"
#include "base/Strings.h"
#include "framework/engine/ZRApplication.h"
#include "framework/scene/SceneManager.h"
#include "framework/ui/documents/ElementUtils.h"
#include "framework/ui/documents/UIDocument.h"
#include "platform/app/ZRTimer.h"
#include "platform/rml/Context.h"

#include <algorithm>

namespace veldrane::DocumentEffect {

namespace {

/// Opacities come back by multiplication, which cannot lift them off 0.
constexpr double kLeastMultiplier = 0.001;

using DocumentIds = std::vector<std::string>;

struct Recovery {
    DocumentIds documentIds;
    double opacity_multiplier = 1;
    ScopedTimer recovery_timer;
    Connection animation;
};

using Recoveries = std::map<DocumentIds, Recovery>;

std::vector<Ref<UIDocument>> openDocuments(const DocumentIds& ids) {
    std::vector<Ref<UIDocument>> documents;
    for (const std::string& id : ids) {
        if (Ref<UIDocument> document = SceneManager::GetInstance().getUIContext()->GetDocument(id))
            documents.push_back(std::move(document));
    }
    return documents;
}

void scaleOpacity(const Ref<UIDocument>& document, double factor) {
    ElementUtils::CallForAllElements(document, [&](rml::Element& element) {
        if (&element == document.get() || element.HasLocalProperty("opacity"))
            element.SetProperty("opacity", std::min(element.GetNumberProperty("opacity", 1) * factor, 1.0));
    });
}

void recoverOneStep(Recovery& recovery) {
    const std::vector<Ref<UIDocument>> documents = openDocuments(recovery.documentIds);
    const double next = std::min(roundp(recovery.opacity_multiplier + OPACITY_MULTIPLIER_STEP, 9), 1.0);
    for (const Ref<UIDocument>& document : documents)
        scaleOpacity(document, next / recovery.opacity_multiplier);
    recovery.opacity_multiplier = next;
    if (next < 1)
        return;
    const DocumentIds done = recovery.documentIds;
    Runtime::get<Recoveries>().erase(done);
    for (const Ref<UIDocument>& document : documents)
        callScript(document, "resume_transition");
}

void startRecovery(const DocumentIds& documentIds) {
    Recoveries& recoveries = Runtime::get<Recoveries>();
    const auto found = recoveries.find(documentIds);
    if (found == recoveries.end())
        return log::error("Recovery info doesn't exist for docs %s", strings::join(documentIds, ", "));
    Recovery& recovery = found->second;
    recovery.animation = ZRApplication::AddUpdateListener([&recovery] { recoverOneStep(recovery); });
}

} // namespace

void translucent_docs(const DocumentIds& documentIds, double recoveryDelay, double opacityMultiplier) {
    if (documentIds.empty())
        return;
    Recovery& recovery = Runtime::get<Recoveries>()[documentIds];
    recovery.documentIds = documentIds;
    recovery.animation.disconnect();
    recovery.recovery_timer = make<ZRTimer>(recoveryDelay, [documentIds] { startRecovery(documentIds); });

    const double wanted = std::max(opacityMultiplier, kLeastMultiplier);
    const double current = std::exchange(recovery.opacity_multiplier, wanted);
    if (current == wanted)
        return;
    for (const Ref<UIDocument>& document : openDocuments(documentIds)) {
        callScript(document, "pause_transition");
        scaleOpacity(document, wanted / current);
    }
}

} // namespace veldrane::DocumentEffect
