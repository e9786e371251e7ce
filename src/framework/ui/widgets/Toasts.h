#pragma once

#include "base/Runtime.h"
#include "framework/engine/audio/SoundEntry.h"
#include "framework/ui/widgets/text/DisplayText.h"

namespace veldrane {

struct Toast {
    /// The title's text key, which also names the kind of toast.
    std::string unlocalized_title;
    /// Shown in place of that key's text.
    DisplayText title;
    DisplayText content;
    /// Values for the title's and the content's keys.
    Value content_data;
    std::string image_name;
    SoundEntry sound;
    /// Runs when the player taps the toast.
    std::function<void()> action;
    /// An image behind the texts.
    std::string background;
    /// The item whose icon may take the image's place.
    std::string item_uid;
    std::string category;
    /// Style classes of the title, of the content and of the texts' box.
    std::string titleClass;
    std::string contentClass;
    std::string centerClass;
    /// Drops this toast while one of its category, or without a category of its kind, is showing or waiting.
    bool ignoreMultiple = false;
};

/// Short banners at the top of the screen. They show one at a time, in order, and wait while the rules hold them back.
namespace Toasts {

inline constexpr std::string_view kDocument = "toast.rml";

void pushToastWithOptions(Toast toast);
void pushToast(std::string_view titleKey, DisplayText description = {}, std::string_view image = {},
               SoundEntry sound = {}, std::function<void()> action = {}, std::string_view itemUid = {});
void pushToastWithTitle(std::string_view key, DisplayText title, DisplayText description = {},
                        std::string_view image = {}, SoundEntry sound = {});
void pushToastLocalize(std::string_view titleKey, DisplayText description = {}, std::string_view itemUid = {});

/// Drops the toasts that are waiting.
void clearToastTable();
/// A developer's switch: turns toasts off, or on again.
void toggleToast();

/// The toast that is showing, if any, and then those that are waiting.
std::vector<Toast> getToasts();

} // namespace Toasts

/// The game's say in toasts.
class ToastRules : public Singleton<ToastRules> {
public:
    virtual ~ToastRules() = default;

    virtual bool should_ignore_toast(const Toast&) const { return false; }
    /// Toasts wait while either of these is true.
    virtual bool shouldSuppressToasts() const { return false; }
    virtual bool ShouldSnooze() const { return false; }
    /// Before and after the texts are filled from `content_data`.
    virtual void applyPreSubstitutionSpecialHandling(Toast&) const {}
    virtual void applyPostSubstitutionSpecialHandling(Toast&) const {}
    /// An icon to show in place of the plain image.
    virtual std::optional<Markup> getItemDenom(std::string_view /*itemUid*/, std::string_view /*fallbackImage*/) const {
        return std::nullopt;
    }
};

} // namespace veldrane
