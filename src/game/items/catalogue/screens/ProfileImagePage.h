#pragma once

#include "framework/ui/documents/DocumentController.h"

#include <vector>

namespace veldrane {

class ProfileImages;

/// "profile_changeimage_popup.rml": the avatars that the player may wear, those given to all and those unlocked, with
/// the locked ones greyed. The chosen one is worn by the change-image item, which this page uses again with it.
class ProfileImagePage final : public DocumentController {
    void onLoad() override;
    void showAvatars(const Value& unlocked);
    void showSelection();
    void wear();

    struct Avatar {
        const ProfileImages* record;
        bool locked;
    };
    std::vector<Avatar> _avatars;
    int _chosen = 0;
    int _worn = 0;
    int _adornment = 0;
};

} // namespace veldrane
