#pragma once

namespace veldrane {

struct MailMessage;

/// Texts of a message that arrive as text keys become the texts of the current language.
namespace QDMailContent {

/// How a message's texts arrive; the values are the server's.
enum class EmailTranslationType { NONE = 0, TEXT = 1, XLATE = 2 };

/// Changes the message in place and returns it.
MailMessage& prepareContent(MailMessage& message);

} // namespace QDMailContent

} // namespace veldrane
