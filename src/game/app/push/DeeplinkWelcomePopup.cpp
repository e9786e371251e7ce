/*
 * Shows a popup whose brand and amount both come from a single text parameter, and closes it on
 * the button.
 */
#include "game/app/push/DeeplinkWelcomePopup.h"

#include "base/Markup.h"
#include "base/Strings.h"
#include "framework/engine/Localizator.h"
#include "framework/ui/views/MVCView.h"
#include "framework/ui/views/View.h"

namespace veldrane::DeeplinkWelcomePopup {
namespace {

/// `popup_content` is the brand, the amount and the payout event joined by underscores.
class WelcomePopup final : public View {
public:
    static ViewDeclaration Elements() {
        return {
            {"brand", MVC::TEXT},
            {"amount", MVC::TEXT},
            {"ok_button"},
        };
    }

private:
    void onLoad(const Value& params) override {
        // "shop_25_signup" gives the brand "shop" and the amount "25"; the third part is not
        // shown. The brand must have no underscore of its own, since the split would cut it there.
        // A missing part becomes an empty text.
        const std::vector<std::string> parts = strings::split(params["popup_content"_k].text(), "_");
        child("brand").setMarkup(markup("{}", parts.empty() ? std::string() : parts[0]));
        child("amount").setMarkup(markup("{}", parts.size() > 1 ? parts[1] : std::string()));
        child("ok_button").onClick([this] { close(); });
    }
};

} // namespace

void Register() {
    MVCView::Register<WelcomePopup>("amazon_welcome_popup");
}

} // namespace veldrane::DeeplinkWelcomePopup
