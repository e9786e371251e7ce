#pragma once

#include "framework/data/SyncedData.h"

#include <cstdint>
#include <functional>
#include <map>
#include <string>

namespace veldrane {

/// A target that a member of an alliance pinned on an enemy city for the whole alliance to see. Its key is the
/// alliance's id and the target's user, empire and city ids; a mark counts only until its `expiry_time`.
class AllianceBattleMark final : public SyncedRecord<AllianceBattleMark> {
public:
    static constexpr int CommentSize = 17;
    /// The most marks one member may hold, whatever the bonuses; the server holds to the same.
    static constexpr int USER_HARD_CAP = 15;

    using Marks = std::map<std::string, Ref<AllianceBattleMark>, std::less<>>;
    using Callback = std::function<void(const Value& response)>;

    /// The user id of the player, whose own marks the screens may change.
    static std::int64_t OwnUserId();
    /// The player's alliance's mark on that city, or empty; also empty without an alliance.
    static Ref<AllianceBattleMark> GetByTargetCity(std::int64_t userId, int empireId, int cityId);
    /// The unexpired marks of the player's alliance that the player placed, by key.
    static Marks GetMyTargetCities();
    /// The unexpired marks of the player's alliance, by key.
    static Marks GetAllianceTargetCities();
    static int GetMyTargetLimit();
    static int GetAllianceTargetLimit();
    /// How many more the player may place now; 0 or below once a limit is reached.
    static int GetAvailableMarkCount();
    /// The unexpired marks placed since the alliance's marks were last looked at.
    static int GetNewMarkCount();
    static int GetMyNewMarkCount();

    static void ToastOnRefresh(const std::string& empireName);
    static void ToastOnRemove(const std::string& empireName);
    /// Asks the player; the callback runs once the player confirms.
    static void ConfirmRemoving(std::function<void()> callback);
    /// The details of another empire; the callback gets nothing when the server knows none.
    static void GetEmpireInfo(std::int64_t userId, int empireId, std::function<void(const Value& info)> callback);
    /// Fetches what is known of every mark, writes it onto those the client holds, then calls back once.
    static void GetInfoOfAll(std::function<void()> callback);

    std::int64_t alliance_id() const { return keyInteger64(0); }
    std::int64_t user_id() const { return keyInteger64(1); }
    int empire_id() const { return keyInteger(2); }
    int city_id() const { return keyInteger(3); }
    double expiry_time() const { return number("expiry_time"_k); }
    std::int64_t owner_user_id() const { return integer64("owner_user_id"_k); }
    double placed_time() const { return number("placed_time"_k); }
    std::string comment() const { return text("comment"_k); }
    std::string teleported() const { return text("teleported"_k); }
    std::string hero_status() const { return text("hero_status"_k); }
    std::string has_truce() const { return text("has_truce"_k); }
    std::optional<std::string> range() const { return optionalText("range"_k); }
    std::optional<std::string> truce_duration() const { return optionalText("truce_duration"_k); }
    int province() const { return integer("province"_k); }
    bool isUnexpired() const;

    void refresh(Callback callback);
    /// Asks the player first.
    void remove(Callback callback);
    /// Sends nothing when the comment is the one the mark has.
    void changeComment(const std::string& comment, std::function<void()> onError = {});
    void getInfo();

protected:
    bool _update(const Delta& what) override;

private:
    /// The target's ids as every request names them.
    Value targetParams() const;
};

} // namespace veldrane
