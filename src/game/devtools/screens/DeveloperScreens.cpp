#include "game/devtools/screens/DeveloperScreens.h"

#include "base/Log.h"
#include "base/Markup.h"
#include "framework/scene/SceneManager.h"
#include "framework/ui/documents/DocumentController.h"
#include "framework/ui/documents/Documents.h"
#include "framework/ui/widgets/Popup.h"
#include "game/devtools/commands/DebugCommand.h"
#include "game/devtools/screens/LogViewer.h"
#include "platform/devtools/DeveloperConsole.h"

namespace veldrane::DeveloperScreens {

namespace {

/// A typed line runs through the console, as the developer key's console would run it.
class ConsoleScreen final : public DocumentController {
    void onLoad() override {
        closeOnClick("close");
        onClick("run", [this](rml::Event&) { run(getValue("command")); });
        // Return in the field runs the line too.
        on("command", "textinput-willfinish-editing", [this](rml::Event&) { run(getValue("command")); });
        onClick("menu", [](rml::Event&) { OpenMenu(); });
        onClick("logs", [](rml::Event&) { ShowLogViewer(); });
        if (!DebugCommand::IsEnabled())
            setLocalizedText("outcome", "devtools_console_off");
        showHistory();
    }

    void run(const std::string& line) {
        platform::DeveloperConsole::GetInstance().submit(line);
        if (isClosed())
            return;
        setValue("command", "");
        const std::optional<std::string>& ran = DebugCommand::LastRun();
        if (!DebugCommand::IsEnabled())
            setLocalizedText("outcome", "devtools_console_off");
        else if (ran)
            setLocalizedText("outcome", "devtools_console_ran", {{"name", *ran}});
        else
            setLocalizedText("outcome", "devtools_console_no_match", {{"text", line}});
        showHistory();
    }

    void showHistory() {
        removeChildren("history");
        const std::vector<std::string>& lines = platform::DeveloperConsole::GetInstance().history();
        for (auto line = lines.rbegin(); line != lines.rend(); ++line) {
            const Subtree row = append("history", markup("<div class='row'><span class='entry'/></div>"));
            row.root()->SetInnerText(*line);
            own(row.root()->AddEventListener("click",
                                             [this, text = *line](rml::Event&) { setValue("command", text); }));
        }
    }
};

/// The entries of `DebugCommand::GetGuiCommands`; a table entry opens its own entries in the same page.
class MenuScreen final : public DocumentController {
    void onLoad() override {
        closeOnClick("close");
        onClick("back", [this](rml::Event&) {
            if (_path.empty())
                return close();
            _path.pop_back();
            showEntries();
        });
        showEntries();
    }

    Value currentTree() const {
        Value tree = DebugCommand::GetGuiCommands();
        for (const std::string& name : _path)
            tree = tree[name];
        return tree;
    }

    void showEntries() {
        removeChildren("entries");
        const Value tree = currentTree();
        setVisible("empty", tree.empty());
        setText("title", _path.empty() ? Value() : Value(_path.back()));
        if (_path.empty())
            setLocalizedText("title", "devtools_menu_title");
        int index = 0;
        for (const auto& [name, entry] : tree.fields()) {
            const Subtree button = append(
                "entries", markup("<div class='button quiet' aid='devtools.menu.entry.{}'/>", std::to_string(++index)));
            button.root()->SetInnerText(entry.isTable() ? name + " >" : name);
            own(button.root()->AddEventListener("click", [this, name, entry](rml::Event&) { choose(name, entry); }));
        }
    }

    void choose(const std::string& name, const Value& entry) {
        if (entry.isTable()) {
            _path.push_back(name);
            return showEntries();
        }
        close();
        DebugCommand::ProcessText(entry.text());
    }

    std::vector<std::string> _path;
};

} // namespace

void ToggleConsole() {
    if (Popup::GetPopup(kConsole))
        return Popup::Close(kConsole);
    Popup::Load(kConsole);
}

void OpenMenu() {
    Popup::Close(kMenu);
    Popup::Load(kMenu);
}

bool ShowLogViewer() {
    const Ref<rml::Document> document = SceneManager::GetInstance().getUIContext().loadDocument(kLogViewer);
    if (document)
        document->Show();
    return bool(document);
}

void Register() {
    Documents::Register<ConsoleScreen>(kConsole);
    Documents::Register<MenuScreen>(kMenu);
    Documents::Register<LogViewer>(kLogViewer);
}

} // namespace veldrane::DeveloperScreens
