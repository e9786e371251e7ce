#pragma once

#include "framework/data/StaticData.h"

namespace veldrane {

/// The definition of one kind of push note, by its uid.
class PushNotification final : public StaticRecord<PushNotification> {
public:
    /// The location that an opened note leads to.
    std::string goto_location() const { return text("goto"_k); }
    double priority() const { return number("priority"_k); }
    double active() const { return number("active"_k); }
    bool isActive() const { return active() > 0; }
    /// The settings category that lets the player turn the note off.
    std::string preference() const { return text("preference"_k); }
    /// A text key.
    std::string display_name() const { return text("display_name"_k); }
};

} // namespace veldrane
