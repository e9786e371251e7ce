#include "framework/ui/views/standard/StandardViews.h"

#include "framework/engine/audio/AudioEventsInfo.h"
#include "framework/ui/views/MVCView.h"
#include "framework/ui/views/View.h"
#include "framework/ui/widgets/text/DisplayText.h"

namespace veldrane::StandardViews {
namespace {

/// A title, a text and a button that closes it.
class NoticePopup final : public View {
public:
    static ViewDeclaration Elements() {
        return {
            {"title", MVC::TEXT},
            {"content", MVC::TEXT},
            {"ok_button"},
        };
    }

private:
    void onLoad(const Value& params) override {
        child("title").setMarkup(DisplayText::FromValue(params["title"_k]).toMarkup());
        child("content").setMarkup(DisplayText::FromValue(params["content"_k]).toMarkup());
        child("ok_button").onClick([this] { close(); });
    }
};

/// Plays a video once, unless a tap skips it. The document's animation of the player says how long that takes.
class VideoPopup final : public View {
public:
    static ViewDeclaration Elements() { return {"player", MVC::VIDEO, MVC::ANIMATION}; }

private:
    void onLoad(const Value& params) override {
        model().onClick([this] {
            _skipped = true;
            close();
        });
        child("player").on<AnimationEndEvent>([this] { close(); });
        child("player").setSrc(params["url"_k]).set("play"_k, true).set("animate"_k, true);
        if (const Value started = params["started_callback"_k])
            started();
    }

    void onUnload() override {
        if (const Value closed = params()["close_callback"_k])
            closed(_skipped);
    }

    bool _skipped = false;
};

/// Lists the game events that were last posted to the sound mappings.
class AudioEventsView final : public View {
public:
    static ViewDeclaration Elements() {
        return {
            {"events", MVC::TEXT},
            {"close_button"},
        };
    }

private:
    void onLoad(const Value& /*params*/) override {
        child("close_button").onClick([this] { model().getImpl()->GetOwnerDocument()->Hide(); });
        listen(AudioEventsInfo::GetInstance().onChanged.connect([this] { listEvents(); }));
        listEvents();
    }

    void listEvents() {
        Markup lines;
        for (const std::string& name : AudioEventsInfo::GetInstance().recentEvents())
            lines += markup("<div><val>{}</val></div>", name);
        child("events").setMarkup(lines);
    }
};

} // namespace

void Register() {
    MVCView::Register<NoticePopup>("ok_popup");
    MVCView::Register<NoticePopup>("error_popup");
    MVCView::Register<VideoPopup>("video");
    MVCView::Register<AudioEventsView>(AudioEventsInfo::kViewName);
}

} // namespace veldrane::StandardViews
