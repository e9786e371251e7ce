/*
 * Flashes a glow document by setting up a timer in advance for each time it hides or shows again.
 * One glow exists at a time, held in _glow with its timers in _steps, and a new request closes the
 * old one first. The last timer closes the document, and the steps check isShowing because the
 * document may have been unloaded in the meantime.
 */
#include "game/hud/NotificationGlowController.h"

#include "framework/scene/SceneManager.h"
#include "platform/rml/Document.h"

#include <algorithm>

namespace veldrane {
namespace {

constexpr std::string_view kGlowDocument = "notification_glow.rml";

std::string cssColor(const ColorB& color) {
    return "rgba(" + std::to_string(int(color.r)) + "," + std::to_string(int(color.g)) + "," +
           std::to_string(int(color.b)) + "," + std::to_string(int(color.a)) + ")";
}

} // namespace

bool NotificationGlowController::isShowing() const {
    return _glow && !_glow->IsUnloaded();
}

void NotificationGlowController::showNotificationHighlight(const ColorB& color, int flickers, double seconds,
                                                           int zIndexOverride, bool extendedGlow) {
    // Comes before the checks below, so a request with no flickers or no time still ends the
    // current glow.
    close();
    const Ref<SceneBase> scene = SceneManager::GetInstance().getActiveScene();
    if (!scene || flickers <= 0 || seconds <= 0)
        return;
    _glow = scene->loadDocument(kGlowDocument);
    if (!_glow)
        return;
    if (const Ref<rml::Element> edge = _glow->GetElementById("glow")) {
        edge->SetProperty("border-color", cssColor(color));
        edge->SetClass("extended", extendedGlow);
    }
    // The default of -1 leaves the document at its own depth.
    if (zIndexOverride >= 0)
        _glow->SetProperty("z-index", std::to_string(zIndexOverride));
    _glow->Show(rml::FocusStyle::None);
    // Each flicker is the glow on for half of its share of the time, then off.
    const double share = seconds / flickers;
    // With 2 flickers in 2 seconds the share is 1: the glow hides at 0.5, shows at 1, hides at 1.5
    // and is closed at 2.
    for (int flicker = 0; flicker < flickers; ++flicker) {
        _steps.emplace_back(make<ZRTimer>(flicker * share + share / 2, guard([this] {
                                              if (isShowing())
                                                  _glow->Hide();
                                          })));
        // The last flicker has none after it to show, so the closing timer follows its hiding.
        if (flicker + 1 < flickers)
            _steps.emplace_back(make<ZRTimer>((flicker + 1) * share, guard([this] {
                                                  if (isShowing())
                                                      _glow->Show(rml::FocusStyle::None);
                                              })));
    }
    _steps.emplace_back(make<ZRTimer>(seconds, guard([this] { close(); })));
}

void NotificationGlowController::close() {
    _steps.clear();
    if (isShowing())
        _glow->Close();
    _glow.reset();
}

} // namespace veldrane
