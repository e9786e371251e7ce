/*
 * Binds the registration and city travel documents to their behaviour. Register() ties each
 * document name to a load function, which fills in texts and attaches handlers when a page opens.
 * The registration form leads to the validation page once the server has accepted the address, and
 * both work through the account manager. The switch screen and the greeting are driven by
 * AccountSwitchManager, which decides when they close.
 */
#include "game/app/accounts/AccountScreens.h"

#include "base/Markup.h"
#include "framework/engine/Localizator.h"
#include "framework/ui/documents/Documents.h"
#include "framework/ui/views/MVCView.h"
#include "framework/ui/views/View.h"
#include "framework/ui/widgets/ApplicationKeyboardEventsHelper.h"
#include "framework/ui/widgets/Popup.h"
#include "game/app/AccountManager.h"
#include "game/app/accounts/AccountSwitchManager.h"
#include "game/app/accounts/QDAccountTextFieldUtils.h"
#include "platform/rml/Document.h"

namespace veldrane::AccountScreens {
namespace {

void showText(const DocumentController& page, std::string_view id, std::string_view text) {
    if (const Ref<rml::Element> element = page.find(id))
        element->SetInnerRML(markup("{}", text));
}

// The "hide" class does the hiding, so it is set when the element should not be shown.
void reveal(const DocumentController& page, std::string_view id, bool shown) {
    if (const Ref<rml::Element> element = page.find(id))
        element->SetClass("hide", !shown);
}

std::string valueOf(const DocumentController& page, std::string_view id) {
    const Ref<rml::Element> element = page.find(id);
    // A missing field reads as empty text, which the registration form then rejects like an
    // unfilled one.
    return element ? element->GetValue() : std::string();
}

/// The frames of the form's fields, which the keyboard must leave in view.
struct RegistrationForm final : Object {
    QDAccountTextFieldUtils::KeyboardForm keyboard{
        .keyboard_focus_list = {"email_frame", "password_frame", "confirm_password_frame"}};
    Connections keyboardEvents;
};

// Shifts the form as the keyboard comes and goes. The page's close handler holds the form
// strongly, while the keyboard callbacks hold it weakly: the form owns their connections, so a
// strong reference there would be a cycle that keeps it alive.
void followTheKeyboard(DocumentController& page) {
    const Ref<RegistrationForm> form = make<RegistrationForm>();
    const Weak<RegistrationForm> weakForm = form;
    const auto apply = [&page, weakForm](bool active) {
        // Once the form is gone the lock gives null and a late event does nothing.
        if (const Ref<RegistrationForm> held = weakForm.lock())
            QDAccountTextFieldUtils::ApplyKeyboardFocusOffset(&page.document(), &held->keyboard, active);
    };
    form->keyboardEvents = ApplicationKeyboardEventsHelper::Subscribe([apply](const Notification&) { apply(true); },
                                                                      [apply](const Notification&) { apply(false); },
                                                                      [apply](const Notification&) { apply(true); });
    // Ends the subscription together with the page, because the callbacks refer to the page and
    // its document.
    page.onClose([form] { form->keyboardEvents.clear(); });
    for (const char* field : {"email", "password", "confirm_password"}) {
        // The frame passes a click on to the input inside it, so the field's whole box can be
        // tapped. The names follow a pattern: "email" is the input and "email_frame" its frame, so
        // renaming one in the document means renaming the other.
        page.onClick(std::string(field) + "_frame", [&page, field](rml::Event&) {
            if (const Ref<rml::Element> input = page.find(field))
                input->Focus();
        });
        // Moving to another field while the keyboard is already up may need another offset, so
        // focus applies it again.
        page.on(field, "focus", [apply](rml::Event&) { apply(true); });
        page.on(field, "textinput",
                [&page](rml::Event& event) { QDAccountTextFieldUtils::handleTextInput(&page.document(), event); });
    }
    for (const char* placeholder :
         {"qdaccount_email_placeholder", "qdaccount_password_placeholder", "qdaccount_confirm_password_placeholder"})
        page.onClick(placeholder, [](rml::Event& event) { QDAccountTextFieldUtils::handleOnClickText(event); });
}

/// The form of a registration. What it checks itself is that both passwords agree; the server judges the rest.
void loadRegistrationForm(DocumentController& page) {
    QDAccountTextFieldUtils::setPlaceholders(&page.document());
    followTheKeyboard(page);
    page.closeOnClick("close_button");
    page.onClick("register_button", [&page](rml::Event&) {
        const std::string email = valueOf(page, "email");
        const std::string password = valueOf(page, "password");
        // Empty fields are caught here too and get the same message as differing passwords. For
        // example, "abc" with "abd", or two empty passwords, stops here and no request is made.
        if (email.empty() || password.empty() || password != valueOf(page, "confirm_password")) {
            showText(page, "error", localize("qdaccount_passwords_differ"));
            reveal(page, "error", true);
            return;
        }
        // The answer arrives after this handler has returned, so the callback is guarded by the
        // page that it writes to.
        AccountManager::Get().registerWithEmail(
            email, password, page.guard([&page](const std::optional<std::string>& registered) {
                // A refusal leaves the form open with what was typed, so the player can correct it
                // and try again.
                if (!registered) {
                    showText(page, "error", localize("qdaccount_register_failed"));
                    reveal(page, "error", true);
                    return;
                }
                page.close();
                // Passes on the address that the callback received, not the text of the field.
                Popup::LoadModal("qd_email_validate.rml", {{"email_address", *registered}});
            }));
    });
}

void loadValidation(DocumentController& page) {
    showText(page, "email_address", page.param("email_address").text());
    page.closeOnClick("close_button");
    page.onClick("check_button", [&page](rml::Event&) {
        QDAccountManager& accounts = AccountManager::Get();
        accounts.confirmEmailRegistration(page.guard([&page](const std::optional<platform::Credential>& credential) {
            // Runs for both outcomes: a missing credential reveals the hint, a present one hides
            // it again. The player can press the button as often as needed, since the page stays
            // open after a failed check.
            reveal(page, "not_confirmed", !credential);
            AccountManager::Get().onConfirmEmailRegistration(credential);
        }));
    });
}

// The page has no button of its own: AccountSwitchManager opens it with a text key and takes it
// down by timer.
void loadSwitchScreen(DocumentController& page) {
    showText(page, "text", localize(page.param("text_key")));
}

void loadGreeting(DocumentController& page) {
    // Doesn't close the page directly, because the manager keeps the greeting up until the second
    // city's art is there and then records that the player was greeted.
    page.onClick("ok_button", [](rml::Event&) { AccountSwitchManager::GetInstance().closeCongratulationScreen(); });
}

void loadExitGame(DocumentController& page) {
    page.onClick("ok_button", [&page](rml::Event&) {
        // Taken before the page closes, so that the call below no longer depends on the page's
        // parameters.
        const Value goBack = page.param("ok_func");
        page.close();
        // The parameter is optional; without a function the button just closes the popup.
        if (goBack.isFunction())
            goBack();
    });
}

/// Offers the reward of a registration to a player who has none.
class FreeGoldPopup final : public View {
public:
    static ViewDeclaration Elements() { return {{"close_button"}, {"free_gold_register"}}; }

private:
    void onLoad(const Value&) override {
        child("close_button").onClick([this] { close(); });
        // Opens the form on top and leaves this popup open beneath it.
        child("free_gold_register").onClick([] { Popup::LoadModal("qd_email.rml"); });
    }
};

/// The registered address, and the way to change it.
class LoggedInPage final : public View {
public:
    // The ids have to match those that onLoad looks up through child().
    static ViewDeclaration Elements() { return {{"email_address", MVC::TEXT}, {"change_button"}}; }

private:
    void onLoad(const Value& params) override {
        child("email_address").setMarkup(markup("{}", params["email_address"_k].text()));
        child("change_button").onClick([] { Popup::LoadModal("qd_email.rml"); });
    }
};

/// Why the portal does not open yet.
class PortalConfirmationPopup final : public View {
public:
    static ViewDeclaration Elements() { return {{"ok_button"}}; }

private:
    void onLoad(const Value&) override {
        child("ok_button").onClick([this] { close(); });
    }
};

} // namespace

// Has to run before any of these pages is opened. The names are the keys under which other code
// loads them, such as "portal_splash_popup.rml" in AccountSwitchManager, so a changed name has to
// change there too.
void Register() {
    Documents::Register("qd_email.rml", loadRegistrationForm);
    Documents::Register("qd_email_validate.rml", loadValidation);
    Documents::Register("qd_rewards_popup.rml", [](DocumentController& page) { page.closeOnClick("ok_button"); });
    Documents::Register("portal_splash_popup.rml", loadSwitchScreen);
    Documents::Register("portal_greeting_popup.rml", loadGreeting);
    Documents::Register("exit_game_popup.rml", loadExitGame);
    Documents::RegisterPlaceholder("qd_login.rml", "qdaccount_login_title");
    MVCView::Register<FreeGoldPopup>("qd_free_gold");
    MVCView::Register<LoggedInPage>("qd_loggedin");
    MVCView::Register<PortalConfirmationPopup>("portal_confirmation_popup");
}

} // namespace veldrane::AccountScreens
