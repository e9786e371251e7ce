#include "base/Json.h"
#include "framework/engine/Localizator.h"
#include "framework/net/RTE.h"
#include "framework/ui/documents/DocumentController.h"
#include "framework/ui/documents/Documents.h"
#include "game/alliance/EmpireAllianceGift.h"
#include "game/alliance/screens/AllianceScreens.h"

#include <algorithm>
#include <fmt/core.h>
#include <vector>

namespace veldrane::AllianceScreens {

namespace {

/// The alliance's gifts on a page of their own, as a note about a gift opens them: the gifts still to open, the newest
/// first, each opened or discarded from its row, or all opened at once.
class AllianceGiftsPage final : public DocumentController {
    void onLoad() override {
        publish("getTabName", [] { return "ALLIANCE"; });
        publish("getTopTitle", [] { return localize("alliance_gifts_heading"); });
        onClick("gifts_open_all", [] { EmpireAllianceGift::OpenAllGifts(); });
        for (const std::string_view name :
             {EmpireAllianceGift::Kind.openedNotification, EmpireAllianceGift::Kind.clearNotification,
              EmpireAllianceGift::Kind.openAllNotification})
            observe(name, [this] { fillGifts(); });
        observe(EmpireAllianceGift::Kind.openedNotification,
                [](const Notification& note) { ShowGiftReceived(json::decode(note.userInfo["data"_k].view())); });
        own(RTE::addObserver(std::string(EmpireAllianceGift::Kind.readyEvent),
                             guard([this](const std::string&, const Value&) { askForGifts(); })));
        fillGifts();
        askForGifts();
    }

    void askForGifts() {
        AskForAllianceGifts(*this, [this] { fillGifts(); });
    }

    void fillGifts() { FillAllianceGifts(*this); }
};

} // namespace

void RegisterGiftsPage() {
    Documents::Register<AllianceGiftsPage>(kGiftsPage);
}

} // namespace veldrane::AllianceScreens
