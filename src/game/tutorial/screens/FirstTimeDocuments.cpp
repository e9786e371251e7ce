/*
 * Drives the tutorial's popups by combining a few building blocks. Register gives each document
 * name a controller: the plain ones share FirstTimeDocument and differ by their Kind, while others
 * derive from it and extend or replace fill. Loading publishes handlers by name and fills the
 * elements from the step's data; a press on continue then goes to the shared TutorialManager,
 * which moves the slice on. The advisor replaces the whole loading sequence, and the abort
 * confirmation stands apart and answers through callbacks in its parameters.
 */
#include "game/tutorial/screens/FirstTimeDocuments.h"

#include "base/Markup.h"
#include "base/Strings.h"
#include "framework/data/StaticData.h"
#include "framework/engine/Localizator.h"
#include "framework/engine/ZRConfig.h"
#include "framework/engine/audio/AudioEngine.h"
#include "framework/engine/audio/Sounds.h"
#include "framework/ui/documents/Documents.h"
#include "framework/ui/documents/UIDocument.h"
#include "game/buildings/model/Building.h"
#include "game/city/Empire.h"
#include "game/city/bars/ResourceHelper.h"
#include "game/crafting/CraftDefinitions.h"
#include "game/tutorial/TutorialHighlighter.h"
#include "game/tutorial/TutorialManager.h"
#include "game/tutorial/TutorialUtils.h"
#include "game/tutorial/TutorialVariant.h"
#include "game/tutorial/slices/TapSliceHandler.h"
#include "game/tutorial/slices/TutorialStep.h"
#include "game/world/provinces/Province.h"
#include "platform/rml/Document.h"
#include "platform/rml/Element.h"

#include <fmt/core.h>

namespace veldrane::FirstTimeDocuments {
namespace {

using ErrorCode = TutorialManager::ErrorCode;

TutorialManager& manager() {
    return TutorialManager::getInstance();
}

/// The building blocks of the family, as each document uses them.
enum Block : unsigned {
    Texts = 1U << 0,
    TextsKept = 1U << 1,
    Position = 1U << 2,
    Opaque = 1U << 3,
    Button = 1U << 4,
    Background = 1U << 5,
    // Like Background, but a step with callbackData gets a fully transparent background instead of
    // its overlay.
    BackgroundWithAction = 1U << 6,
    Arrow = 1U << 7,
    SelfHighlight = 1U << 8,
    Input = 1U << 9,
    Banner = 1U << 10,
};

/// What a document's continue does.
enum class Continue { Advance, UnlockAdvance, SoundUnlock, SoundAdvance, Contextual };

// The registrations below fill this by position: blocks, onContinue, once, errorCloses. A row of
// 0, UnlockAdvance, true therefore has no blocks, unlocks on continue and ignores a continue that
// comes after closing.
struct Kind {
    unsigned blocks = 0;
    Continue onContinue = Continue::Advance;
    /// Does nothing once the document has gone.
    bool once = false;
    /// With `isError` in its data, the document only closes.
    bool errorCloses = false;
};

// The common controller. Its onLoad publishes the close handler and then calls the virtual fill,
// so a derived class can run the base fill first and add its own content, or leave the base out.
class FirstTimeDocument : public DocumentController {
public:
    explicit FirstTimeDocument(Kind kind) : _kind(kind) {}

protected:
    void onLoad() override {
        publish("close", [this] { onContinue(); });
        onClose([this] { _closed = true; });
        fill();
    }

    Ref<rml::Element> element(std::string_view id) const { return document().GetElementById(id); }

    virtual void fill() {
        const Value step = data();
        const Ref<rml::Document> page = &document();
        // Either flag runs the text setup a single time; if both were set, TextsKept would win.
        if (_kind.blocks & (Texts | TextsKept))
            TutorialManager::setupTextForPopup(element("popup"), element("header"), element("info"), step,
                                               (_kind.blocks & TextsKept) != 0);
        if (_kind.blocks & Position)
            TutorialManager::setupPositionForPopup(element("popup"), step);
        if (_kind.blocks & Opaque)
            setProperty("body", "opacity", "1.0");
        if (_kind.blocks & Button)
            TutorialManager::setupButtonForElement(element("FTE_Welcome_okbutton"), step);
        if (_kind.blocks & (Background | BackgroundWithAction))
            background(step, (_kind.blocks & BackgroundWithAction) && step["callbackData"_k].isPresent());
        // The arrow takes its aim from the button's rendered bounds, so it comes after the blocks
        // that place the popup and set up the button.
        if (_kind.blocks & Arrow)
            arrowOnButton();
        if (_kind.blocks & SelfHighlight)
            TutorialManager::highlightSelf(page, step);
        if (_kind.blocks & Input)
            TutorialManager::toggleInputAllowed(true);
        if (_kind.blocks & Banner)
            FteBoxVariant::setupText(document());
    }

    void background(const Value& step, bool transparent) {
        if (transparent) {
            setProperty("bg", "opacity", "0");
            return;
        }
        // The overlay amount is on a scale of 0 to 255 and opacity on one of 0 to 1: 51 becomes
        // 0.200000 and 255 becomes 1.000000.
        setProperty("bg", "opacity", fmt::format("{:.6f}", step["overlayAmount"_k].number() / 255));
    }

    // The header decides whether the banner is visible, and the other argument is what it says.
    // With an empty header the old words stay in place, hidden. A document without a banner is
    // left alone.
    void banner(const std::string& header, const std::string& shown) {
        const Ref<rml::Element> title = element("title_banner");
        if (!title)
            return;
        title->SetClass("hide", header.empty());
        if (!header.empty())
            setText("title_banner_txt", shown);
    }

    /// The step's arrow aimed at the continue button.
    void arrowOnButton() {
        const Ref<rml::Element> button = element("FTE_Welcome_okbutton");
        if (button && manager().currentStep)
            TutorialHighlighter::SetupArrow(&document(), manager().currentStep, button->GetRenderedBounds());
    }

    void onContinue() {
        // The order of the checks matters: a once document that has closed does nothing, an error
        // document closes without touching the slice, and what remains follows the kind's
        // continue.
        if (_kind.once && _closed)
            return;
        if (_kind.errorCloses && param("isError"_k).isPresent()) {
            close();
            return;
        }
        // No branch closes the document itself; each hands over to the manager.
        switch (_kind.onContinue) {
        case Continue::Advance: manager().advanceSlice(); break;
        case Continue::UnlockAdvance: manager().unlockAndAdvanceSlice(); break;
        case Continue::SoundUnlock:
            AudioEngine::GetInstance().playSound(Sounds::tutorialAdvance);
            manager().unlockAndAdvanceSlice();
            break;
        case Continue::SoundAdvance:
            AudioEngine::GetInstance().playSound(Sounds::tutorialAdvance);
            manager().advanceSlice();
            break;
        // The contextual slice is marked as started before the advance, just as it is before the
        // abort when the player skips.
        case Continue::Contextual:
            manager().startSkippableContextual();
            manager().advanceSlice();
            break;
        }
    }

    Kind _kind;
    bool _closed = false;
};

/// The advisor's add-on that points a hand at the continue arrow.
void conversationArrow(DocumentController& page) {
    // The handler holds the document weakly, so publishing it does not keep the document alive;
    // once the document has gone, lock gives null and no hand is shown.
    const Weak<rml::Document> weak = &page.document();
    page.publish("custom_onload", [weak] {
        const Ref<rml::Document> document = weak.lock();
        if (const Ref<rml::Element> arrow = document ? document->GetElementById("FTE_Welcome_arrow") : nullptr)
            TapSliceHandler::ShowHand(*arrow, {.handLocation = "left", .baseLocation = 0.1, .position = -1.1});
    });
    page.publish("custom_onunload", [] {});
}

/// The scripts that an advisor's markup may load beside its own, by name.
constexpr std::pair<std::string_view, void (*)(DocumentController&)> kAdvisorAddOns[] = {
    {"FTE_conversation_arrow", conversationArrow},
};

/// The advisor: a tutorial character tells the step, or the tutorial's error.
class AdvisorDocument final : public FirstTimeDocument {
public:
    AdvisorDocument() : FirstTimeDocument({}) {}

private:
    // Replaces the base version without calling it, so fill, the _closed flag and the kind's
    // continue play no part in the advisor.
    void onLoad() override {
        publish("close", [this] { closeAdvisor(); });
        publish("setupText", [this] { setupText(); });
        publish("setupImage", [this] { setupImage(); });
        const Ref<rml::Document> page = &document();
        for (std::string_view script : page->GetScripts()) {
            // Cuts a path down to the bare script name: a/FTE_conversation_arrow.x becomes
            // FTE_conversation_arrow. Without a slash, rfind gives npos and adding 1 wraps to 0,
            // so nothing is removed; without a dot, all that is left is kept.
            script.remove_prefix(script.rfind('/') + 1);
            script = script.substr(0, script.find('.'));
            for (const auto& [name, addOn] : kAdvisorAddOns) {
                if (script == name)
                    addOn(*this);
            }
        }
        const Value step = data();
        TutorialManager::setupTextForPopup(element("popup"), element("header"), element("info"), step, true);
        // Runs after setupTextForPopup so that its own wording of the info element stands, and
        // before the check below, which reads the hide class that banner sets.
        setupText();
        // The banner above the text carries the header's words, the speaker's name or the error's title: the heading
        // under it would only say them again.
        if (const Ref<rml::Element> title = element("title_banner"); title && !title->IsClassSet("hide"))
            if (const Ref<rml::Element> heading = element("header"))
                heading->AddClass("hide");
        setupImage();
        TutorialManager::setupButtonForElement(element("FTE_Welcome_okbutton"), step);
        if (step["overlayAmount"_k].isPresent())
            setProperty("bg", "opacity", fmt::format("{:.6f}", step["overlayAmount"_k].number() / 255));
        TutorialManager::highlightSelf(page, step);
        // The add-ons matched above publish their handlers under this name and the closing one, so
        // the loop has to run before this call.
        if (hasScript(page, "custom_onload"))
            callScript(page, "custom_onload");
        onClose([page] {
            if (hasScript(page, "custom_onunload"))
                callScript(page, "custom_onunload");
        });
    }

    const StaticData* character() const {
        // The header doubles as a character's uid. A null result means no speaker, for instance
        // when the header is empty or the character class is not there.
        const std::string header = param("popupHeader"_k).text();
        StaticClass* characters = StaticData::FindClass("TutorialCharacters");
        return header.empty() || !characters ? nullptr : characters->GetByUID(header);
    }

    void setupText() {
        const std::string header = param("popupHeader"_k).text();
        const StaticData* speaker = character();
        // A header that names a character shows that character's text field; any other header,
        // such as an error's title, is itself the key to localize.
        banner(header, speaker ? localize(speaker->field("text"_k)) : localize(header));
        if (!element("info"))
            return;
        std::string body = param("popupText"_k).isPresent() ? localize(param("popupText"_k)) : std::string();
        // The technical detail of an error (element names, slice and step ids) is for a developer who has switched
        // the tutorial's own diagnostics on; a player reads the advisor's words alone, and the detail goes to the log.
        if (param("errorMessage"_k).isPresent() && !ZREnv::IsLive() && TutorialManager::IsVerbose())
            body += param("errorMessage"_k).text();
        setText("info", body);
    }

    void setupImage() {
        const StaticData* speaker = character();
        const Ref<rml::Element> left = element("character_l");
        const Ref<rml::Element> right = element("character_r");
        // Both portraits are changed or neither: with no speaker, or with one of the image
        // elements missing, the markup keeps its own pictures.
        if (!speaker || !left || !right)
            return;
        left->SetAttribute("src", speaker->field("image"_k).text());
        right->SetAttribute("src", speaker->field("image"_k).text());
        // Both sides use the same image, so the right one is mirrored unless the character's data
        // has do_not_flip set.
        right->SetAttribute("flip-horizontal", speaker->field("do_not_flip"_k).truthy() ? "no" : "yes");
    }

    void closeAdvisor() {
        // With an active tutorial and no isError, the press advances the slice and returns:
        // closeCallback is not called and the document is not closed from here. Otherwise the
        // callback, if there is one, runs before the document closes.
        if (manager().isActive() && param("isError"_k).isAbsent()) {
            AudioEngine::GetInstance().playSound(Sounds::tutorialAdvance);
            manager().unlockAndAdvanceSlice();
            return;
        }
        const Value callback = param("closeCallback"_k);
        if (callback.isFunction())
            callback();
        close();
    }
};

/// A list of crafting materials from the step's parameters.
Markup materialCells(const std::string& list, bool withBorder) {
    Markup cells;
    // No list is an empty one, not an entry without a name.
    if (strings::trim(list).empty())
        return cells;
    for (const std::string& entry : TutorialUtils::SplitParams(list, 4)) {
        // Resources are searched before gems, so a name known to both gives the resource.
        const StaticData* found = CraftResource::Get(entry);
        if (!found)
            found = CraftGem::Get(entry);
        if (!found) {
            log::error("ERROR: Cannot find item for %s", entry);
            continue;
        }
        const Markup border =
            withBorder ? markup("<img class='resource_item_bg' src='item_cell_border.png'/>") : Markup();
        cells += markup("<div class='item_cell'>{}<img class='resource_item' src='{}'/><h6>{}</h6></div>", border,
                        found->field("image"_k).text(), localize(found->field("name"_k)));
    }
    return cells;
}

/// Offers a contextual slice: start it, or skip it.
class ContextualStart final : public FirstTimeDocument {
public:
    ContextualStart() : FirstTimeDocument({Texts | Button, Continue::Contextual}) {}

private:
    void fill() override {
        FirstTimeDocument::fill();
        publish("skip", [] {
            manager().startSkippableContextual();
            manager().abortCurrentSlice(ErrorCode::TUTORIAL_SLICE_CONTEXTUAL_SKIP);
        });
        const Value list = param("callbackData"_k);
        // Written even without a list, so that the materials area ends up empty instead of keeping
        // what it held.
        setMarkup("materials", list.isPresent() ? materialCells(list.text(), false) : Markup());
        // One of the two button containers is visible: btn_container_two for a skippable slice,
        // btn_container otherwise. The second ok button is set up just when its container shows.
        const bool skippable = manager().isSliceSkippable();
        setClass("btn_container_two", "hide", !skippable);
        setClass("btn_container", "hide", skippable);
        if (skippable)
            TutorialManager::setupButtonForElement(element("FTE_Welcome_okbutton2"), data());
        setClass("close_btn", "hide", true);
    }
};

class MaterialList final : public FirstTimeDocument {
public:
    MaterialList() : FirstTimeDocument({Texts | Button, Continue::Advance}) {}

private:
    void fill() override {
        FirstTimeDocument::fill();
        if (data().isTable())
            setMarkup("materials", materialCells(param("callbackData"_k).text(), true));
    }
};

/// The resources that the step gives, as "cur_wood|500,cur_stone|200".
class ResourceList final : public FirstTimeDocument {
public:
    ResourceList() : FirstTimeDocument({Texts | Button, Continue::Contextual}) {}

private:
    // Maps the currency names used in a step to the resource names that ResourceHelper takes; a
    // currency missing here is logged and left out.
    static constexpr std::pair<std::string_view, std::string_view> kResources[] = {
        {"cur_wood", "wood"}, {"cur_coin", "coin"}, {"cur_food", "food"}, {"cur_ore", "ore"}, {"cur_stone", "stone"}};

    void fill() override {
        FirstTimeDocument::fill();
        Markup cells;
        const Value list = param("callbackData"_k);
        const bool listed = !strings::trim(list.text()).empty();
        for (const std::string& entry :
             listed ? TutorialUtils::SplitParams(list.text(), 5) : std::vector<std::string>()) {
            // An entry of cur_wood|500 splits into the uid cur_wood and the amount 500, and the
            // table turns the uid into wood for its image. With no bar, substr(0, npos) takes the
            // whole entry as the uid and the amount stays empty.
            const std::size_t bar = entry.find('|');
            const std::string uid(strings::trim(entry.substr(0, bar)));
            const std::string amount = bar == std::string::npos ? std::string() : entry.substr(bar + 1);
            std::optional<std::string> image;
            for (const auto& [currency, resource] : kResources) {
                if (currency == uid)
                    image = ResourceHelper::imageNameForResource(resource);
            }
            // Three failures share this branch: a currency outside the table, a resource without
            // an image, and an entry such as cur_wood or cur_wood| that has no amount. The other
            // entries are still drawn.
            if (!image || image->empty() || amount.empty()) {
                log::error("ERROR: Cannot find resource for %s", uid);
                continue;
            }
            cells += markup("<div class='item_cell'><img class='resource_item_bg' src='item_cell_border.png'/>"
                            "<img class='resource_item' src='{}'/><h6><val>{}</val></h6></div>",
                            *image, amount);
        }
        setMarkup("resources", cells);
    }
};

class GoldOffer final : public FirstTimeDocument {
public:
    // For this kind callbackData does two jobs: it is the amount of gold to show, and through
    // BackgroundWithAction its presence makes the background transparent.
    GoldOffer()
        : FirstTimeDocument({Texts | Button | Arrow | SelfHighlight | BackgroundWithAction, Continue::Contextual}) {}

private:
    void fill() override {
        FirstTimeDocument::fill();
        publish("start", [this] { onContinue(); });
        if (const Value amount = param("callbackData"_k); amount.isPresent())
            setMarkup("gold_amount", markup("<val>{}</val>", amount.text()));
    }
};

class WelcomeSkip final : public FirstTimeDocument {
public:
    WelcomeSkip() : FirstTimeDocument({Texts | Button, Continue::Advance}) {}

private:
    void fill() override {
        FirstTimeDocument::fill();
        publish("advance", [] { manager().advanceSlice(); });
        publish("skip", [] { manager().skipTutorial(false); });
    }
};

class NewRealm final : public FirstTimeDocument {
public:
    NewRealm() : FirstTimeDocument({0, Continue::UnlockAdvance, true}) {}

private:
    // The base is not called, as the kind has no blocks to fill. With no empire, or a province
    // without a name, the realm is an empty string, and so is the building's name when the
    // stronghold is not found; the texts are set all the same.
    void fill() override {
        const Ref<Empire> empire = Empire::current();
        const std::string realm =
            empire ? Province::getProvinceName(empire->home_province_id()).value_or("") : std::string();
        const Building* stronghold = Building::GetByUID("building_u_stronghold");
        const std::string building = stronghold ? stronghold->localizedName() : std::string();
        // The realm goes in under two names, so a text can refer to it as realm_name or as 1.
        const Value values{{"realm_name", realm}, {"building_name", building}, {"1", realm}};
        setText("tutorial_new_realm_title", localize("brand_new_realm_subheader", values));
        setText("tutorial_new_realm_description_1", localize("brand_new_realm", values));
    }
};

/// Confirms leaving a contextual slice.
class AbortConfirmation final : public DocumentController {
    void onLoad() override {
        setText("title", param("title"_k).text());
        // The content is either one value to localize or a table whose first entry is the text's
        // key and whose second goes along with it.
        const Value content = param("content"_k);
        if (content.isTable())
            setLocalizedText("content", content.at(0), content.at(1));
        else
            setLocalizedText("content", content);
        TutorialManager::setupButtonForElement(document().GetElementById("ok_button"), data());
        setText("cancel_button_label", localize(param("cancel_title"_k).text("tutorial_skip")));
        setText("ok_button_label", localize(param("ok_title"_k).text("tutorial_continue")));
        publish("cancel", [this] { finish("cancel_func"_k); });
        publish("ok", [this] { finish("ok_func"_k); });
    }

    void finish(Key function) {
        // The caller's function runs before the document closes; a parameter that is not a
        // function is passed over and the document still closes.
        const Value callback = param(function);
        if (callback.isFunction())
            callback();
        close();
    }
};

} // namespace

void Register() {
    // One row per document that needs no class of its own. For example, FTE_box_light.rml has the
    // same blocks as FTE_box.rml but sets errorCloses too, so with isError in its data it closes
    // instead of advancing.
    const std::pair<const char*, Kind> family[] = {
        {"FTE_base_template.rml", {0, Continue::UnlockAdvance, true}},
        {"FTE_box.rml", {Position | Opaque | Texts | Banner | Input, Continue::Advance, true}},
        {"FTE_box_light.rml", {Position | Opaque | Texts | Banner | Input, Continue::Advance, true, true}},
        {"FTE_box_circular.rml", {Position | Opaque | Texts | Input, Continue::Advance, false, true}},
        {"FTE_box_ilvara.rml", {Position | Opaque | Texts | Input, Continue::Advance}},
        {"FTE_box_with_ilvara.rml", {Position | Opaque | Texts | Input, Continue::Advance}},
        {"FTE_click_to_continue.rml",
         {Texts | Position | Button | BackgroundWithAction | Arrow | SelfHighlight, Continue::SoundUnlock}},
        {"FTE_click_to_continue_ilvara.rml",
         {Texts | Button | Position | BackgroundWithAction | Arrow | SelfHighlight, Continue::SoundUnlock}},
        {"FTE_ilvara_lean.rml", {TextsKept | Button | Background | Arrow | SelfHighlight, Continue::SoundUnlock}},
        {"FTE_welcome.rml", {Texts | Arrow | Button | SelfHighlight, Continue::SoundAdvance}},
        {"FTE_items_crafting.rml", {Texts, Continue::Advance}},
    };
    for (const auto& [name, kind] : family)
        Documents::Register<FirstTimeDocument>(name, kind);
    Documents::Register<AdvisorDocument>("FTE_ilvara_show.rml");
    Documents::Register<AdvisorDocument>("FTE_mereth_show.rml");
    Documents::Register<ContextualStart>("FTE_contextual_start.rml");
    Documents::Register<MaterialList>("FTE_crafting.rml");
    Documents::Register<ResourceList>("FTE_resources.rml");
    Documents::Register<GoldOffer>("FTE_gold.rml");
    Documents::Register<WelcomeSkip>("FTE_welcome_skip.rml");
    Documents::Register<NewRealm>("FTE_newrealm_popup.rml");
    Documents::Register<AbortConfirmation>("FTE_abort.rml");
    // The documents of the family that the sample content does not draw take the markup of their closest kin.
    for (const char* box : {"FTE_base_template.rml", "FTE_box_light.rml", "FTE_box_circular.rml", "FTE_box_ilvara.rml",
                            "FTE_box_with_ilvara.rml"})
        Documents::RegisterStandIn(box, "FTE_box.rml");
    for (const char* advisor : {"FTE_click_to_continue_ilvara.rml", "FTE_ilvara_lean.rml"})
        Documents::RegisterStandIn(advisor, "FTE_click_to_continue.rml");
    Documents::RegisterStandIn("FTE_mereth_show.rml", "FTE_ilvara_show.rml");
    Documents::RegisterStandIn("FTE_items_crafting.rml", "FTE_crafting.rml");
}

} // namespace veldrane::FirstTimeDocuments
