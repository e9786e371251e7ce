#pragma once

#include "sandbox/game/Rules.h"

#include <cstdint>
#include <string>

// What the mail rules share between their files: the letters and the mailboxes' actions in MailRules.cpp, the
// mailboxes' counts in MailboxCounts.cpp, the reports that the kingdom files and that players share with their
// alliance in MailReportRules.cpp.

namespace veldrane::sandbox {

/// Whoever a rule writes mail for: the caller of a call, or any player from the kingdom's tick.
struct Post {
    Kingdom& kingdom;
    Player* caller = nullptr;
    double now = 0;

    Player* player(int userId) const { return caller && caller->id() == userId ? caller : kingdom.player(userId); }
    Value empire(int userId) const {
        Player* found = player(userId);
        return found ? found->record("empire", "1") : Value();
    }
};

enum class Series { Letters, Batch, Notices };

inline constexpr int kLastMailbox = 4;
/// For each sender, how many of its letters lie unread in a player's inbox.
inline constexpr const char* kUnreadFrom = "mail_unread_from";

/// Ids are kept zero-padded in the keys, so that key order is id order.
std::string padded(std::int64_t id);
std::string boxPrefix(int userId, int mailboxId);
std::string keyOf(int userId, int mailboxId, std::int64_t messageId);
std::int64_t threadOf(const Value& message);

// The mailboxes' counts.

std::string unreadFromKey(int userId, int senderId);
/// The field of a player's counts that holds how many messages lie in the mailbox.
std::string totalField(int mailboxId);
/// The field of a player's counts that holds how many of them are unread.
std::string unreadField(int mailboxId);
/// The player's counts, made once from the boxes themselves for mail that came before them.
Value tallyOf(Kingdom& kingdom, int userId);
/// Puts a message in a box, counted.
void putMail(Kingdom& kingdom, int userId, int mailboxId, const Value& message);
/// Takes a message out of its box, counted.
void takeMail(Kingdom& kingdom, int userId, int mailboxId, std::int64_t messageId);
/// Marks a message read, counted.
void readMail(Kingdom& kingdom, int userId, int mailboxId, std::int64_t messageId);
/// The oldest spare message of a box, or 0.
std::int64_t oldestSpare(Kingdom& kingdom, int userId, int mailboxId);

std::int64_t idParam(const Call& call, const std::string& name);
Value empireOf(Call& call, int userId);
Post postOf(Call& call);
/// The next id of a series of mail.
std::int64_t nextId(Kingdom& kingdom, Series series);
/// Stores a copy of a message in a player's mailbox, letting go of the oldest spare one of a full mailbox.
void deliver(const Post& post, int userId, int mailboxId, const Value& message);
/// The player's badges follow, and its sessions hear of the new mail.
void announce(const Post& post, int userId, int mailboxId);
/// The player's copy of a message, in whichever mailbox it lies (or only in `onlyMailbox`); absent when there is none.
Value findMessage(const Post& post, int userId, std::int64_t messageId, int onlyMailbox = 0);
/// Hands a letter to its recipient, with the sender's own copy read in the sender's inbox.
void post(const Post& post, int senderId, int recipient, const Value& message);

// Shared reports.

/// A report that the kingdom filed for the player, which the player shares with its alliance.
Value generateSharedReport(Call& call);
/// A report shared with the alliance, for its members and its sharer; to anyone else it is as if there were none.
Value sharedReportData(Call& call);

} // namespace veldrane::sandbox
