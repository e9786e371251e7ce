#include "game/tutorial/NarrativeEpisode.h"

#include "framework/ui/documents/Documents.h"
#include "framework/ui/widgets/Popup.h"

#include <memory>

namespace veldrane::NarrativeEpisode {

void Show(const std::string& uid, std::function<void(bool skipped)> onClose) {
    auto called = std::make_shared<bool>(false);
    const auto finish = [called, onClose](bool skipped) {
        if (std::exchange(*called, true) || !onClose)
            return;
        onClose(skipped);
    };
    const Ref<rml::Document> card =
        Popup::LoadModal(kDocument, {{"uid", uid},
                                     {"on_continue", Value::function([finish] { finish(false); })},
                                     {"on_skip", Value::function([finish] { finish(true); })}});
    // A card that cannot show is as good as skipped: the step goes on.
    if (!card)
        finish(true);
}

void Register() {
    Documents::Register(kDocument, [](DocumentController& card) {
        const std::string uid = card.param("uid"_k).text();
        card.setLocalizedText("title", "narrative_" + uid + "_title");
        card.setLocalizedText("text", "narrative_" + uid + "_text");
        const Value onContinue = card.param("on_continue"_k);
        const Value onSkip = card.param("on_skip"_k);
        card.onClick("continue", [&card, onContinue] {
            card.close();
            onContinue();
        });
        card.onClick("skip", [&card, onSkip] {
            card.close();
            onSkip();
        });
        // Closed by Back or by another hand, the card counts as skipped.
        card.onClose([onSkip] { onSkip(); });
    });
}

} // namespace veldrane::NarrativeEpisode
