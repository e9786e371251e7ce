#include "game/quests/screens/QuestScreens.h"
#include "base/Sort.h"
#include "framework/core/format/NumberFormatter.h"
#include "framework/engine/Localizator.h"
#include "framework/net/NetController.h"
#include "framework/scene/navigation/DocumentStack.h"
#include "framework/ui/documents/Documents.h"
#include "framework/ui/documents/scripts/InlineHandlers.h"
#include "framework/ui/views/MVC.h"
#include "framework/ui/views/MVCView.h"
#include "framework/ui/views/View.h"
#include "framework/ui/views/ViewModel.h"
#include "framework/ui/widgets/Toasts.h"
#include "framework/ui/widgets/effects/AnimationUtils.h"
#include "game/app/Globals.h"
#include "game/app/QuestLimits.h"
#include "game/city/empire/SyncedUserVip.h"
#include "game/cityscene/CameraUtils.h"
#include "game/diagnostics/BIClientController.h"
#include "game/events/quests/EventQuestManager.h"
#include "game/quests/QuestQueue.h"
#include "game/quests/UlvQuestController.h"
#include "game/quests/gifts/ReferCommons.h"
#include "game/quests/model/EmpireQuest.h"
#include "game/quests/model/Quest.h"
#include "game/quests/model/QuestHooks.h"
#include "game/quests/model/TimedQuestRecords.h"
#include "game/quests/screens/DailyQuestVariant.h"
#include "platform/app/ServerTime.h"

#include <algorithm>

namespace veldrane::QuestScreens {
namespace {

constexpr std::string_view kStoryPage = "empire_quest.rml";
constexpr std::string_view kTimedPage = "daily_quest.rml";
/// The bottom bar's tab that the quest pages belong to, however they were reached.
constexpr std::string_view kQuestsTab = "QUESTS";

/// For a pack with its reward amounts: a timed quest's, or a story quest's packed by the controller.
Markup rewardSummary(const PackedQuest& quest) {
    Markup summary;
    for (const QuestRewardRow& row : UlvQuestController::GetInstance().getRewardsForQuest(quest)) {
        summary += markup("<span class='reward'><img src='{}'/>{}</span>", row.image,
                          NumberFormatter::abbreviateNum(row.amount));
    }
    return summary;
}

/// What a story quest pays, as its row and the bar's claim tell it.
Markup storyRewards(int questId) {
    const Quest* definition = Quest::Get(questId);
    return definition ? rewardSummary(UlvQuestController::PackQuest(*definition)) : Markup();
}

/// Once the kingdom has taken a claim, a toast tells what it paid, as the quest's row wrote it, with the claim's sound
/// as an event quest's claim has them, and not while a tutorial leads.
NetCallback toastPaid(Markup rewards) {
    return [rewards = std::move(rewards)](const Value&) {
        if (!EventQuestManager::StartClaimFeedback())
            return;
        Toast toast{.unlocalized_title = "quest_reward_received", .title = localize("quest_reward_received")};
        if (!rewards.empty())
            toast.content = rewards;
        Toasts::pushToastWithOptions(std::move(toast));
    };
}

/// The bar above the city's buttons: the recommended story quest, which leads to its building.
class QuestBar final : public DocumentController {
    void onLoad() override {
        listenTo<EmpireQuest>(guard([this] { updateRecommendedQuest(); }));
        onClick("quest_bar", [this] { tapped(); });
        publish("updateFlicker", [this] { updateFlicker(); });
        publish("getClickedQuestUID", [] { return UlvQuestController::GetInstance().goneToQuest(); });
        publish("updateRecommendedQuest", [this] { updateRecommendedQuest(); });
        publish("resumeHighlight", [this](bool) { updateFlicker(); });
        publish("getQuestBarTriggerParam", [this] { return Value{{"questUID", _quest ? _quest->uid : ""}}; });
        publish("highlightOnBar", [this](std::string element, std::string handler) {
            flickerOnElement(Ref<rml::Document>(&document()), {.rml_id = element, .onclick_callback = handler});
        });
        publish("stopHighlightOnBar",
                [this](std::string element) { stopFlickerFromElement(Ref<rml::Document>(&document()), element); });
        publish("sendClickQuestBarData",
                [this] { BIClientController::SendClickQuestBarEvent(_quest ? Value(_quest->quest_id) : Value()); });
        publish("setQuestTo", [this](std::string uid) {
            _setQuest = uid;
            updateRecommendedQuest();
        });
        publish("clearSetQuest", [this] {
            _setQuest.clear();
            updateRecommendedQuest();
        });
        updateRecommendedQuest();
    }

    void updateRecommendedQuest() {
        const Quest* chosen = _setQuest.empty() ? nullptr : Quest::GetByUID(_setQuest);
        _quest = chosen ? std::optional(EmpireQuest::Pack(*chosen))
                        : EmpireQuest::GetRecommendedQuest(EmpireQuest::GetEmpireQuests());
        setVisible("quest_bar", _quest.has_value());
        if (!_quest)
            return;
        setText("quest_name", localize(_quest->name));
        setLocalizedText("quest_state", _quest->isCompleted() ? "quests_claim" : "quests_go");
        setClass("quest_bar", "done", _quest->isCompleted());
    }

    void updateFlicker() {
        if (_quest && !_quest->isCompleted() && QuestHooks::IsActionable(*_quest))
            setClass("quest_bar", "beckons", true);
    }

    void tapped() {
        if (!_quest)
            return;
        BIClientController::SendClickQuestBarEvent(_quest->quest_id);
        if (_quest->isCompleted()) {
            EmpireQuest::Claim(_quest->quest_id, toastPaid(storyRewards(_quest->quest_id)));
            return;
        }
        if (UlvQuestController::getClickStatusArgs(*_quest).status != CameraUtils::kNoCamera)
            UlvQuestController::gotoQuest(*_quest);
        else
            pushDocument(kStoryPage);
    }

    std::optional<PackedQuest> _quest;
    std::string _setQuest;
};

/// The tabs of the timed-quest page, one for each kind of timed quest.
struct KindTab {
    std::string_view id;
    std::string_view kind;
};
constexpr KindTab kKindTabs[] = {
    {"daily_tab", g_kDailyQuest}, {"alliance_tab", g_kAllianceQuest}, {"vip_tab", g_kVipQuest}};

/// A kind's tab shows while the player holds quests of it, which the server hands only to those who may do them: the
/// members of an alliance, the players whose VIP holds. The kind shown keeps its tab.
void showQuestKindTabs(const DocumentController& page, std::string_view shown) {
    page.setVisible("alliance_tab", !AllianceQuest::GetAll().empty() || shown == g_kAllianceQuest);
    page.setVisible("vip_tab", !VipQuest::GetAll().empty() || shown == g_kVipQuest);
}

/// The tabs that both quest pages share.
void tabs(DocumentController& page, std::string_view selected) {
    page.setClass("story_tab", "selected", selected == kStoryPage);
    page.setClass("daily_tab", "selected", selected == kTimedPage);
    page.onClick("story_tab", [selected] {
        if (selected != kStoryPage)
            pushDocument(kStoryPage);
    });
    page.onClick("daily_tab", [selected] {
        if (selected != kTimedPage)
            pushDocument(kTimedPage);
    });
}

/// The story quests: those to do, a category's worth each, and those done and waiting for their claim.
class EmpireQuestPage final : public DocumentController {
    void onLoad() override {
        publish("getTopTitle", [] { return "quests_title"; });
        publish("getTabName", [] { return kQuestsTab; });
        tabs(*this, kStoryPage);
        // The story page shows the same tabs as the timed quests' page, each kind's opening that page on it.
        for (const KindTab& tab : kKindTabs)
            if (tab.kind != g_kDailyQuest)
                onClick(tab.id, [kind = tab.kind] { pushDocument(kTimedPage, {{"doc_type", std::string(kind)}}); });
        listenTo<EmpireQuest>(guard([this] { show(); }));
        listenTo<AllianceQuest>(guard([this] { showQuestKindTabs(*this, {}); }));
        listenTo<VipQuest>(guard([this] { showQuestKindTabs(*this, {}); }));
        show();
    }

    void show() {
        showQuestKindTabs(*this, {});
        const EmpireQuestLists lists = EmpireQuest::GetEmpireQuests();
        removeChildren("completed_list");
        removeChildren("open_list");
        for (const PackedQuest& quest : lists.completed)
            row("completed_list", quest, "quests_claim",
                [id = quest.quest_id] { EmpireQuest::Claim(id, toastPaid(storyRewards(id))); });
        for (const PackedQuest& quest : lists.open) {
            if (QuestHooks::IsActionable(quest))
                row("open_list", quest, "quests_go", [quest] { QuestHooks::GoToQuest(quest); });
            else
                row("open_list", quest, "", {});
        }
        setVisible("completed_heading", !lists.completed.empty());
        setVisible("empty", lists.completed.empty() && lists.open.empty());
    }

    void row(std::string_view list, const PackedQuest& quest, std::string_view action, std::function<void()> onTap) {
        const Subtree row = append(list, markup("<div class='quest_row' id='quest_{}'><div class='grow'>"
                                                "<div id='name' class='bold'/><div id='rewards' class='small'/></div>"
                                                "<div id='action' class='button compact primary'/></div>",
                                                quest.quest_id));
        row.setText("name", localize(quest.name));
        row.setMarkup("rewards", storyRewards(quest.quest_id));
        row.setVisible("action", !action.empty());
        if (action.empty())
            return;
        row.setLocalizedText("action", action);
        row.onClick("action", [onTap = std::move(onTap)] { onTap(); });
    }
};

/// The timed quests of one kind: start one, watch it run, claim it; new ones at the period's end.
class DailyQuestPage final : public DocumentController {
    void onLoad() override {
        _kind = param("doc_type"_k).isText() ? param("doc_type"_k).text() : std::string(g_kDailyQuest);
        publish("getTopTitle", [] { return "quests_title"; });
        publish("getTabName", [] { return kQuestsTab; });
        publish("onToggleQuestDetail", [this](int id) { setClass("hide_" + std::to_string(id), "hide", false); });
        publish("onDirectClaim", [this](int id) { claim(id); });
        publish("onStart", [this](int id) { start(id); });
        publish("onWaiting", [](int) { Toasts::pushToastLocalize("quests_one_at_a_time"); });
        tabs(*this, kTimedPage);
        for (const KindTab& tab : kKindTabs) {
            onClick(tab.id, [this, &tab] {
                _kind = tab.kind;
                show();
            });
        }
        onClick("refresh", [this] {
            netWaitRequest(
                {.controller = "timed_quest", .action = "refresh_quests", .params = {{"quest_type", _kind}}});
        });
        listenTo<DailyQuest>(guard([this] { show(); }));
        listenTo<AllianceQuest>(guard([this] { show(); }));
        listenTo<VipQuest>(guard([this] { show(); }));
        listenTo<DailyQuestTime>(guard([this] { show(); }));
        listenTo<SyncedUserVip>(guard([this] { show(); }));
        every(1, [this] { tick(); });
        show();
    }

    void showKindTabs() const {
        showQuestKindTabs(*this, _kind);
        for (const KindTab& tab : kKindTabs)
            setClass(tab.id, "selected", tab.kind == _kind);
    }

    void show() {
        showKindTabs();
        // A VIP level may have the kind's quests done as soon as they start.
        setVisible("auto_note", UlvQuestController::CanAutoCompleteType(_kind));
        const TimedQuestList list = UlvQuestController::GetInstance().getTimedQuestsByType(_kind);
        removeChildren("quest_list");
        _running.clear();
        int index = 1;
        bool waiting = false;
        for (const PackedQuest& quest : inShowingOrder(list.quests)) {
            if (quest.claimed == g_kClaimed)
                continue;
            if (quest.isCompleted()) {
                const Subtree cell = append("quest_list", DailyQuestVariant::generateQuestCompletedRML(quest));
                cell.setMarkup("claim_btn_" + std::to_string(quest.id),
                               DailyQuestVariant::generateQuestClaimButtonRML(quest));
            } else if (quest.status == g_kStarted) {
                append("quest_list", DailyQuestVariant::generateStartedQuestRML(quest));
                _running.emplace_back(quest.id, quest.ends);
            } else if (list.info.on_quest) {
                waiting = true;
                // One quest of a kind runs at a time: the others wait for it, and their grey Start says so.
                append("quest_list",
                       DailyQuestVariant::generateGivenQuestRML(quest, "button compact quiet disabled",
                                                                markup("<h3>{}</h3>", localize("quests_start")),
                                                                scriptHandler("onWaiting", quest.id), index));
            } else {
                append("quest_list",
                       DailyQuestVariant::generateGivenQuestRML(quest, "button compact primary",
                                                                markup("<h3>{}</h3>", localize("quests_start")),
                                                                scriptHandler("onStart", quest.id), index));
            }
            fillDetail(quest, quest.isCompleted());
            ++index;
        }
        setVisible("empty", index == 1);
        setVisible("tap_hint", index > 1);
        setVisible("one_at_a_time", list.info.on_quest && waiting);
        // The footer holds only the refresh, and stands empty without it.
        setVisible("refresh_footer", list.info.refresh_items && list.info.refresh_items->count > 0);
        tick();
    }

    /// Quests ready to claim come first, then the one under way, then those waiting to start; within each, the
    /// finest quality first, and then by id, so that the rows keep their places between visits.
    static std::vector<PackedQuest> inShowingOrder(std::vector<PackedQuest> quests) {
        const auto stage = [](const PackedQuest& quest) {
            return quest.isCompleted() ? 0 : quest.status == g_kStarted ? 1 : 2;
        };
        stableSort(quests, [&](const PackedQuest& a, const PackedQuest& b) {
            if (stage(a) != stage(b))
                return stage(a) < stage(b);
            if (a.quality != b.quality)
                return a.quality > b.quality;
            return a.id < b.id;
        });
        return quests;
    }

    /// The task and its rewards under the row; a quest done shows them open, so that its Claim says what it pays.
    void fillDetail(const PackedQuest& quest, bool open) {
        const std::string id = "hide_" + std::to_string(quest.id);
        setMarkup(id,
                  markup("<p class='bold'>{}</p><p class='small'>{}</p>", localize(quest.name), rewardSummary(quest)));
        setClass(id, "hide", !open);
    }

    void tick() {
        const Ref<DailyQuestTime> period = DailyQuestTime::Get();
        const double next = (period ? period->start() : 0) + QuestLimits::GetInstance().g_kQuestTimeSpan - serverTime();
        setLocalizedText("period_time", "quests_next_period",
                         {{"time", NumberFormatter::formatTimer(std::max(0.0, next))}});
        // The streak that claims keep up runs out at the end of its window.
        const double streakLeft = UlvQuestController::GetInstance().remainingStreakTime();
        const bool streaking = QuestStreakTime::GetStartTime() > 0 && streakLeft > 0;
        setVisible("streak_time", streaking);
        if (streaking)
            setLocalizedText("streak_time", "quests_streak_ends", {{"time", NumberFormatter::formatTimer(streakLeft)}});
        for (const auto& [id, ends] : _running) {
            setLocalizedText(DailyQuestVariant::startedTimeId(id), "quests_in_progress",
                             {{"time", NumberFormatter::formatTimer(std::max(0.0, ends - serverTime()))}});
        }
    }

    void start(int id) {
        netWaitRequest(
            {.controller = "timed_quest", .action = "start_quest", .params = {{"id", id}, {"quest_type", _kind}}});
    }

    void claim(int id) {
        const TimedQuestList list = UlvQuestController::GetInstance().getTimedQuestsByType(_kind);
        const auto quest = std::ranges::find(list.quests, id, &PackedQuest::id);
        netWaitRequest({.controller = "timed_quest",
                        .action = "claim_quest",
                        .params = {{"id", id}, {"quest_type", _kind}},
                        .callback = toastPaid(quest != list.quests.end() ? rewardSummary(*quest) : Markup())});
    }

    std::string _kind;
    /// The started quests on the page, by id, with their end times.
    std::vector<std::pair<int, double>> _running;
};

/// Items that fly from where they were won to the player's bag, then the popup closes by itself.
class CollectAnimation final : public View {
public:
    static ViewDeclaration Elements() { return {{"loot", MVC::TEXT}}; }

private:
    static constexpr double kSeconds = 1.2;

    void onLoad(const Value& params) override {
        Markup loot;
        const auto add = [&loot](std::string_view uid, double amount) {
            const StaticData* item = StaticData::FetchByUID(uid);
            loot += markup("<div class='collect_item'><img src='{}'/><span>x{}</span></div>",
                           item ? item->getImage() : std::string(), NumberFormatter::abbreviateNum(amount));
        };
        // A map of uid to amount, or a sale's list of entries.
        const Value given = params["loot"_k];
        if (given.isList()) {
            for (const Value& entry : given.items())
                add(entry["uid"_k].view(), entry["amount"_k].number());
        } else {
            for (const auto& [uid, amount] : given.fields())
                add(uid, amount.number());
        }
        child("loot").setMarkup(loot);
        _timer = make<ZRTimer>(kSeconds, guard([this] { close(); }));
    }

    ScopedTimer _timer;
};

/// The rewards that a friend's referral code pays, as one card for joining and one for each stronghold level.
class ReferralCodePage final : public DocumentController {
    void onLoad() override {
        publish("getTopTitle", [] { return localize("referral_code_title"); });
        const std::vector<ReferralRewardCard> cards = ReferCommons::GenerateRewards();
        setVisible("empty_note", cards.empty());
        _rewards = make<ReferCommons>(ReferralCodeHomeVariant::rewardsRml(), find("rewards_list"));
        _rewards->appendRewards(cards);
    }

    Ref<ReferCommons> _rewards;
};

} // namespace

void Register() {
    Documents::Register<QuestBar>(kQuestBar);
    Documents::Register<EmpireQuestPage>(kStoryPage);
    Documents::Register<DailyQuestPage>(kTimedPage);
    Documents::RegisterStandIn("quests_root.rml", kStoryPage);
    Documents::Register<ReferralCodePage>("referral_code_home.rml");
    MVCView::Register<CollectAnimation>("collect_animation");
}

} // namespace veldrane::QuestScreens
