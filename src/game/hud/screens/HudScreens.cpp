/*
 * Drives the bars of the heads-up display and the more menu by filling elements of their documents
 * and answering clicks on them. Register ties each document name to a controller or a fill
 * function. CityBar holds what the two resource bars share, and its subclasses differ in what
 * turns the updates on and off. BottomBar keeps no state of its own: a click goes to the UINavMenu
 * singleton, whose change signal comes back to redraw the tabs and the scene toggle.
 */
#include "game/hud/screens/HudScreens.h"

#include "framework/engine/Localizator.h"
#include "framework/scene/SceneManager.h"
#include "framework/scene/navigation/DocumentStack.h"
#include "framework/scene/navigation/UINavScene.h"
#include "framework/ui/documents/Documents.h"
#include "game/city/City.h"
#include "game/city/Empire.h"
#include "game/city/bars/CityBarVariant.h"
#include "game/city/bars/CityResourceBar.h"
#include "game/city/bars/ResourceBarModel.h"
#include "game/city/empire/BadgeCounts.h"
#include "game/cityscene/CityScene.h"
#include "game/hud/MoreMenuButtons.h"
#include "game/hud/NavigationBarUtil.h"
#include "game/hud/NavigationBarVariant.h"
#include "game/hud/UINavMenu.h"
#include "game/items/currency/FavorBar.h"
#include "game/military/heroes/HeroPages.h"
#include "game/social/mail/MailDataUtil.h"
#include "game/store/GoldButtonBadge.h"

namespace veldrane::HudScreens {

namespace {

/// The empire, the premium balance and the resources. They are followed only while the bar is wanted.
class CityBar : public DocumentController {
protected:
    void onLoad() override {
        // The optionals must be filled before anything is published below, because the published
        // functions and onUnload dereference them unchecked.
        _resources.emplace(within("city_resource_bar"), ResourceBarModel::GetInstance());
        _premium.emplace(within("favor_bar"), FavorBarModel::GetInstance());
        _goldBadge.emplace(*this);
        // The call is virtual, so on a CitySceneBar this published name also shows the document.
        publish("enableUpdates", [this] { enableUpdates(); });
        publish("disableUpdates", [this] { disableUpdates(); });
        publish("updateResources", [this] {
            if (City::current())
                _resources->updateResources();
        });
        listenTo<Empire>([this] { showEmpire(); });
    }

    // Unloading may come when updates were never turned on, for example because there was no city,
    // so disableUpdates has to work in that state too.
    void onUnload() override { disableUpdates(); }

    // Without a current city this does nothing and leaves the bars unfollowed; a later call is
    // needed once there is one.
    virtual void enableUpdates() {
        if (!City::current())
            return;
        _resources->enableUpdates();
        _premium->enableUpdates();
        // Draws the name at once instead of waiting for the next Empire event.
        showEmpire();
    }

    void disableUpdates() {
        _resources->disableUpdates();
        _premium->disableUpdates();
    }

private:
    void showEmpire() const {
        if (const Ref<Empire> empire = Empire::current())
            setText("empire_name", empire->getName());
    }

    std::optional<CityResourceBar> _resources;
    std::optional<CityResourceBar> _premium;
    std::optional<GoldButtonBadge> _goldBadge;
};

/// The city scene's own, which adds the power. The scene loads it hidden and turns its updates on when it begins.
class CitySceneBar final : public CityBar {
    static constexpr double kFlashSeconds = 2;

    void onLoad() override {
        CityBar::onLoad();
        publish("setPower", [](double power) { CityBarVariant::setPower(power); });
        publish("flashRedInCityBar", [this] {
            setClass("power_btn", "flash_red");
            // The class comes off again after two seconds. The timer is a member, which ties the
            // pending callback, and the `this` it captures, to the life of the bar.
            _flash = after(kFlashSeconds, [this] { setClass("power_btn", "flash_red", false); });
        });
        CityBarVariant::onload(document());
    }

    void onUnload() override {
        CityBar::onUnload();
        CityBarVariant::onUnload();
    }

    // Shows the document even when the base method returned early for want of a city.
    // FocusStyle::None is passed because the bar should appear without taking the focus.
    void enableUpdates() override {
        CityBar::enableUpdates();
        document().Show(rml::FocusStyle::None);
    }

    ScopedTimer _flash;
};

/// The one for all other scenes.
class ResourceBar final : public CityBar {
    void onLoad() override {
        CityBar::onLoad();
        // This bar has no scene to call it, so its own show and hide events start and stop the
        // updates.
        on({}, "show", [this] { enableUpdates(); });
        on({}, "hide", [this] { disableUpdates(); });
    }
};

// Each tab pairs an element id with the name that UINavMenu reports as selected and the method
// that opens it. A new tab needs a row in kTabs and an element with that id; clicks and
// highlighting then follow from the loops.
class BottomBar final : public DocumentController {
    struct Tab {
        std::string_view id;
        std::string_view name;
        void (UINavMenu::*open)();
    };
    static constexpr Tab kTabs[] = {
        {"nav_quests", "QUESTS", &UINavMenu::loadQuests},         {"nav_items", "ITEMS", &UINavMenu::loadItems},
        {"nav_alliance", "ALLIANCE", &UINavMenu::loadAllianceUI}, {"nav_mail", "MAIL", &UINavMenu::loadMail},
        {"nav_more", "MORE", &UINavMenu::loadMoreMenu},
    };

    void onLoad() override {
        onClick("nav_scene", [] { UINavMenu::GetInstance().pressToggle(); });
        // Capturing the row by reference is sound because kTabs is static and outlives every
        // handler.
        for (const Tab& tab : kTabs)
            onClick(tab.id, [&tab] { (UINavMenu::GetInstance().*tab.open)(); });
        own(UINavMenu::GetInstance().addListener([this] { refresh(); }));
        // Highlighting depends on the active scene as well as on the menu, so a scene change has
        // to redraw even when the selected tab stays the same.
        observe(SceneManager::kSceneChanged, [this](const Notification&) { refresh(); });
        listenTo<BadgeCounts>([this] {
            refreshMailBadge();
            refreshQuestBadges();
        });
        // The listener above reports later changes only, so the badges are drawn once here, as
        // refresh() does below for the tabs.
        refreshMailBadge();
        refreshQuestBadges();
        observe("alliance_badges", [this](const Notification& note) {
            // The alliance count travels in the notification itself, whereas the mail and quest
            // counts are fetched when something changes.
            const double count = note.userInfo["right_count"_k].number();
            setText("nav_alliance_badge", count);
            setVisible("nav_alliance_badge", count > 0);
        });
        refresh();
    }

    void refreshMailBadge() const {
        const double unread = MailDataUtil::GetUnreadMailCount();
        setText("nav_mail_badge", unread);
        setVisible("nav_mail_badge", unread > 0);
    }

    /// The quests to claim, and the timed quests that wait to be started.
    void refreshQuestBadges() const {
        const NavigationBarVariant::QuestBadgeCounts counts = NavigationBarVariant::GetQuestBadgeCounts();
        setText("nav_quests_badge", counts.completed);
        setVisible("nav_quests_badge", counts.completed > 0);
        setText("nav_quests_timed_badge", counts.timed);
        setVisible("nav_quests_timed_badge", counts.timed > 0);
    }

    void refresh() const {
        const UINavMenu& menu = UINavMenu::GetInstance();
        // A tab is lit while its pages are shown: over the city or the map none is, whatever was chosen last.
        const bool pagesShown = SceneManager::GetInstance().getActiveSceneName() == UINavScene::GetName();
        for (const Tab& tab : kTabs)
            setClass(tab.id, "selected", pagesShown && menu.selectedTab() == tab.name);
        // Each of the three classes is set or cleared on every pass, so the previous one never
        // lingers: going from "city" to "swap" clears "city" and sets "swap".
        for (const std::string_view toggle : {"world", "city", "swap"})
            setClass("nav_scene", toggle, menu.toggleClass() == toggle);
        setVisible("edit_hint", menu.toggleClass() == "swap");
    }
};

// The scene has to be entered first, since edit mode is begun on the CityScene instance. If there
// is none after that, the click ends with the scene change alone.
void beginEditMode() {
    NavigationBarUtil::EnterCityScene();
    if (const Ref<CityScene> city = CityScene::GetInstance())
        city->beginBuildingEditMode();
}

// Serves as the whole controller of the more menu: it publishes the tab name and title, wires the
// fixed buttons, then appends one row for each button in the given order.
void fillMoreMenu(DocumentController& page) {
    page.publish("getTabName", [] { return "MORE"; });
    page.publish("getTopTitle", [] { return localize("nav_more"); });
    page.onClick("more_edit_city", beginEditMode);
    page.onClick("more_hero", [] { HeroPages::loadHeroPage(); });
    for (const MoreMenuButtons* button : MoreMenuButtons::GetOrderedButtons()) {
        const Subtree row = page.append(
            "buttons",
            markup("<div id='{}' class='row'><img class='icon' src='{}'/><div class='heading'>{}</div></div>",
                   button->uid(), button->getImage(), button->getName()));
        // The handler keeps the bare pointer and asks for the document only on the click, so the
        // button object must outlive the row.
        row.onClick({}, [button] { pushDocument(button->document()); });
    }
}

} // namespace

void Register() {
    Documents::Register<CitySceneBar>(kCityBar);
    Documents::Register<ResourceBar>(kResourceBar);
    Documents::Register<BottomBar>(kBottomBar);
    Documents::Register(kMoreMenu, fillMoreMenu);

    Documents::RegisterPlaceholder(kWorldPage, "nav_world");
}

// Hides the document before handing it over, so the caller decides when it appears. CitySceneBar,
// for one, shows itself in enableUpdates.
Ref<UIDocument> LoadHidden(std::string_view documentName) {
    Ref<UIDocument> document = SceneManager::GetInstance().getUIContext().loadDocument(documentName);
    if (document)
        document->Hide();
    return document;
}

} // namespace veldrane::HudScreens
