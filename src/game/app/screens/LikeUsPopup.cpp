#include "game/app/screens/LikeUsPopup.h"

#include "framework/settings/AppSettings.h"
#include "framework/ui/documents/DocumentController.h"
#include "framework/ui/documents/Documents.h"
#include "game/app/globals/LikeusPopupVariant.h"

namespace veldrane::LikeUsPopup {
namespace {

/// The like button in the player's language. A like is remembered, so that the invitation does not come again.
class Controller final : public DocumentController {
    void onLoad() override {
        setImage("like_image", LikeusPopupVariant::GetFbLikeIconByLang());
        closeOnClick("later");
        onClick("like", [this] {
            AppSettings::Set(AppSettings::LIKE_US, 1);
            close();
        });
    }
};

} // namespace

void Register() {
    Documents::Register<Controller>(kDocument);
}

} // namespace veldrane::LikeUsPopup
