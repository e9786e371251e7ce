#pragma once

#include "base/Log.h"
#include "framework/net/PromiseController.h"
#include "framework/ui/views/ViewModel.h"
#include "game/alliance/groups/GroupFramework.h"

#include <cstdint>
#include <functional>
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace veldrane {

class SyncedClass;
class StaticClass;

/// The requests about groups that have an identity of their own (name, tag, emblem, language, description, open
/// recruitment), one for each action of the server's group controller. It is never made: a concrete controller
/// derives from it, names its server controller in `CONTROLLER`, its group type in `MODEL`, and answers the hooks,
/// which the operations here call on the concrete class. A hook left unanswered logs that it must be.
template <class Concrete> class NamedGroupController : public PromiseController<Concrete> {
public:
    using Owner = RequestOwner;
    using Base = PromiseController<Concrete>;
    using CandidateFactory = std::function<Ref<GroupCandidate>(const Value& entry)>;
    using TextMap = std::map<std::string, std::string, std::less<>>;
    struct PermissionName {
        std::string_view name;
        std::string_view uid;
    };

    // Hooks

    static SyncedClass* GetGroupClass() { return unanswered<SyncedClass*>("GetGroupClass"); }
    static Promise<> GetJoinList(int /*page*/, Owner /*owner*/ = {}) { return unanswered<Promise<>>("GetJoinList"); }
    static SyncedClass* GetMemberClass() { return unanswered<SyncedClass*>("GetMemberClass"); }
    static StaticClass* GetStaticEmblemClass() { return unanswered<StaticClass*>("GetStaticEmblemClass"); }
    static std::span<const PermissionName> GetPermissionClass() {
        return unanswered<std::span<const PermissionName>>("GetPermissionClass");
    }
    static bool IsCurrentOwner() { return unanswered<bool>("IsCurrentOwner"); }
    static std::int64_t GetSelfCandidateId() { return unanswered<std::int64_t>("GetSelfCandidateId"); }
    static void ShowIndividualProfile(std::int64_t /*memberId*/) { unanswered<int>("ShowIndividualProfile"); }
    static Promise<> GetIndividuals(const std::vector<std::int64_t>& /*ids*/, Owner /*owner*/ = {}) {
        return unanswered<Promise<>>("GetIndividuals");
    }
    static SyncedClass* GetInviteClass() { return unanswered<SyncedClass*>("GetInviteClass"); }
    static SyncedClass* GetRequestClass() { return unanswered<SyncedClass*>("GetRequestClass"); }
    static StaticClass* GetMemberRankClass() { return unanswered<StaticClass*>("GetMemberRankClass"); }
    static CandidateFactory GetCandidateClass() { return unanswered<CandidateFactory>("GetCandidateClass"); }
    static bool HasWars() { return false; }
    static TextMap GetTextMap() { return {}; }

    // Texts

    /// The text key that this kind of group shows in a shared text slot; the slot's name where it has none.
    static std::string GetTextKey(std::string_view slot) {
        const TextMap map = Concrete::GetTextMap();
        const auto found = map.find(slot);
        return found == map.end() ? std::string(slot) : found->second;
    }
    /// Sets the text of each slot that the view model has to this kind's key.
    static void LocalizeAll(ViewModel& model) {
        for (const auto& [slot, key] : Concrete::GetTextMap())
            if (const Ref<ViewModel> component = model.findChild(slot))
                component->setText(key);
    }

    // Requests

    /// `emblemId` is a built-in emblem's.
    static Promise<> Create(const std::string& name, const std::string& tag, int emblemId, const std::string& lang,
                            Owner owner = {}) {
        return Base::WaitRequest(
            "create",
            {{"name", name}, {"tag", tag}, {"emblem", {{"type", "static"}, {"id", emblemId}}}, {"lang", lang}},
            std::move(owner));
    }
    static Promise<> CheckNameAvailability(const std::string& currentName, const std::string& newName,
                                           Owner owner = {}) {
        return Base::WaitRequest("check_name_availability", {{"current_name", currentName}, {"new_name", newName}},
                                 std::move(owner));
    }
    static Promise<> CheckTagAvailability(const std::string& currentTag, const std::string& newTag, Owner owner = {}) {
        return Base::WaitRequest("check_tag_availability", {{"current_tag", currentTag}, {"new_tag", newTag}},
                                 std::move(owner));
    }
    static Promise<> Lookup(std::int64_t groupId, Owner owner = {}) {
        return Base::WaitRequest("lookup", {{"group_id", groupId}}, std::move(owner));
    }
    /// Fulfilled with a list of groups, none of them the player's.
    static Promise<> Search(const std::string& searchTerm, Owner owner = {}) {
        return Base::WaitRequest("search", {{"search_term", searchTerm}}, std::move(owner))
            .next([](const Value& response) {
                Value groups = Value::list();
                for (const Value& entry : response.items())
                    groups.push(Concrete::WrapData(entry));
                return groups;
            });
    }
    static Promise<> SetIdentity(std::int64_t groupId, const std::string& name, const std::string& tag,
                                 const Value& buy, Owner owner = {}) {
        return Base::WaitRequest("set_identity", {{"group_id", groupId}, {"name", name}, {"tag", tag}, {"buy", buy}},
                                 std::move(owner));
    }
    static Promise<> SetPrimaryLanguage(std::int64_t groupId, const std::string& langCode, Owner owner = {}) {
        return Base::WaitRequest("set_primary_language", {{"group_id", groupId}, {"lang_code", langCode}},
                                 std::move(owner));
    }
    static Promise<> SetGroupEmblemId(std::int64_t groupId, int emblemId, Owner owner = {}) {
        return Base::WaitRequest("set_group_emblem_id", {{"group_id", groupId}, {"emblem_id", emblemId}},
                                 std::move(owner));
    }
    static Promise<> SetDescription(std::int64_t groupId, const std::string& description, Owner owner = {}) {
        return Base::WaitRequest("set_description", {{"group_id", groupId}, {"description", description}},
                                 std::move(owner));
    }
    static Promise<> SetGroupEmblem(std::int64_t groupId, const Value& emblem, Owner owner = {}) {
        return Base::WaitRequest("set_group_emblem", {{"group_id", groupId}, {"emblem", emblem}}, std::move(owner));
    }
    static Promise<> SetOpenRecruitment(std::int64_t groupId, const Value& enabled, Owner owner = {}) {
        return Base::WaitRequest("set_open_recruitment", {{"group_id", groupId}, {"enabled", enabled}},
                                 std::move(owner));
    }
    static Promise<> GetMemberProfiles(std::int64_t groupId, Owner owner = {}) {
        return Base::WaitRequest("get_member_profiles", {{"group_id", groupId}}, std::move(owner));
    }
    static Promise<> GetMemberProfile(std::int64_t groupId, std::int64_t memberId, Owner owner = {}) {
        return Base::WaitRequest("get_member_profile", {{"group_id", groupId}, {"member_id", memberId}},
                                 std::move(owner));
    }
    /// The answer with each of its `candidates` made a candidate object, in the server's order.
    static Promise<> SearchForCandidates(const std::string& searchTerm, Owner owner = {}) {
        return Base::WaitRequest("search_for_candidates", {{"search_term", searchTerm}}, std::move(owner))
            .next([](const Value& response) {
                Value answer = response.isTable() ? deepCopy(response) : Value::map();
                Value candidates = Value::list();
                for (const Value& entry : response["candidates"_k].items())
                    if (const CandidateFactory make = Concrete::GetCandidateClass())
                        candidates.push(make(entry));
                answer.set("candidates", candidates);
                return answer;
            });
    }

    /// Someone else's group, made from one entry of an answer.
    static Value WrapData(const Value& data) { return Concrete::MODEL::Wrap(data, false); }

private:
    template <class Result> static Result unanswered(std::string_view hook) {
        log::error("%s is a hook that must be overridden", hook);
        return Result{};
    }
};

} // namespace veldrane
