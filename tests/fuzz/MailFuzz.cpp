#include "FuzzSeeds.h"
#include "KeptFixture.h"
#include "base/Errors.h"
#include "base/Json.h"
#include "framework/scene/SceneManager.h"
#include "framework/scene/navigation/DocumentStack.h"
#include "framework/ui/widgets/Popup.h"
#include "game/hud/UINavMenu.h"
#include "game/social/mail/MailData.h"
#include "game/social/mail/QELMail.h"
#include "platform/diagnostics/HeapProbe.h"
#include "support/PlainPlayer.h"
#include "support/ScriptedServer.h"
#include "support/TestClient.h"

#include <array>
#include <cstdint>
#include <string>

using namespace veldrane;

// Each input is mail as the game server sends it. Its first byte chooses how: below the number of report kinds, the
// rest is the payload of one report of that kind, in an otherwise sound letter; any other byte makes the rest the
// answer to the mailbox's first page: its data when it decodes, else the whole body. The mail screen opens on it, and
// every message of the page is read in turn, so that each report's document is made from what came.
//
// Whatever the input holds, errors may be logged and script errors reported, but nothing may crash, leak or misuse
// memory; leaks are looked for once the process ends. One client takes every input; after each, the mail screen closes
// and the mail, its database and the screen's model start again empty, so that a finding replays from its file alone.
// No time passes in an input's frames: the client's timers, which would come due in one input and not in the next, stay
// where they were.

namespace {

using namespace std::string_view_literals;

/// The report kinds that have a document or a view of their own.
constexpr std::array kReportTypes{2, 3, 4, 5, 7, 8, 11, 12, 14, 17, 20, 22, 26, 33, 34, 38, 39, 41, 65, 68, 70, 44};

Value report(int type, const std::string& payload) {
    return {
        {"message_id", 500},
        {"parent_id", 0},
        {"is_read", 0},
        {"from", "Ash"},
        {"subject", "Report"},
        {"body", ""},
        {"timestamp", TestClient::kStartTime - 60},
        {"attachments",
         Value::list({Value{{"type", "qel/report"}, {"report_type", std::to_string(type)}, {"payload", payload}}})}};
}

class Fixture {
public:
    Fixture() {
        // Anything may be logged: the sanitizers, not the log, judge.
        client.allowLog("");
        client.server().logIn();
        syncPlainPlayer();
        SceneManager::GetInstance().initializeManagedScenes();
        // The mail opens over a plain scene, and each input's closing of it goes back there, where the city would lay
        // out all its plots again each time.
        SceneManager::GetInstance().addScene(backdrop);
        SceneManager::GetInstance().setActiveScene(backdrop);
        client.frames(2);
        QELMail::resetMail(false);
        // The probe forgets closed pages once they are gone, each time that a second has passed; here it does so in
        // every frame, since an input's frames take no time.
        platform::HeapProbe::GetInstance().timeModifier = 1;
    }
    ~Fixture() { client.activate(); }
    Fixture(const Fixture&) = delete;
    Fixture& operator=(const Fixture&) = delete;

    void open(std::string firstPage) {
        read(std::move(firstPage));
        reset();
    }

private:
    void read(std::string firstPage) {
        protect([] { UINavMenu::GetInstance().loadMail(); });
        still(2);
        if (client.server().count("email/get_message_set") == 0)
            return;
        // What decodes is the data of the call's answer, in the envelope that the server puts round it; the rest
        // comes as the whole body.
        ScriptedRequest& request = client.server().last("email/get_message_set");
        if (const std::optional<Value> data = json::decode(firstPage))
            request.answer(*data);
        else
            request.respond(std::move(firstPage));
        still(3);
        MailData& mail = MailData::GetInstance();
        for (int row = 1; row <= std::min(mail.getMessageCount(), 8); ++row) {
            protect([&] { mail.readMessage(row); });
            still(3);
        }
        protect([] { Popup::CloseAll(); });
        still(2);
    }

    /// What the input read would stay in the mail screen, in its model and in the database of messages.
    void reset() {
        protect([] { closeNavStack(); });
        fuzzing::settleLeftovers(client);
        MailData::GetInstance().resetData();
        QELMail::resetMail(true);
        still(1);
    }

    /// Frames in which no time passes, so that no timer of the client comes due during an input.
    void still(int count) {
        for (int done = 0; done < count; ++done)
            client.advance(0);
    }

    TestClient client{{.game = true}};
    Ref<SceneBase> backdrop = make<SceneBase>("Backdrop");
};

/// Reports of the main kinds as the sandbox writes them, so that fuzzing starts from well-formed payloads.
constexpr std::string_view kSeeds[] = {
    "\x0f{\"combat_info\": {\"status\": \"battlereport_glorious_victory\", \"attacker_power_lost\": 120}, "
    "\"attacker_name\": \"Ash\", \"defender_name\": \"Bram\", \"attacker\": {\"troops\": [{\"unit_id\": 1, \"count\": "
    "40, "
    "\"lost\": 3}], \"hero\": {\"hero_id\": 1, \"level\": 4}}, \"defender\": {\"troops\": [{\"unit_id\": 2, \"count\": "
    "10, \"lost\": 10}]}, \"loot\": {\"cur_wood\": 500, \"cur_ore\": 20}, \"tile\": {\"x\": 12, \"y\": 40, \"k\": 1}}"sv,
    "\x00{\"target_name\": \"Bram\", \"resources\": {\"cur_wood\": 1200}, \"troops\": [{\"unit_id\": 3, \"count\": "
    "5}], "
    "\"buildings\": [{\"uid\": \"building_u_stronghold\", \"level\": 7}], \"tile\": {\"x\": 3, \"y\": 4}}"sv,
    "\x02{\"resources\": {\"cur_food\": 3000}, \"tile\": {\"x\": 8, \"y\": 9, \"level\": 3}, \"hero_xp\": 50}"sv,
    "\x0b{\"winners\": [{\"name\": \"Ash\", \"rank\": 1, \"score\": 900}], \"category\": \"kill_elite_3\", "
    "\"prizes\": [{\"item_id\": 102, \"count\": 2}]}"sv,
    "\x12{\"missile\": {\"uid\": \"missile_fire\", \"damage\": 30}, \"target_name\": \"Bram\", \"losses\": "
    "[{\"unit_id\": "
    "1, \"count\": 4}]}"sv,
    "\x15{\"rewards\": {\"pi_speedup_5m\": 2, \"cur_wood\": 1500}}"sv,
    "\xff{\"message_list\": [{\"message_id\": 123456789012345, \"parent_id\": 0, \"is_read\": 0, \"from\": "
    "\"<b>M</b>\", "
    "\"subject\": \"Hi\", \"body\": \"Body\", \"timestamp\": 1700000000, \"attachments\": [{\"type\": \"qel/report\", "
    "\"report_type\": \"38\", \"payload\": \"{}\"}]}, {\"message_id\": 2, \"parent_id\": 123456789012345, \"from\": "
    "\"Ash\", \"subject\": \"Re\", \"body\": \"x\", \"timestamp\": \"soon\"}]}"sv,
};

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    fuzzing::seedCorpus(*argc, *argv, kSeeds);
    fuzzing::checkLeaksAtExit(argc, argv);
    fuzzing::choosePlainly(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0)
        return 0;
    std::string rest(reinterpret_cast<const char*>(data) + 1, size - 1);
    Fixture& fixture = fuzzing::kept<Fixture>();
    if (data[0] < kReportTypes.size())
        fixture.open(json::encode(Value{{"message_list", Value::list({report(kReportTypes[data[0]], rest)})}}));
    else
        fixture.open(std::move(rest));
    return 0;
}
