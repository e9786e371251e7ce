#include "game/social/chat/Register.h"

#include "framework/scene/SceneManager.h"
#include "framework/ui/documents/Documents.h"
#include "game/social/chat/ChatController.h"
#include "game/social/chat/ProfileImages.h"
#include "game/social/chat/screens/ChatScene.h"
#include "game/social/chat/screens/ChatScreens.h"
#include "game/social/chat/screens/LoyaltyChatViews.h"
#include "game/social/profile/ProfileVariant.h"

namespace veldrane::ChatFeature {

void Register() {
    ProfileImages::Subclass();
    ProfileImageAdornments::Subclass();
    Controllers::Register<ChatController>();
    SceneManager::RegisterManagedScene<ChatScene>();
    ChatScreens::Register();
    LoyaltyChatViews::Register();
    // Another player's profile, opened from a chat name, is not in the sample content.
    Documents::RegisterPlaceholder(ProfileVariant::kPublicProfile, "profile_public_title");
}

} // namespace veldrane::ChatFeature
