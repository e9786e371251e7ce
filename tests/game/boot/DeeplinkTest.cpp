/*
 * Drives deep links, default name masking, synced settings and a language-dependent button image
 * through a test client. The deep link tests share a fixture that switches the feature on and
 * syncs user 7, whose file cache then holds the received link and the seen mark. A link is taken
 * in first, by SetupKochavaCallback or as a deferred delivery, and a popup-closing notification
 * then gives it the chance to show. The remaining tests build clients of their own, because what
 * they check depends on how the client is set up.
 */
#include "framework/settings/FileCache.h"
#include "framework/settings/GameSettings.h"
#include "framework/ui/widgets/Popup.h"
#include "game/app/GameOptions.h"
#include "game/app/accounts/NameMask.h"
#include "game/app/globals/LikeusPopupVariant.h"
#include "game/app/storage/SyncedSettings.h"
#include "game/boot/DeeplinkManager.h"
#include "game/tutorial/TutorialManager.h"
#include "platform/app/ApplicationInfo.h"
#include "platform/app/ZRNotificationCenter.h"
#include "platform/device/ExternalServices.h"
#include "support/Records.h"
#include "support/TestClient.h"

#include <gtest/gtest.h>

namespace veldrane {
namespace {

struct DeeplinkFixture {
    TestClient client{{.game = true}};

    DeeplinkFixture() {
        setFeature("DeepLinkFeature");
        // Syncing user 7 decides which cache the link and the mark go to, namely "User7", where
        // the tests read them back.
        syncRecord("empire", "7", {{"user_id", 7}});
    }
    // Posts the closing notification directly, so no popup has to be open beforehand. The name
    // passed along is not the one of the deep link's popup.
    void closeSomePopup() { ZRNotificationCenter::GetInstance().post(Popup::kClosingNotification, "ok_popup.rml"); }
    bool seen() { return FileCache::Get("User7", "HasSeenDeeplink")["seen"_k].truthy(); }
};

TEST(DeeplinkManager, AGiftCardLinkShowsItsPopupOncePerPlayer) {
    DeeplinkFixture f;
    platform::ApplicationInfo::GetInstance().directDeeplinkUrl = "veldrane://giftcard/brand_25_payout/extra";
    EXPECT_TRUE(DeeplinkManager::SetupKochavaCallback());
    EXPECT_EQ(FileCache::Get("User7", "HasReceivedDeeplink")["deeplink"_k],
              "veldrane://giftcard/brand_25_payout/extra");

    f.closeSomePopup();
    EXPECT_TRUE(f.seen());
    EXPECT_TRUE(Popup::GetPopup("v_amazon_welcome_popup.rml"));

    // A later start finds the stored link and the mark, and shows nothing, whatever the platform says now.
    f.client.restart();
    // The feature and the user are set up again after the restart, while the link and the mark
    // have to come back from the file cache.
    setFeature("DeepLinkFeature");
    syncRecord("empire", "7", {{"user_id", 7}});
    // This link differs from the first so that the last expectation can tell a kept link from a
    // replaced one.
    platform::ApplicationInfo::GetInstance().directDeeplinkUrl = "veldrane://giftcard/other_5_x";
    EXPECT_TRUE(DeeplinkManager::SetupKochavaCallback());
    EXPECT_FALSE(DeeplinkManager::CheckShowOnStart());
    EXPECT_EQ(FileCache::Get("User7", "HasReceivedDeeplink")["deeplink"_k],
              "veldrane://giftcard/brand_25_payout/extra");
}

TEST(DeeplinkManager, ARefusedPopupIsNotMarkedAsSeen) {
    DeeplinkFixture f;
    platform::ApplicationInfo::GetInstance().directDeeplinkUrl = "veldrane://giftcard/brand_25_payout";
    DeeplinkManager::SetupKochavaCallback();
    // Popups are disabled only after the link was taken in, so the unset mark below also shows
    // that setup alone does not count as showing. Once popups are allowed again, the next closing
    // notification retries the same stored link.
    Popup::SetAllPopupsDisabled(true);
    f.closeSomePopup();
    EXPECT_FALSE(f.seen());
    Popup::SetAllPopupsDisabled(false);
    f.closeSomePopup();
    EXPECT_TRUE(f.seen());
}

TEST(DeeplinkManager, DeferredAndMalformedLinks) {
    DeeplinkFixture f;
    // No link has been set on the platform here, so setup reports false and there is nothing to
    // show.
    EXPECT_FALSE(DeeplinkManager::SetupKochavaCallback());
    EXPECT_FALSE(DeeplinkManager::CheckShowOnStart());

    // A link of another kind is kept, but shows nothing and is not marked.
    platform::Attribution::GetInstance().deliverDeferredDeeplink("veldrane://raffle/ticket");
    f.client.frame();
    EXPECT_TRUE(DeeplinkManager::CheckShowOnStart());
    f.closeSomePopup();
    EXPECT_FALSE(f.seen());

    // Flushing user 7's cache keeps the raffle link stored above from standing in for the
    // malformed one.
    FileCache::Flush("User7");
    // The slashes after the scheme are absent. Setup still answers true, and it is
    // CheckShowOnStart that turns the link down.
    platform::ApplicationInfo::GetInstance().directDeeplinkUrl = "veldrane:giftcard";
    EXPECT_TRUE(DeeplinkManager::SetupKochavaCallback());
    EXPECT_FALSE(DeeplinkManager::CheckShowOnStart());
    EXPECT_TRUE(f.client.logged("Ignoring the deep link"));
}

TEST(NameMask, DefaultNamesBecomePoolNames) {
    {
        // The instance is fetched before the feature is switched on, and names then stay as they
        // are. The second client below switches the feature on first. The block ends this client
        // before that one starts.
        TestClient client({.game = true});
        const NameMask& names = NameMask::GetInstance();
        setFeature("NameMaskFeature");
        EXPECT_EQ(names.mask("Base.42"), "Base.42");
    }
    TestClient client({.game = true});
    setFeature("NameMaskFeature");
    const NameMask& names = NameMask::GetInstance();
    // Asserted first because the collision checked below needs exactly 100 names: 457 + 4 is 461,
    // which leaves 61 after division by 100.
    ASSERT_EQ(names.poolSize(), 100u);
    // A default name without any number is masked as well.
    const std::string first = names.mask("Base.");
    EXPECT_NE(first, "Base.");
    EXPECT_EQ(names.mask("base.42"), names.mask("BASE.42"));
    EXPECT_NE(names.mask("Base.42"), names.mask("Base.44"));
    // 457 + 4 lands where 61 does, since 61 + 0 is 61.
    EXPECT_EQ(names.mask("Base.457"), names.mask("Base.61"));
    // Text in front of the default part is kept, and just the rest is replaced.
    EXPECT_EQ(names.mask("XBase.7"), "X" + names.mask("Base.7"));
    // Each of these misses the pattern in one way: a letter after the digits, a minus sign, no
    // dot, or no default part at all.
    for (const char* kept : {"Base.12a", "Base.-5", "Database7", "Tamsin"})
        EXPECT_EQ(names.mask(kept), kept);
}

TEST(SyncedSettings, ServerValuesAndDefaults) {
    TestClient client({.game = true, .entry = &GameOptions::Declare});
    // No record has been synced yet, so LOOTING answers with its defaults, while a type without a
    // default is absent.
    EXPECT_EQ(SyncedSettings::GetByType(SyncedSettings::LOOTING)["cur_food"_k], true);
    EXPECT_TRUE(SyncedSettings::GetByType(SyncedSettings::HIDE_CAPTURED_HERO_ICON).isAbsent());
    EXPECT_FALSE(GameSettings::IsBinaryOptionOn("block_alliance_invite_noti"));
    // An absent server value counts as equal to an option that is off. After type 7 is synced as
    // true further down, the same call reports a mismatch.
    EXPECT_TRUE(SyncedSettings::MatchesGameSetting(7, "block_alliance_invite_noti"));
    EXPECT_FALSE(SyncedSettings::MatchesGameSetting(SyncedSettings::LOOTING, "block_alliance_invite_noti"));

    // Setting a value only sends it to the server. The local value stays absent until a record for
    // that type arrives.
    SyncedSettings::SetByType(SyncedSettings::BLOCK_CITY_BATTLE_REPORTS, true);
    const ScriptedRequest& request = client.server().next("settings/set");
    EXPECT_EQ(request.params["type_id"], "9");
    EXPECT_EQ(request.params["settings"], "true");
    EXPECT_TRUE(SyncedSettings::GetByType(9).isAbsent());

    // A synced record takes the place of the defaults as a whole: cur_wood, which it does not
    // name, is then absent.
    syncRecord("SyncedSettings", "1", {{"settings", {{"cur_food", false}}}});
    syncRecord("SyncedSettings", "7", {{"settings", true}});
    EXPECT_EQ(SyncedSettings::GetByType(1)["cur_food"_k], false);
    EXPECT_TRUE(SyncedSettings::GetByType(1)["cur_wood"_k].isAbsent());
    EXPECT_FALSE(SyncedSettings::MatchesGameSetting(7, "block_alliance_invite_noti"));
}

TEST(LikeusPopupVariant, PicksTheButtonByLanguage) {
    // A region falls back to its language's image, as es-MX does to the Spanish one; a language
    // without an image, or an empty one, gets the English image.
    const std::pair<const char*, const char*> cases[] = {
        {"ja", "btn_fb_like_jp.png"},    {"zh-Hant", "btn_fb_like_zh_tw.png"}, {"es-MX", "btn_fb_like_es_es.png"},
        {"fr-CA", "btn_fb_like_en.png"}, {"EN", "btn_fb_like_en.png"},         {"", "btn_fb_like_en.png"}};
    for (const auto& [language, image] : cases) {
        auto device = platform::DeviceDescription::Sample(platform::DeviceFamily::Linux);
        device.language = language;
        TestClient client({.device = device});
        EXPECT_EQ(LikeusPopupVariant::GetFbLikeIconByLang(), image) << language;
    }
}

} // namespace
} // namespace veldrane
