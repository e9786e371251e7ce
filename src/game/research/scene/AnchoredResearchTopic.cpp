/*
 * Fills the label of one research node from its view model. The steps of formatTemplate() write to
 * the same elements, so their order matters: the research step puts frame, image and corner icon
 * into their plain state, and the awareness step may then replace frame and icon. Reward and
 * progress switch their own marks, and the base class formats last. Elements that a template lacks
 * are skipped.
 */
#include "game/research/scene/AnchoredResearchTopic.h"

#include "framework/data/SheetConstants.h"
#include "framework/engine/Localizator.h"
#include "game/alliance/AllianceResearch.h"
#include "game/items/icons/ItemDenom.h"
#include "game/research/Research.h"
#include "game/research/page/ResearchPageViewModel.h"

namespace veldrane {

namespace {

void hideIn(rml::Element& root, std::string_view id, bool hidden) {
    if (const Ref<rml::Element> element = root.GetElementById(id))
        element->SetClass("hide", hidden);
}

void setClass(rml::Element& root, std::string_view id, std::string_view name, bool on) {
    if (const Ref<rml::Element> element = root.GetElementById(id))
        element->SetClass(name, on);
}

void setSource(rml::Element& root, std::string_view id, std::string_view source) {
    if (const Ref<rml::Element> element = root.GetElementById(id))
        element->SetAttribute("src", source);
}

/// Absent for a constant that the sheets lack or write as "nil".
std::optional<std::string> iconConstant(std::string_view key) {
    std::optional<std::string> value = SheetConstants::Get("ICONS", Key(key));
    if (!value || *value == "nil")
        return std::nullopt;
    return value;
}

// Marks the element and everything below it, since the attribute is set on each element
// separately.
void passClicksThrough(rml::Element& element) {
    element.SetAttribute("passthrough-clicks", "true");
    for (std::size_t index = 0; index < element.GetNumChildren(); ++index) {
        if (const Ref<rml::Element> child = element.GetChild(index))
            passClicksThrough(*child);
    }
}

} // namespace

void AnchoredResearchTopic::formatTemplate(rml::Element& elem) {
    // A view model of another kind leaves the label untouched, base formatting included.
    const Ref<ResearchViewModel> research = view_model.as<ResearchViewModel>();
    if (!research)
        return;
    formatResearch(elem, *research);
    formatAwareness(elem, *research);
    formatReward(elem, *research);
    formatProgress(elem, *research);
    AnchoredNodeTopic::formatTemplate(elem);
}

void AnchoredResearchTopic::formatResearch(rml::Element& elem, const ResearchViewModel& model) {
    hideIn(elem, "research_topic_image", false);
    hideIn(elem, "research_topic_frame", false);
    if (const Ref<rml::Element> title = elem.GetElementById("research_topic_title"))
        title->SetInnerText(model.research ? model.research->localizedName() : std::string());
    // Shown first, so that the variant called next has the last word on it.
    hideIn(elem, "progress", false);
    ResearchPageVariant::UpdateResearchProgress(elem, model.level.value_or(0), model.max.value_or(0));

    const bool locked = model.research_state == NodeState::DISABLED;
    const bool mastered = model.research_state == NodeState::MAX;
    setClass(elem, "research_topic", "node_mastered", mastered);
    setClass(elem, "research_topic", "node_locked", locked);
    // The lock state goes into the generated markup, so the image is built again at each format
    // instead of just switching a class.
    if (const Ref<rml::Element> image = elem.GetElementById("research_topic_image"); image && model.research)
        image->SetInnerRML(
            ItemDenom::GenerateResearchImageRML(model.research->values(), model.research->getImage(), locked));
    setSource(elem, "research_topic_frame", mastered ? "frame_max.png" : "frame.png");
    // The awareness icon may have taken the lock mark's place at an earlier format.
    if (const Ref<rml::Element> block = elem.GetElementById("block_icon")) {
        block->SetAttribute("src", kLockMark);
        block->SetClassNames(kLockMarkClass);
        // Has to follow SetClassNames(), which replaces the whole class list and "hide" with it.
        block->SetClass("hide", !locked);
    }
    // Without an alliance record the mark is hidden. For other research the element stays as it
    // is.
    if (model.research && model.research->isAllianceScope()) {
        const Ref<AllianceResearch> record = AllianceResearch::GetForAlliance(model.research->id());
        hideIn(elem, "important_icon", !(record && record->marked_important()));
    }
    // Comes after the image markup is set, so that the elements created by it are marked too.
    passClicksThrough(elem);
}

void AnchoredResearchTopic::formatAwareness(rml::Element& elem, const ResearchViewModel& model) {
    // Leaves the plain look from formatResearch() for locked and maxed nodes and for those without
    // awareness.
    if (model.research_state != NodeState::ENABLED || !model.awareness_state ||
        *model.awareness_state == ResearchViewModel::AwarenessState::DISABLED)
        return;
    const bool warn = *model.awareness_state == ResearchViewModel::AwarenessState::WARN;
    const std::optional<std::string> frame =
        iconConstant(warn ? "RESEARCH_AWARENESS_WARN_FRAME" : "RESEARCH_AWARENESS_READY_FRAME");
    const std::optional<std::string> icon = iconConstant(warn ? "RESEARCH_AWARENESS_WARN" : "RESEARCH_AWARENESS_READY");
    // The two constants are independent: a missing frame falls back to the plain one, while a
    // missing icon leaves the hidden lock mark in place.
    setSource(elem, "research_topic_frame", frame.value_or("frame.png"));
    if (const Ref<rml::Element> block = elem.GetElementById("block_icon"); block && icon) {
        block->SetAttribute("src", *icon);
        // Replacing the class list also removes the "hide" that formatResearch() set for an open
        // node, which is what makes the icon appear.
        block->SetClassNames("frame_icon_top_left");
    }
}

void AnchoredResearchTopic::formatReward(rml::Element& elem, const ResearchViewModel& model) {
    hideIn(elem, "gift_reward", model.reward_state == ResearchViewModel::RewardState::DISABLED);
}

void AnchoredResearchTopic::formatProgress(rml::Element& elem, const ResearchViewModel& model) {
    // Written in both cases, so a node that no longer runs loses the mark at its next format.
    setClass(elem, "research_topic", "node_actived",
             model.progress_state == ResearchViewModel::ProgressState::IN_PROGRESS);
}

// At 3 of 10 the level shows plainly, at 10 of 10 it gets "mastered", and at 0 the line is empty
// and hidden. formatResearch() passes 0 for an unset maximum, and then every shown level counts as
// mastered.
void ResearchPageVariant::UpdateResearchProgress(rml::Element& elem, int level, int max) {
    if (const Ref<rml::Element> ratio = elem.GetElementById("point_ratio")) {
        ratio->SetInnerText(level == 0 ? std::string() : localize("researchtree_level", {{"level", level}}));
        ratio->SetClass("mastered", level >= max);
        // Its badge shows only with a level in it.
        ratio->SetClass("hide", level == 0);
    }
    hideIn(elem, "progress", true);
}

} // namespace veldrane
