/*
 * Hands the chat feature's record types, controller, scene and screens to the framework in one
 * call.
 */
#include "game/social/chat/Register.h"

#include "framework/scene/SceneManager.h"
#include "framework/ui/documents/Documents.h"
#include "game/social/blog/MiniBlogPopup.h"
#include "game/social/chat/ChatController.h"
#include "game/social/chat/ProfileImages.h"
#include "game/social/chat/screens/ChatScene.h"
#include "game/social/chat/screens/ChatScreens.h"
#include "game/social/chat/screens/LoyaltyChatViews.h"
#include "game/social/profile/screens/ProfileScreens.h"
#include "game/social/vip/VipPage.h"

namespace veldrane::ChatFeature {

void Register() {
    ProfileImages::Subclass();
    ProfileImageAdornments::Subclass();
    Controllers::Register<ChatController>();
    SceneManager::RegisterManagedScene<ChatScene>();
    ChatScreens::Register();
    LoyaltyChatViews::Register();
    // The profile screens, the VIP page and the blog popup come from neighbouring folders but are
    // registered here too, so dropping this call would take them along.
    ProfileScreens::Register();
    VipPage::Register();
    MiniBlogPopup::Register();
}

} // namespace veldrane::ChatFeature
