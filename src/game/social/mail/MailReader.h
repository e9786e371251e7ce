#pragma once

#include "base/Markup.h"
#include "base/Ref.h"
#include "base/Signal.h"
#include "base/Value.h"
#include "game/social/mail/MailMessage.h"

#include <optional>
#include <string>

namespace veldrane {

class MailData;
namespace rml {
class Document;
} // namespace rml

/// The message that the mail screen has open.
struct OpenMessage {
    std::string from;
    MailMessage msg;
    /// Its row in the list, from 1 at the top.
    int idx = 0;
    bool blocked = false;
    bool is_blocking = false;
    bool translated = false;
    /// What the server sent when asked for the other language: the message in it.
    Value translatedMsg;
    /// The message arrived in the language it was written in.
    bool translation_skipped = false;
};

/// Opens what a row of the mail list holds: a thread, which the list then shows, or one message in its own page; steps
/// from the open message to the row below or above, marks it read, and gives the navigation bar its title and arrows.
class MailReader {
public:
    explicit MailReader(MailData& data);

    void readMessage(int row);
    void followThread(int row);
    /// Closes the open thread and shows that tab, or the one that the thread was opened from.
    void revertThread(std::optional<std::string> tab = std::nullopt);
    void openMessage(const MailMessage& message, int row);
    void closeMessagePopup();
    Ref<rml::Document> getMessagePopup() const { return viewMessageDoc.lock(); }
    bool hasNextMessage() const;
    void setNextMessage();
    bool hasPrevMessage() const;
    void setPrevMessage();
    /// Opens the row below, else the one above, else closes the page; whether it went to the row below.
    bool moveAwayFromOpenMessage();
    void markCurrentMessageRead();
    std::string getTopTitle() const;
    Markup getTopRightRML() const;
    static void viewRefreshHeader();

    /// The open message, none when no message page is open.
    std::optional<OpenMessage> message;

private:
    MailData& _data;
    Weak<rml::Document> viewMessageDoc;
    Connection _messageUnload;
};

} // namespace veldrane
