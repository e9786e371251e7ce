/*
 * Puts the "bg_overlay" page up at once and runs the loader in a spawned task. The overlay comes
 * down when the loaded popup unbinds, or right after loading if there is no popup with an
 * implementation.
 */
#include "base/Errors.h"
#include "framework/core/tasks/TaskScheduler.h"
#include "framework/ui/views/PageView.h"
#include "framework/ui/widgets/Popup.h"

namespace veldrane::Popup {

void AyncLoadWithBg(std::function<Ref<ViewModel>()> loader) {
    // The view's own `close` would step the scene back.
    const auto closeOverlay = [link = Weak<rml::Element>(PageView::Load("bg_overlay")->getImpl())] {
        // The link is weak, so an overlay that has already gone makes this a no-op.
        if (const Ref<rml::Document> overlay = link.lock().as<rml::Document>())
            overlay->Close();
    };
    TaskScheduler::GetInstance().spawn([closeOverlay, loader = std::move(loader)] {
        Ref<ViewModel> popup;
        // A loader that gives nothing leaves `popup` null, which leads to the else branch.
        protect([&] { popup = loader(); });
        if (popup && popup->hasImpl())
            popup->addEventListener(UnbindEvent::NAME, closeOverlay).keep();
        else
            closeOverlay();
    });
}

} // namespace veldrane::Popup
