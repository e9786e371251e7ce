#pragma once

#include "framework/ui/documents/DocumentController.h"

namespace veldrane {

class ClientLogRecorder;

/// The latest lines of the log, with buttons that set the level below which lines are dropped.
class LogViewer final : public DocumentController {
public:
    static constexpr std::size_t kShownLines = 200;

    /// The lines that the viewer shows, kept from the start of the developer tools on.
    static ClientLogRecorder& Recorder();

private:
    void onLoad() override;
    void showLines();
    void showLevel();
};

} // namespace veldrane
