#pragma once

#include "base/Markup.h"
#include "base/Runtime.h"

namespace veldrane {

/// The commands of the table-driven binding that this game adds to "Text" and "Recycle".
namespace BindingConfig {

/// "PlainTimer", "ProgressBar", "Spinner", "ItemDenom", "TimeBar" and "ProfileImage".
void AddCommands();

} // namespace BindingConfig

/// The markup that the commands "ItemDenom" and "ProfileImage" need of the game.
class ItemDenomHooks : public Singleton<ItemDenomHooks> {
public:
    virtual ~ItemDenomHooks() = default;

    virtual Markup GenerateRML(std::string_view uid);
};

class ProfileImageHooks : public Singleton<ProfileImageHooks> {
public:
    virtual ~ProfileImageHooks() = default;

    /// The avatar as the player's own, and not locked.
    virtual Markup getImageRML(std::optional<int> imageIndex, std::optional<int> adornmentIndex);
};

} // namespace veldrane
