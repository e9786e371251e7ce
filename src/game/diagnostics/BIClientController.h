/*
 * Gives screens static methods for reporting player actions, together with the numeric codes that
 * those reports carry. A screen normally calls SetReferrer when it opens the way to a store or
 * sale, and a later report without a referrer of its own picks that value up. SendGameEvent and
 * SendSaleEvent are thin fronts for SendEvent, while the click and popup methods each have a
 * server action of their own.
 */
#pragma once

#include "base/Value.h"

#include <string>
#include <vector>

namespace veldrane {

/// What an event may carry beside its type.
struct BIEventDetails {
    /// A table, which is changed in place.
    Value extras;
    /// By default the last one that was set.
    std::optional<int> referrer;
    /// Sent only if it is a table.
    Value customData;
};

/// Reports what the player does, for business intelligence. The numbers are those of the server's table.
class BIClientController {
public:
    // The values go over the wire, so a new entry belongs at the end of its block: one inserted in
    // the middle would renumber those after it. The blocks start at 100, 200 and 301.
    enum EventType : int {
        kTypeOpenGoldStoreGoldButton = 100,
        kTypeOpenGoldStoreSaleIcon,
        kTypeOpenGoldStoreLoadingPopup,

        kTypeIAPTransactionPurchasing = 200,
        kTypeIAPTransactionCancelled,
        kTypeIAPTransactionFailed,
        kTypeIAPTransactionRestored,
        kTypeIAPTransactionUnknown,
        kTypeIAPTransactionUncaptured,
        kTypeIAPTransactionGooglePlayUnknown,
        kTypeIAPGooglePlayOnConsume,
        kTypeIAPTransactionLog,
        kTypeIAPGooglePlayConsumeCorrupted,
        kTypeIAPGooglePlayConsumeNotOwned,
        kTypeIAPGooglePlayTransactionLog,
        kTypeIAPGooglePlayPurchaseReceived,

        // Counting starts at 301 here, not 300, so kTypePopupSaleFullyLoaded is 302 and the last
        // entry of the block is 314.
        kTypeNewUserSaleShown = 301,
        kTypePopupSaleFullyLoaded,
        kTypeThinBannerFullScreenSaleShown,
        kTypeDuplicateImpressionEvent,
        kTypeContextualSale,
        kTypeGlobalGiftSale,
        kTypeSpenderChestSale,
        kTypeGoldStoreDetailShown,
        kTypeGoldStoreShown,
        kRatePopupShown,
        kTypeFullScreenSaleChanged,
        kTypeCustomerSupportSale,
        kTypeCustomSaleShown,
        kTypeGoldStoreEmptyContextualSearch,
    };

    /// Which screen led to the store or to a sale.
    enum Referrer : int {
        // Numbered from 0 without gaps, which makes kReferrerSaleIcon 3 and
        // kReferrerEmbeddedUpgradeGeneral 21. Reordering would change what is reported.
        kReferrerNone,
        kReferrerGoldStore,
        kReferrerGoldStoreSearch,
        kReferrerSaleIcon,
        kReferrerNotEnoughItem,
        kReferrerNotEnoughFavor,
        kReferrerItemStore,
        kReferrerBuildDetailTableView,
        kReferrerRequirements,
        kReferrerPageSecondBuild,
        kReferrerPageSecondResearch,
        kReferrerPageHeroEquipment,
        kReferrerPageTreasuryUnlock,
        kReferrerPageTreasuryUpgrade,
        kReferrerTreasureGetGold,
        kReferrerPageAttackLimit,
        kReferrerPrizeCave,
        kReferrerExplorerDungeonPotion,
        kReferrerTutorialAction,
        kReferrerEmbeddedBeastDenSkill,
        kReferrerEmbeddedFeatureOracleTemple,
        // The fallback of GetReferrerEmbeddedUpgradeBI for a uid that has no referrer of its own.
        kReferrerEmbeddedUpgradeGeneral,
    };

    enum AlliancePopup : int { kAlliancePopupChat = 1 };
    // Runs from 1 to 5, so 0 stands for no action in this list.
    enum AllianceAction : int {
        kAllianceActionJoin = 1,
        kAllianceActionApply,
        kAllianceActionInvite,
        kAllianceActionJoinError,
        kAllianceActionInviteError,
    };

    // Stays in force until the next call; sending a report does not clear it.
    static void SetReferrer(std::optional<int> referrer = {});
    // None only while nothing has been set; after a reset it is kReferrerNone.
    static std::optional<int> GetLastReferrer();
    static int GetReferrerEmbeddedUpgradeBI(std::string_view uid);

    static void SendEvent(int type, const Value& saleId = {}, const Value& format = {},
                          const BIEventDetails& details = {});
    // Sends 0 as sale id and format, unlike SendEvent's own defaults, which are empty values.
    static void SendGameEvent(int type, const BIEventDetails& details = {}) { SendEvent(type, 0, 0, details); }
    static void SendSaleEvent(int type, const Value& saleId, const Value& format, const BIEventDetails& details = {}) {
        SendEvent(type, saleId, format, details);
    }
    /// Without a referrer, the last one that was set is sent.
    static void SendClickSaleItemDetails(const Value& saleId, std::string_view itemUid, std::string_view parentUid,
                                         const Value& type, std::optional<int> referrer);
    static void SendClickCityTimerBarEvent(std::string_view clickedAction, const std::vector<std::string>& idleActions);
    static void SendClickQuestBarEvent(const Value& questId);
    // The defaults are sent as they stand: a popup without an alliance reports 0 for its id, size
    // and rank.
    static void SendAlliancePopupEvent(AlliancePopup popup, AllianceAction action, const Value& cause = "",
                                       std::int64_t allianceId = 0, int allianceSize = 0, int allianceRank = 0);
    static void SendDownloadPopupEvent(const Value& action);
};

} // namespace veldrane
