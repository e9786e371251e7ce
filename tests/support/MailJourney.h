/*
 * Gathers the headers that tests of the mail share, with a constant and a shortcut to the mail
 * data.
 */
#pragma once

#include "base/Json.h"
#include "base/Strings.h"
#include "framework/engine/Localizator.h"
#include "framework/engine/audio/AudioEngine.h"
#include "framework/engine/audio/Sounds.h"
#include "framework/net/NetController.h"
#include "framework/net/NetSession.h"
#include "framework/scene/SceneManager.h"
#include "framework/ui/widgets/Popup.h"
#include "framework/ui/widgets/Toasts.h"
#include "game/city/City.h"
#include "game/city/Empire.h"
#include "game/hud/UINavMenu.h"
#include "game/social/mail/MailData.h"
#include "game/social/mail/QDMail.h"
#include "game/social/mail/QDMailbox.h"
#include "game/social/mail/QELMail.h"
#include "game/social/mail/compose/MailCompose.h"
#include "game/world/WorldCoordinates.h"
#include "game/world/WorldMapTile.h"
#include "game/world/WorldScene.h"
#include "game/world/bookmarks/Bookmark.h"
#include "platform/input/SoftKeyboard.h"
#include "sandbox/game/GameServer.h"
#include "support/Journey.h"
#include "support/Meetings.h"
#include <algorithm>
#include <cctype>
#include <gtest/gtest.h>
#include <map>

namespace veldrane {

// `inline` lets several test sources include this header and still share one definition of the
// constant.
inline constexpr double kPatience = 60;

// Hands out a reference to the shared instance, not a copy, so what a test changes through it is
// seen by other users of that instance.
inline MailData& view() {
    return MailData::GetInstance();
}

} // namespace veldrane
