#include "game/tutorial/NarrativeEpisode.h"

#include "framework/ui/documents/Documents.h"
#include "framework/ui/widgets/Popup.h"
#include "game/hud/NotificationGlowController.h"
#include "game/tutorial/TutorialVariant.h"

#include <memory>

namespace veldrane::NarrativeEpisode {
namespace {

/// The warm edge that draws the eye to the story while it shows.
constexpr ColorB kGlowColor{255, 196, 84, 200};

void startGlow() {
    const NarrativeVariant::GlowConfig& glow = NarrativeVariant::notificationGlowConfig;
    NotificationGlowController::GetInstance().showNotificationHighlight(kGlowColor, glow.numFlickers, glow.totalTime,
                                                                        glow.zIndexOverride.value_or(-1),
                                                                        glow.glowExtended.value_or(false));
}

} // namespace

void Show(const std::string& uid, std::function<void(bool skipped)> onClose) {
    auto called = std::make_shared<bool>(false);
    const auto finish = [called, onClose](bool skipped) {
        if (std::exchange(*called, true))
            return;
        NotificationGlowController::GetInstance().close();
        if (onClose)
            onClose(skipped);
    };
    const Ref<rml::Document> card =
        Popup::LoadModal(kDocument, {{"uid", uid},
                                     {"on_continue", Value::function([finish] { finish(false); })},
                                     {"on_skip", Value::function([finish] { finish(true); })}});
    // A card that cannot show is as good as skipped: the step goes on.
    if (!card)
        return finish(true);
    startGlow();
}

void Register() {
    Documents::Register(kDocument, [](DocumentController& card) {
        const std::string uid = card.param("uid"_k).text();
        card.setLocalizedText("title", "narrative_" + uid + "_title");
        card.setLocalizedText("text", "narrative_" + uid + "_text");
        // Without scenery of its own the story dims the game behind it rather than hide it.
        card.setClass("backdrop", "over_game", NarrativeVariant::NO_ENV_PREFAB);
        const Value onContinue = card.param("on_continue"_k);
        const Value onSkip = card.param("on_skip"_k);
        // The answer goes first: the card's closing counts as a skip for whoever has not answered yet.
        card.onClick("continue", [&card, onContinue] {
            onContinue();
            card.close();
        });
        card.onClick("skip", [&card, onSkip] {
            onSkip();
            card.close();
        });
        // Closed by Back or by another hand, the card counts as skipped.
        card.onClose([onSkip] { onSkip(); });
    });
}

} // namespace veldrane::NarrativeEpisode
