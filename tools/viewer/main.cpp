/*
 * A command-line viewer that loads one document and either shows it in a window or writes out what
 * the layout made of it. The arguments decide which: asking for boxes, a page or a picture makes
 * the run headless, and it ends once they are written. Both ways share the same loading step,
 * which sets up search paths, texts and window size before the document is read. Only the
 * interactive way then connects the document to frames and input.
 */
#include "HtmlExport.h"
#include "base/Log.h"
#include "platform/app/Application.h"
#include "platform/app/Clock.h"
#include "platform/app/Process.h"
#include "platform/device/TranslationEngine.h"
#include "platform/gfx/Window.h"
#include "platform/input/Input.h"
#include "platform/rml/Context.h"
#include "platform/storage/FileManager.h"

#include <fmt/core.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

namespace {

using namespace veldrane;

constexpr std::string_view kUsage = "usage: rmlview FILE [--size WxH] [--png OUT] [--boxes] [--html OUT] [--unhide]\n";

struct Options {
    std::filesystem::path file;
    SizeF size = gfx::Window::kDefaultSize;
    std::string png;
    std::string html;
    bool boxes = false;
    bool unhide = false;

    bool isInteractive() const { return png.empty() && html.empty() && !boxes; }
};

// The trailing `%c` catches leftovers: "800x600" fills two fields and passes, "800x600p" fills
// three and fails, "800x" fills one and fails. Five characters per number keep the values within
// an `int`.
std::optional<SizeF> parseSize(const std::string& text) {
    int width = 0, height = 0;
    char extra = 0;
    const auto isSide = [](int side) { return side > 0 && side <= gfx::Image::kMaxSide; };
    if (std::sscanf(text.c_str(), "%5dx%5d%c", &width, &height, &extra) != 2 || !isSide(width) || !isSide(height))
        return std::nullopt;
    return SizeF(width, height);
}

// An option without its value, a bad size, an unknown option or a second file falls through to the
// last branch and refuses the whole line. The file is made absolute because `load` splits it into
// folder and name, and a bare name would have an empty folder.
std::optional<Options> parseOptions(const std::vector<std::string>& arguments) {
    Options options;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& word = arguments[i];
        const bool hasNext = i + 1 < arguments.size();
        if (word == "--boxes")
            options.boxes = true;
        else if (word == "--unhide")
            options.unhide = true;
        else if (word == "--html" && hasNext)
            options.html = arguments[++i];
        else if (word == "--png" && hasNext)
            options.png = arguments[++i];
        else if (word == "--size" && hasNext && parseSize(arguments[i + 1]))
            options.size = *parseSize(arguments[++i]);
        else if (!word.starts_with("--") && options.file.empty())
            options.file = std::filesystem::absolute(word);
        else
            return std::nullopt;
    }
    return options.file.empty() ? std::nullopt : std::optional(options);
}

/// Shows one document in the window.
class Viewer {
public:
    /// The document's own folder comes before the sample content, whose sheets, art and texts it may use.
    bool load(const Options& options) {
        auto& files = platform::FileManager::GetInstance();
        if (const std::string& install = platform::Process::Current().directories.install; !install.empty())
            files.addSearchPath(install + "/content/game", platform::SearchPathKind::Downloaded);
        files.addSearchPath(options.file.parent_path());
        auto& translations = platform::TranslationEngine::GetInstance();
        translations.loadLocale(translations.getLanguageCode());

        gfx::Window::GetInstance().setSize(options.size);
        _connections += gfx::Window::GetInstance().addPainter(
            input::Layer::Documents, [this](gfx::Canvas& canvas) { _context->Render(canvas); });
        if (!platform::files::isFile(options.file)) {
            log::error("There is no file %s", options.file.string());
            return false;
        }
        // Only the bare name is passed; the folder was added to the search paths above.
        _document = _context->LoadDocument(options.file.filename().string());
        if (_document && options.unhide)
            _document->findDescendant([](rml::Element& element) {
                // The callback returns false so that the search never settles on an element and
                // serves as a walk over all of them.
                element.RemoveClass(rml::Element::kHideClass);
                return false;
            });
        // Brings the document up to date with no time passed, before the boxes, page or picture
        // are taken from it.
        _context->Update(0);
        return static_cast<bool>(_document);
    }

    // Needs a successful `load`, as does `writeHtml`: both use the document unchecked. Elements
    // without an id are left out.
    void printBoxes() const {
        const auto print = [](rml::Element& element) {
            if (!element.GetId().empty()) {
                fmt::print("{} {:g} {:g} {:g} {:g}\n", element.GetId(), element.GetAbsoluteLeft(),
                           element.GetAbsoluteTop(), element.GetOffsetWidth(), element.GetOffsetHeight());
            }
            return false;
        };
        // The document is not its own descendant, so it is printed separately.
        print(*_document);
        _document->findDescendant(print);
    }

    bool writeHtml(const std::string& path) const {
        std::FILE* file = std::fopen(path.c_str(), "wb");
        if (!file) {
            log::error("Cannot write %s", path);
            return false;
        }
        const std::string page = viewer::exportHtml(*_document);
        const bool written = std::fwrite(page.data(), 1, page.size(), file) == page.size();
        // Closing flushes what is still buffered and can fail on a full disk, so its result counts
        // too. It comes first in the condition, so that the file is closed even after a short
        // write.
        return std::fclose(file) == 0 && written;
    }

    void followFramesAndInput() {
        _connections += platform::Application::GetInstance().onPhase(platform::FramePhase::Documents, [this] {
            _context->Update(platform::Clock::GetInstance().getFrameDelta());
        });
        _connections += input::Input::GetInstance().addReceiver(
            input::Layer::Documents,
            {.cursor = [this](const input::Cursor& cursor) { return _context->ProcessCursor(cursor); },
             .key = [this](const input::KeyPress& key) { return _context->ProcessKey(key); },
             .text = [this](std::string_view text) { return _context->ProcessText(text); }});
    }

private:
    Ref<rml::Context> _context = make<rml::Context>("rmlview");
    Ref<rml::Document> _document;
    // Declared last and so destroyed first, before the context that the connected callbacks use.
    Connections _connections;
};

// Writes boxes, page and picture in that order; a page that cannot be written ends the run before
// the picture is tried.
int report(const Options& options) {
    const Runtime runtime;
    Viewer& viewer = Runtime::get<Viewer>();
    if (!viewer.load(options))
        return EXIT_FAILURE;
    if (options.boxes)
        viewer.printBoxes();
    if (!options.html.empty() && !viewer.writeHtml(options.html))
        return EXIT_FAILURE;
    return options.png.empty() || gfx::Window::GetInstance().saveScreenshot(options.png, 1) ? EXIT_SUCCESS
                                                                                            : EXIT_FAILURE;
}

// A failed load leaves the window unopened and ends the application with a failure code.
int show(const Options& options) {
    return platform::runApplication([&] {
        Viewer& viewer = Runtime::get<Viewer>();
        if (viewer.load(options) && gfx::Window::GetInstance().open(options.file.filename()))
            viewer.followFramesAndInput();
        else
            platform::Application::GetInstance().exit(EXIT_FAILURE);
    });
}

} // namespace

int main(int argc, char** argv) {
    constexpr int kUsageError = 2;
    // Skips the program's name, and gives an empty range when `argc` is zero.
    const std::optional<Options> options = parseOptions({argv + (argc > 0 ? 1 : 0), argv + argc});
    if (!options) {
        fmt::print(stderr, "{}", kUsage);
        return kUsageError;
    }
    log::showOnConsole(log::Level::Warning);
    platform::Process::Current() = platform::Process::FromEnvironment({});
    // Must follow the assignment above, which replaces the whole process description and would
    // overwrite the flag.
    platform::Process::Current().headless = !options->isInteractive();
    return options->isInteractive() ? show(*options) : report(*options);
}
