#pragma once

#include "platform/rml/Document.h"

#include <source_location>

namespace veldrane {

class ViewModel;

/// Opens popup documents over the active scene, and knows which are open. A name is a file's name, with its ".rml".
/// `CommonPopups.h` has the messages and confirmations.
namespace Popup {

/// Each carries the popup's "name". A popup has left the count by the time that its closing is posted.
inline constexpr std::string_view kLoadingNotification = "popup.loading";
inline constexpr std::string_view kLoadedNotification = "popup.loaded";
inline constexpr std::string_view kClosingNotification = "popup.closing";

/// The event that a popup's document gets just before the Back button closes it.
inline constexpr std::string_view kBackEvent = "back";
/// The event that the newest popup before the player gets when Return is pressed; a notice answers it as its OK.
inline constexpr std::string_view kReturnEvent = "return";

using Names = std::vector<std::string>;
using PriorityTable = std::map<std::string, double, std::less<>>;

struct Request {
    std::string name;
    Value params;
};

/// Empty when popups are not allowed now, or the document did not load or closed itself at once. The elements that
/// "id_search" asks for are the document's `GetSearchedElements`.
Ref<rml::Document> Load(std::string_view name, Value params = {}, rml::FocusStyle focus = rml::FocusStyle::Focused,
                        bool fixedZIndex = false);
Ref<rml::Document> LoadModal(std::string_view name, Value params = {});
Ref<rml::Document> LoadModal(const Request& request);

struct PriorityOptions {
    /// In place of the table that `AddPopupPriority` fills.
    std::optional<PriorityTable> table;
    /// In place of the table's entry.
    std::optional<double> priority;
    /// In place of `LoadModal`. It gives the document or the view model that it opened.
    std::function<Ref<Object>(std::string_view name, Value params)> loader;
};

/// While a popup of a higher priority is open, this closes that one and loads nothing.
Ref<Object> LoadModalWithPriority(std::string_view name, Value params = {}, const PriorityOptions& options = {});

/// Dims the screen at once and runs the loader in a task. The dimming ends with the view that the loader opens.
void AyncLoadWithBg(std::function<Ref<ViewModel>()> loader);

/// Tells a developer of a mistake: in the log, and in a popup where debug commands are on.
void LoadWarnPopup(std::string_view message, std::source_location where = std::source_location::current());

/// The newest of that name; empty when none is open.
Ref<rml::Document> GetPopup(std::string_view name);
/// One more while a popup is loading.
int Count(const Names& leaveOut = {});
void Close(std::string_view name);
void CloseAll(const Names& spare = {});
void PullAllToFront();

/// A greater number is a higher priority. `popupName` has no extension.
void AddPopupPriority(std::string_view popupName, double priority);
void SetPriority(std::string_view name, const Ref<rml::Document>& document, std::optional<double> priority);
Ref<rml::Document> HigherPriorityExists(std::optional<double> priority);
Ref<rml::Document> SamePriorityExists(std::optional<double> priority);
Ref<rml::Document> HigherPriorityExistsForPopup(std::string_view popupName);
Ref<rml::Document> SamePriorityExistsForPopup(std::string_view popupName);
/// Despite its name, closes one popup of a *higher* priority, and answers whether there was one.
bool CloseAllBelowPriority(double priority);

void AddPopupAllowedCondition(std::function<bool()> condition);
bool IsPopupAllowed();
void SetAllPopupsDisabled(bool disabled);
bool AllPopupsDisabled();

void SetAllowErrorPopups(bool allowed);
bool AllowErrorPopups();
/// The notice of a failed connection (the client's error) or server. Nothing while error popups are off.
std::optional<Request> PrepareErrorPopupArgs(bool isClientError, std::string_view code);
/// From now on failed requests are told in toasts.
void UseErrorToast();
bool CanUseErrorToast();

bool IgnoreBackButton(const rml::Document& document);
/// Closes every popup that heeds the Back button. The press is taken whenever any popup is open or loading.
bool BackButtonPressed();
/// Return was pressed: the newest popup before the player hears of it. Whether a popup was there to hear it, and so
/// took the press from whatever else would act on it, such as a text field beneath.
bool ReturnPressed();

} // namespace Popup

} // namespace veldrane
