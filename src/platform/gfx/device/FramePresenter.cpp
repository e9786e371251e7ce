#include "platform/gfx/device/FramePresenter.h"

#include "base/Numbers.h"

namespace veldrane::gfx {
namespace {

/// Past this share of the output, redrawing all of it costs no more than redrawing its damaged parts one by one.
constexpr double kMostToRedrawInPart = 0.5;

} // namespace

bool FramePresenter::present(SizeF size, const Affine& placement, SizeF pixels,
                             const std::function<void(Canvas&)>& paint) {
    _recorder.begin();
    Canvas canvas(&_recorder, size, placement);
    _recorder.clear(nullptr, kBlack);
    paint(canvas);
    canvas.flush();

    const Screen::Output output = _screen.retainOutput(toInt(pixels.w), toInt(pixels.h));
    const bool whole = std::exchange(_mustRepaint, false) || output == Screen::Output::New;
    const double mostPixels = output == Screen::Output::Kept ? kMostToRedrawInPart * pixels.w * pixels.h : 0;
    // Only an output that keeps its pixels is drawn in parts, and so over a backdrop that may be copied there.
    if (output == Screen::Output::Unavailable)
        _recorder.keepBackdrop(0, 0);
    else
        _recorder.keepBackdrop(toInt(pixels.w), toInt(pixels.h));
    const Damage damage = whole ? Damage::Everything() : _recorder.damage(mostPixels);
    if (damage.isNone())
        return false;
    // Past the limit, the output is drawn again as one damaged part the size of all of it: what an opaque rectangle
    // over the whole hides is then left out, and targets, which are as they were, are left alone.
    if (damage.isPastLimit && output == Screen::Output::Kept)
        _recorder.replay(_screen, {.rects = {{0, 0, toInt(pixels.w), toInt(pixels.h)}}});
    else
        _recorder.replay(_screen, damage);
    _screen.present(damage);
    return true;
}

} // namespace veldrane::gfx
