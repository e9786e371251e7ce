#pragma once

#include "base/NotBuilt.h"

/// The player's mail: the local database of mailboxes, threads and messages.
namespace veldrane::QELMail {

/// Starts the mail afresh with the four mailboxes; with `flush_cache`, after deleting the local database.
inline void resetMail(bool /*flush_cache*/) {
    NOT_BUILT("QELMail::resetMail");
}

} // namespace veldrane::QELMail
