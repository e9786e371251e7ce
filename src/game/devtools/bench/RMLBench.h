#pragma once

#include "base/Printf.h"
#include "base/Ref.h"
#include "base/Signal.h"

#include <string>
#include <vector>

namespace veldrane {

namespace rml {
class Element;
}
class ViewModel;

/// Measures how well the document engine keeps up while a large page fills and scrolls: it opens the test page,
/// fills it through its own buttons and slider popup, scrolls its grid through the whole content and counts the frames
/// that came late. The findings show in "bench_result.rml".
class RMLBench final : public Object {
public:
    static constexpr double kDropFactor = 1.5;
    static constexpr double kSlowFactor = 3;
    static constexpr std::string_view kPage = "rml_performance_test_raw_list";
    static constexpr std::string_view kResultPopup = "bench_result.rml";

    static void Register();

    RMLBench();

    /// Runs in a task; the result popup opens at its end.
    void start();
    void reset();
    void testPage(std::string_view pageName);
    void addItems(ViewModel& view, int count);
    /// Moves `pagesPerSecond` client heights a second until the content has passed by; a list with no height is not
    /// scrolled at all.
    void scrollView(rml::Element& list, double pagesPerSecond);
    void onFrameUpdate();
    void shutdown();

    template <class... Params> void log(std::string_view format, const Params&... params) {
        result.push_back(formatText(format, params...));
    }

    std::vector<std::string> result;
    double frame_time = 0;
    double last_clock = 0;
    int total_frames = 0;
    int drop_frames = 0;
    int huge_drop_frames = 0;

private:
    Connection _frames;
};

} // namespace veldrane
