#include "Figure.h"
#include "framework/scene/SceneManager.h"
#include "framework/scene/navigation/DocumentStack.h"
#include "game/social/mail/MailData.h"
#include "game/social/mail/QDMail.h"
#include "game/social/mail/QDMailbox.h"
#include "game/social/mail/QELMail.h"
#include "platform/rml/Document.h"
#include "support/PlainPlayer.h"
#include "support/ScriptedServer.h"
#include "support/TestClient.h"

#include <algorithm>
#include <cmath>

namespace veldrane::bench {
namespace {

/// Threads of `perThread` messages, newest last, some of them unread and some battle reports.
Value threads(int count, int perThread) {
    Value list = Value::list();
    std::int64_t id = 1;
    for (int thread = 0; thread < count; ++thread) {
        const std::int64_t first = id;
        for (int message = 0; message < perThread; ++message, ++id)
            list.push(Value{{"message_id", id},
                            {"parent_id", message == 0 ? 0 : first},
                            {"reply_to_id", message == 0 ? 0 : first},
                            {"is_read", (id % 3) == 0 ? 0 : 1},
                            {"from", "Sender " + std::to_string(thread % 17)},
                            {"subject", "About the harvest, part " + std::to_string(thread)},
                            {"body", "The granaries are full and the roads are open; send wagons before the snow."},
                            {"timestamp", TestClient::kStartTime - 100'000 + static_cast<double>(id)}});
    }
    return {{"message_list", list}};
}

struct MailBench {
    MailBench() {
        client.server().logIn();
        // A server answers what the mailbox and the city ask on the way: a thread's oldest letters archived as each
        // store overfills its threads, the time as the city shows again. Left open, those calls would pile up in their
        // thousands over the figure, and every frame and every later call would walk them.
        client.server().always("email/archive_message");
        client.server().always("ping/time", {{"time", TestClient::kStartTime}});
        syncPlainPlayer();
        SceneManager::GetInstance().initializeManagedScenes();
        client.frames(2);
    }

    /// The inbox holds these mails, as a visit long ago left them.
    void store(int threadCount, int perThread) {
        QELMail::resetMail(true);
        QDMailbox& inbox = *QELMail::mail()->getMailbox("inbox");
        QELMail::fillMailbox(&inbox, threads(threadCount, perThread), true);
        inbox.setDirty(false);
        QELMail::GetInstance().metadata.loaded[inbox.id] = true;
    }

    void open() {
        pushRootDocument("mail_home.rml");
        client.frames(3);
    }

    void close() {
        closeNavStack();
        client.frames(2);
    }

    /// Up and down over the list, a row's height at a time.
    void scroll() {
        const Ref<rml::Element> list = MailData::GetInstance().isLinked() ? listElement() : nullptr;
        if (!list)
            return;
        const double range = std::max(0.0, list->GetScrollHeight() - list->GetClientHeight());
        travelled = (travelled + 24) % 4800;
        const double along = std::min<double>(travelled, 4800 - travelled);
        list->SetScrollTop(range > 0 ? std::fmod(along, range) : 0);
        client.frame();
    }

    Ref<rml::Element> listElement() const {
        for (const Ref<rml::Document>& document : SceneManager::GetInstance().getUIContext()->GetDocuments())
            if (const Ref<rml::Element> found = document->GetElementById("mail_list"))
                return found;
        return nullptr;
    }

    TestClient client{{.game = true}};
    int travelled = 0;
};

const Figure scrolling("mail.scroll", 1.5, [] {
    MailBench bench;
    return sizeRatio(
        [&](int mails) {
            bench.store(mails, 1);
            bench.open();
            for (int frames = 0; frames < 20; ++frames)
                bench.scroll();
            const double seconds = secondsPerCall([&] { bench.scroll(); });
            bench.close();
            return seconds;
        },
        500, 20);
});

const Figure opening("mail.open", 2, [] {
    MailBench bench;
    return sizeRatio(
        [&](int threads) {
            bench.store(threads, 20);
            return secondsPerCall([&] {
                bench.open();
                bench.close();
            });
        },
        500, 5);
});

} // namespace
} // namespace veldrane::bench
