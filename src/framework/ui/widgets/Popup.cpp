/*
 * Keeps the open popups in a registry held by Runtime, from which the lookups, counts and closing
 * functions work. Load checks that popups are allowed, loads and shows the document, runs its
 * onShow, and only then enrols it. From there on an unload listener removes the entry and posts
 * the closing, so the closing functions just ask the document to close and leave the list alone. A
 * priority is attached after enrolment, by SetPriority.
 */
#include "framework/ui/widgets/Popup.h"

#include "base/Errors.h"
#include "base/Log.h"
#include "base/Numbers.h"
#include "framework/core/format/TimeFormatter.h"
#include "framework/core/hooks/DiagnosticsHooks.h"
#include "framework/engine/ZRConfig.h"
#include "framework/scene/SceneManager.h"
#include "framework/ui/documents/UIDocument.h"
#include "framework/ui/widgets/CommonPopups.h"
#include "platform/app/Clock.h"
#include "platform/app/ZRNotificationCenter.h"

#include <algorithm>
#include <cmath>

namespace veldrane::Popup {

namespace {

struct OpenPopup {
    std::string name;
    Ref<UIDocument> document;
    std::optional<double> priority;
};

struct Registry {
    // Cuts the listeners, so that documents which unload later do not reach back into the
    // registry.
    void shutdown() { unloadListeners.clear(); }

    /// From the oldest to the newest.
    std::vector<OpenPopup> open;
    Connections unloadListeners;
    PriorityTable priorities;
    std::vector<std::function<bool()>> conditions;
    // A counter and not a flag, because loads nest: LoadModalWithPriority holds one mark while the
    // Load inside it holds another.
    int loadsUnderWay = 0;
    bool allDisabled = false;
    bool errorPopupsAllowed = true;
    bool useErrorToast = false;
};

Registry& registry() {
    return Runtime::get<Registry>();
}

/// Makes `Count` one higher while it lives.
class LoadingMark {
public:
    LoadingMark() { ++_loads; }
    // A copy would skip the increment and still run the decrement.
    LoadingMark(const LoadingMark&) = delete;
    ~LoadingMark() { --_loads; }

private:
    int& _loads = registry().loadsUnderWay;
};

void post(std::string_view notification, std::string_view name) {
    ZRNotificationCenter::GetInstance().post(notification, {{"name", name}});
}

void record(std::string_view format, std::string_view name) {
    DiagnosticsHooks::GetInstance().addToUIHistory(formatText(format, name));
}

bool listed(const Names& names, std::string_view name) {
    return std::ranges::find(names, name) != names.end();
}

void enrol(const std::string& name, const Ref<UIDocument>& document) {
    // Holds a raw pointer, so that the listener does not keep its own document alive; it is
    // compared and never dereferenced. Matching by document leaves another popup of the same name
    // in the list.
    registry().unloadListeners += document->AddUnloadListener([name, unloading = document.get()] {
        std::erase_if(registry().open, [&](const OpenPopup& popup) { return popup.document == unloading; });
        post(kClosingNotification, name);
    });
    registry().open.push_back({name, document});
}

/// Closing a popup may close or open others, so this walks a copy.
void forEachOpen(FunctionRef<void(const OpenPopup&)> visit) {
    for (const OpenPopup& popup : std::vector(registry().open)) {
        // Asked at each step, because an earlier visit may have unloaded this one. The copied Ref
        // keeps the object valid to ask.
        if (!popup.document->IsUnloaded())
            visit(popup);
    }
}

Ref<UIDocument> findNewest(FunctionRef<bool(const OpenPopup&)> matches) {
    const std::vector<OpenPopup>& open = registry().open;
    const auto found = std::find_if(open.rbegin(), open.rend(), matches);
    return found != open.rend() ? found->document : nullptr;
}

std::optional<double> priorityOf(std::string_view popupName, const PriorityTable& table = registry().priorities) {
    const auto found = table.find(popupName);
    return found != table.end() ? std::optional(found->second) : std::nullopt;
}

std::string warningHeader(const std::source_location& where) {
    const double now = platform::Clock::GetInstance().getWallTime();
    // The fraction of the second becomes milliseconds: a time ending in .25 prints 250, and the
    // padding prints 7 as 007.
    return formatText("%s.%03d %s:%d: ", TimeFormatter::FormatTimeStrFromTimestamp(now),
                      toInt((now - std::floor(now)) * 1000), where.file_name(), where.line());
}

} // namespace

Ref<UIDocument> Load(std::string_view requestedName, Value params, rml::FocusStyle focus, bool fixedZIndex) {
    if (!IsPopupAllowed() || requestedName.empty())
        return {};
    // The registry and the unload listener need a string of their own, since the view may not
    // outlive the call.
    const std::string name(requestedName);
    record("loadModal:%s", name);

    // Optional, so that the mark can be dropped early when the popup ends during its own opening;
    // otherwise it goes when the function returns.
    std::optional<LoadingMark> loading(std::in_place);
    const Ref<UIDocument> document = SceneManager::GetInstance().getUIContext().loadDocument(name, params);
    if (!document || document->IsUnloaded())
        return {};
    if (focus == rml::FocusStyle::Modal && !fixedZIndex)
        document->SetProperty("z-index", "auto");
    post(kLoadingNotification, name);
    document->Show(focus);
    // Guarded, so that an error in the popup's script does not keep a document that is already
    // showing from being enrolled.
    protect([&] { callScript(document, "onShow", params); });

    // Show or onShow may have closed the document. It is not enrolled yet, so no unload listener
    // would post its closing, and that is done by hand here.
    if (document->IsUnloaded()) {
        // Whoever heard that it was loading waits to hear of its end.
        loading.reset();
        post(kClosingNotification, name);
        return {};
    }
    enrol(name, document);
    post(kLoadedNotification, name);
    return document;
}

Ref<UIDocument> LoadModal(std::string_view name, Value params) {
    return Load(name, std::move(params), rml::FocusStyle::Modal);
}

Ref<UIDocument> LoadModal(const Request& request) {
    return LoadModal(request.name, request.params);
}

Ref<Object> LoadModalWithPriority(std::string_view name, Value params, const PriorityOptions& options) {
    const LoadingMark loading;
    const PriorityTable& table = options.table ? *options.table : registry().priorities;
    // The table is keyed without extension: "ok_popup.rml" is looked up as "ok_popup", and a name
    // without a dot is used whole. With no priority from either source the check below is skipped.
    const auto priority = options.priority ? options.priority : priorityOf(name.substr(0, name.find('.')), table);
    if (priority && CloseAllBelowPriority(*priority))
        return {};
    const Ref<Object> opened = options.loader ? options.loader(name, params) : Ref<Object>(LoadModal(name, params));
    // Has to follow the load, since it searches the entries that Load enrolled. Name and document
    // must both match, so a loader that opens a document of another name gets no priority
    // recorded.
    SetPriority(name, opened.as<UIDocument>(), priority);
    return opened;
}

void LoadWarnPopup(std::string_view message, std::source_location where) {
    log::warning("WARN: %s", message);
    DiagnosticsHooks::GetInstance().action_log(message);
    if (!ZRConfig::isOn("debug_commands"))
        return;
    CommonPopups::Warning({
        .title = "Warning",
        .content = formatText("%s WARN: %s", warningHeader(where), message),
        .no_cancel_button = true,
    });
}

Ref<UIDocument> GetPopup(std::string_view name) {
    return findNewest([&](const OpenPopup& popup) { return popup.name == name; });
}

int Count(const Names& leaveOut) {
    const auto counted =
        std::ranges::count_if(registry().open, [&](const OpenPopup& popup) { return !listed(leaveOut, popup.name); });
    // Loads under way add 1 in total, however many there are: two open popups, one of them left
    // out, and two nested loads give 2.
    return static_cast<int>(counted) + (registry().loadsUnderWay > 0 ? 1 : 0);
}

void Close(std::string_view name) {
    forEachOpen([&](const OpenPopup& popup) {
        if (popup.name == name)
            popup.document->Close();
    });
}

void CloseAll(const Names& spare) {
    forEachOpen([&](const OpenPopup& popup) {
        if (listed(spare, popup.name))
            return;
        record("CloseAllPopups, window name:%s", popup.name);
        popup.document->Close();
    });
}

void PullAllToFront() {
    forEachOpen([](const OpenPopup& popup) {
        // Of several popups with one name only the newest moves. The walk goes from oldest to
        // newest, so the popups that move keep their order among themselves.
        if (popup.document == GetPopup(popup.name))
            popup.document->PullToFront();
    });
}

void AddPopupPriority(std::string_view popupName, double priority) {
    registry().priorities[std::string(popupName)] = priority;
}

void SetPriority(std::string_view name, const Ref<UIDocument>& document, std::optional<double> priority) {
    for (OpenPopup& popup : registry().open) {
        if (popup.name == name && popup.document == document)
            popup.priority = priority;
    }
}

Ref<UIDocument> HigherPriorityExists(std::optional<double> priority) {
    // An empty optional compares as less than any number, so a popup without a priority is never
    // higher. The test of the argument is needed because any number would be greater than an empty
    // one.
    return findNewest([&](const OpenPopup& popup) { return priority && popup.priority > priority; });
}

Ref<UIDocument> SamePriorityExists(std::optional<double> priority) {
    // Two empty optionals compare equal, so without the first test a missing priority would match
    // every popup that has none.
    return findNewest([&](const OpenPopup& popup) { return priority && popup.priority == priority; });
}

Ref<UIDocument> HigherPriorityExistsForPopup(std::string_view popupName) {
    return HigherPriorityExists(priorityOf(popupName));
}

Ref<UIDocument> SamePriorityExistsForPopup(std::string_view popupName) {
    return SamePriorityExists(priorityOf(popupName));
}

bool CloseAllBelowPriority(double priority) {
    // Only the newest match goes: with priority 9 opened before 8, a call with 5 closes the 8,
    // leaves the 9 open and returns true.
    const Ref<UIDocument> higher = HigherPriorityExists(priority);
    if (higher)
        higher->Close();
    return bool(higher);
}

void AddPopupAllowedCondition(std::function<bool()> condition) {
    registry().conditions.push_back(std::move(condition));
}

bool IsPopupAllowed() {
    // Walks a copy, since a condition may register another while it runs. Conditions are asked in
    // order up to the first refusal; with none registered, popups are allowed.
    return !AllPopupsDisabled() &&
           std::ranges::all_of(std::vector(registry().conditions), [](const auto& condition) { return condition(); });
}

void SetAllPopupsDisabled(bool disabled) {
    registry().allDisabled = disabled;
}

bool AllPopupsDisabled() {
    return registry().allDisabled;
}

void SetAllowErrorPopups(bool allowed) {
    registry().errorPopupsAllowed = allowed;
}

bool AllowErrorPopups() {
    return registry().errorPopupsAllowed;
}

// Only builds the request and opens nothing; the result can be passed to LoadModal as it is.
std::optional<Request> PrepareErrorPopupArgs(bool isClientError, std::string_view code) {
    if (!AllowErrorPopups())
        return std::nullopt;
    const DisplayText description(isClientError ? "error_network_failure_client" : "error_network_failure_server",
                                  {{"code", code}});
    return Request{std::string(CommonPopups::kErrorPopup),
                   {{"title", CommonPopups::kNoticeTitle}, {"description", description.toValue()}}};
}

void UseErrorToast() {
    registry().useErrorToast = true;
}

bool CanUseErrorToast() {
    return registry().useErrorToast;
}

bool IgnoreBackButton(const UIDocument& document) {
    // A document without the attribute heeds the button, and so does one with any value other than
    // "true".
    return document.GetAttribute("back-button-disabled", "false") == "true";
}

bool BackButtonPressed() {
    // A popup that has stepped aside (hidden until its screen allows it again) is not before the player: the press
    // neither closes it nor counts as taken by it.
    const auto shown = [](const OpenPopup& popup) {
        return !popup.document->IsUnloaded() && popup.document->IsShown();
    };
    if (registry().loadsUnderWay <= 0 && std::ranges::none_of(registry().open, shown))
        return false;
    forEachOpen([&](const OpenPopup& popup) {
        // Asked again for each popup, because closing one may have hidden or closed the next.
        if (!shown(popup) || IgnoreBackButton(*popup.document))
            return;
        record("BackButtonPressed, window name:%s", popup.name);
        popup.document->DispatchEvent(kBackEvent);
        popup.document->Close();
    });
    // Also reached when every shown popup ignores the button, so that the press does not go on to
    // the scene beneath.
    return true;
}

bool ReturnPressed() {
    // Unlike Back, this reaches one popup only, does not consult IgnoreBackButton, and leaves
    // closing to whoever handles the event.
    const Ref<UIDocument> newest =
        findNewest([](const OpenPopup& popup) { return !popup.document->IsUnloaded() && popup.document->IsShown(); });
    // With nothing shown, a load under way still takes the press, although no document gets the
    // event.
    if (!newest)
        return registry().loadsUnderWay > 0;
    record("ReturnPressed, window name:%s", newest->GetSourceURL());
    newest->DispatchEvent(kReturnEvent);
    return true;
}

} // namespace veldrane::Popup
