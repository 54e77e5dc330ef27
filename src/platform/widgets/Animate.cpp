/*
 * An animation control that shows frames from one of three sources: a built-in clip drawn when it
 * opens, a bitmap resource, or a file. A resource or file picture must be a horizontal strip of
 * square frames. The source setters exclude one another: each clears the others and then opens or
 * closes. While loading, only the values are stored, and Loaded opens the clip keeping the
 * streamed frame range and applies a deferred Active. Play, Stop, Seek and Reset set the current
 * frame and the active flag. NextFrame advances by one tick driven from outside, and Paint draws
 * the current frame. Frame numbers run from 1.
 */
#include "platform/widgets/Animate.h"

#include <algorithm>
#include <cmath>

#include "platform/classes/Resources.h"
#include "platform/graphics/Canvas.h"

namespace plat {

PLAT_DEFINE_ENUM(TCommonAVI, "aviNone", "aviFindFolder", "aviFindFile", "aviFindComputer", "aviCopyFiles",
                 "aviCopyFile", "aviRecycleFile", "aviEmptyRecycle", "aviDeleteFile")

namespace {
// Built-in clips have 12 frames, each 16 by 16 pixels.
constexpr int kClipFrames = 12;
constexpr int kClipSize = 16;
constexpr TColor kClipBack = clFuchsia;  // the transparent colour of the built-in clips

// Frame `i` of a built-in clip: a magnifier circling over a page for the find clips, a page
// travelling from left to right for the others.
void DrawClipFrame(TBitmap& bmp, TCommonAVI clip, int i) {
    TCanvas& c = *bmp.Canvas();
    // The frame is filled with the transparent colour first, so only the drawn shapes show.
    bmp.Fill(kClipBack);
    auto page = [&](int x, int y) {
        c.Brush()->SetColor(clWhite);
        c.FillRect(Bounds(x, y, 7, 9));
        c.Brush()->SetColor(clGray);
        c.FrameRect(Bounds(x, y, 7, 9));
        c.Pen()->SetColor(clGray);
        // Draws three text lines on the page, at y + 2, y + 4 and y + 6.
        for (int l = 2; l < 8; l += 2) {
            c.MoveTo(x + 2, y + l);
            c.LineTo(x + 5, y + l);
        }
    };
    bool find = clip == aviFindFolder || clip == aviFindFile || clip == aviFindComputer;
    if (find) {
        page(2, 3);
        // The angle advances in steps of a twelfth of a circle. At i = 0 the centre is at (12, 6);
        // at i = 3, cos is 0 and sin is 1, so it is at (9, 9).
        double a = i * 2 * 3.14159265358979 / kClipFrames;
        int cx = 9 + static_cast<int>(std::lround(3 * std::cos(a)));
        int cy = 6 + static_cast<int>(std::lround(3 * std::sin(a)));
        c.Pen()->SetColor(clNavy);
        c.Pen()->SetWidth(1);
        c.Polyline({{cx - 1, cy - 3}, {cx + 1, cy - 3}, {cx + 3, cy - 1}, {cx + 3, cy + 1}, {cx + 1, cy + 3},
                    {cx - 1, cy + 3}, {cx - 3, cy + 1}, {cx - 3, cy - 1}, {cx - 1, cy - 3}});
        c.Pen()->SetWidth(2);
        c.MoveTo(cx + 3, cy + 3);
        // The handle is clipped to 15, the last pixel of the 16-pixel frame.
        c.LineTo(std::min(cx + 6, 15), std::min(cy + 6, 15));
    } else {
        TColor target = clip == aviCopyFiles || clip == aviCopyFile ? clYellow : clGreen;
        c.Brush()->SetColor(target);
        c.FillRect({12, 9, 16, 16});
        // The page's x is i * 9 / 11 in integer arithmetic: i = 0 gives 0, i = 6 gives 4, and i =
        // 11 gives 9.
        page(i * 9 / (kClipFrames - 1), 2);
    }
}
}  // namespace

PLAT_REGISTER_CLASS(TAnimate, TWinControl) {
    b.Publish({"Align"});
    b.Property("Active", &TAnimate::Active, &TAnimate::SetActive).Default(0);
    b.Publish({"Anchors"});
    b.Property("AutoSize", &TAnimate::AutoSize, &TAnimate::SetAutoSize).Default(1);
    b.Property("BorderWidth", &TAnimate::BorderWidth, &TAnimate::SetBorderWidth).Default(0);
    b.Property("Center", &TAnimate::Center, &TAnimate::SetCenter).Default(1);
    b.Publish({"Color"});
    b.Property("CommonAVI", &TAnimate::CommonAVI, &TAnimate::SetCommonAVI).Default(aviNone);
    b.Publish({"DragCursor", "DragKind", "DragMode"});
    b.Property("FileName", &TAnimate::FileName, &TAnimate::SetFileName).TypeName("TFileName");
    b.Publish({"ParentColor", "ParentShowHint", "PopupMenu"});
    b.Property("Repetitions", &TAnimate::Repetitions, &TAnimate::SetRepetitions).Default(0);
    b.Property("ResId", &TAnimate::ResID, &TAnimate::SetResID).Default(0);
    b.Property("ResName", &TAnimate::ResName, &TAnimate::SetResName);
    b.Publish({"ShowHint"});
    b.Property("StartFrame", &TAnimate::StartFrame, &TAnimate::SetStartFrame).TypeName("Smallint").Default(1);
    b.Property("StopFrame", &TAnimate::StopFrame, &TAnimate::SetStopFrame).TypeName("Smallint").Default(0);
    b.Property("Timers", &TAnimate::Timers, &TAnimate::SetTimers).Default(0);
    b.Property("Transparent", &TAnimate::Transparent, &TAnimate::SetTransparent).Default(1);
    b.Publish({"Visible"});
    b.Event("OnClose", &TAnimate::OnClose);
    b.Event("OnOpen", &TAnimate::OnOpen);
    b.Event("OnStart", &TAnimate::OnStart);
    b.Event("OnStop", &TAnimate::OnStop);
}

TAnimate::TAnimate(TComponent* owner) : TWinControl(owner) {
    // The default size is 100 by 80, used until AutoSize fits the control to a clip.
    fWidth = 100;
    fHeight = 80;
}

TAnimate::~TAnimate() = default;

void TAnimate::SetActive(bool v) {
    // During loading, the wanted state is only remembered; Loaded applies it after the clip is
    // open.
    if (IsLoading()) {
        fActiveWanted = v;
        return;
    }
    if (v == fActive) return;
    // Play runs on the stored range and throws when no clip is open or the range does not fit.
    if (v) Play(fStartFrame, fStopFrame, fRepetitions);
    else Stop();
}

void TAnimate::SetCommonAVI(TCommonAVI v) {
    // Only one source stays set, which OpenClip relies on when it tests them in the order
    // built-in, resource, file.
    if (v == fCommonAVI) return;
    fCommonAVI = v;
    fFileName.clear();
    fResName.clear();
    fResID = 0;
    if (IsLoading()) return;
    if (v == aviNone) CloseClip();
    else OpenClip(false);
}

void TAnimate::SetFileName(const std::string& v) {
    if (v == fFileName) return;
    fFileName = v;
    fCommonAVI = aviNone;
    fResName.clear();
    fResID = 0;
    if (IsLoading()) return;
    if (v.empty()) CloseClip();
    else OpenClip(false);
}

void TAnimate::SetResName(const std::string& v) {
    if (v == fResName) return;
    fResName = v;
    fCommonAVI = aviNone;
    fFileName.clear();
    fResID = 0;
    if (IsLoading()) return;
    if (v.empty()) CloseClip();
    else OpenClip(false);
}

void TAnimate::SetResID(int v) {
    if (v == fResID) return;
    fResID = v;
    fCommonAVI = aviNone;
    fFileName.clear();
    fResName.clear();
    if (IsLoading()) return;
    if (v == 0) CloseClip();
    else OpenClip(false);
}

void TAnimate::SetOpen(bool v) {
    if (v == fOpen) return;
    // Reopening this way resets the frame range to the whole clip.
    if (v) OpenClip(false);
    else CloseClip();
}

void TAnimate::LoadStrip(TBitmap& strip) {
    // Each frame is as wide as the strip is high. For example, a 64 by 16 strip gives 4 frames of
    // 16 by 16. Frames are appended, so the caller clears the list first.
    if (strip.Empty() || strip.Width() % strip.Height() != 0)
        throw EInvalidOperation("The animation picture is not a strip of square frames");
    int n = strip.Width() / strip.Height(), size = strip.Height();
    for (int f = 0; f < n; ++f) {
        auto frame = std::make_unique<TBitmap>(size, size);
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x) frame->SetPixel(x, y, strip.Pixel(f * size + x, y));
        frame->SetTransparentColor(strip.TransparentColor());
        fFrames.push_back(std::move(frame));
    }
}

void TAnimate::OpenClip(bool keepRange) {
    // Stop and clear come first, so a failed load leaves the control closed with no frames. Load
    // errors are rethrown with the clip's name; OnClose is not fired on this path.
    Stop();
    fFrames.clear();
    fOpen = false;
    if (fCommonAVI != aviNone) {
        for (int i = 0; i < kClipFrames; ++i) {
            auto frame = std::make_unique<TBitmap>(kClipSize, kClipSize);
            DrawClipFrame(*frame, fCommonAVI, i);
            frame->SetTransparentColor(kClipBack);
            fFrames.push_back(std::move(frame));
        }
    } else if (!fResName.empty() || fResID != 0) {
        // A resource name wins over the ID; an ID of 101 is looked up as "101".
        std::string name = fResName.empty() ? std::to_string(fResID) : fResName;
        TBitmap strip;
        try {
            strip.LoadFromResourceName(name);
        } catch (const Exception& e) {
            throw EInvalidOperation("Cannot open the animation " + name + ": " + e.what());
        }
        LoadStrip(strip);
    } else if (!fFileName.empty()) {
        TBitmap strip;
        try {
            strip.LoadFromFile(fFileName);
        } catch (const Exception& e) {
            throw EInvalidOperation("Cannot open the animation " + fFileName + ": " + e.what());
        }
        LoadStrip(strip);
    } else {
        throw EInvalidOperation("Cannot open the animation: no clip, resource or file is given");
    }
    fOpen = true;
    // Every path that gets here has put in at least one frame, and all frames share the first
    // frame's size.
    fFrameWidth = fFrames.front()->Width();
    fFrameHeight = fFrames.front()->Height();
    int n = FrameCount();
    // Loaded passes keepRange so that streamed StartFrame and StopFrame survive. With 12 frames, a
    // start of 15 becomes 12, and a stop of 0 or 20 becomes 12.
    if (!keepRange) {
        fStartFrame = 1;
        fStopFrame = n;
    }
    fStartFrame = std::clamp(fStartFrame, 1, n);
    if (fStopFrame <= 0 || fStopFrame > n) fStopFrame = n;
    fFrame = fStartFrame;
    AdjustSize();
    Invalidate();
    OnOpen(this);
}

void TAnimate::CloseClip() {
    // Closing an already closed control does nothing and fires no OnClose.
    if (!fOpen) return;
    Stop();
    fFrames.clear();
    fOpen = false;
    fFrame = 0;
    fFrameWidth = fFrameHeight = 0;
    Invalidate();
    OnClose(this);
}

void TAnimate::CheckOpen() {
    if (!fOpen) throw EInvalidOperation("Cannot play an animation that has no clip open");
}

void TAnimate::Loaded() {
    TWinControl::Loaded();
    if (fCommonAVI != aviNone || !fResName.empty() || fResID != 0 || !fFileName.empty()) OpenClip(true);
    if (fActiveWanted) {
        fActiveWanted = false;
        SetActive(true);
    }
}

void TAnimate::SetStartFrame(int v) {
    if (v == fStartFrame) return;
    fStartFrame = v;
    // Changing the range or repetition count while playing restarts from the start frame through
    // Play, which throws if the range no longer fits.
    if (fActive) Play(fStartFrame, fStopFrame, fRepetitions);
}

void TAnimate::SetStopFrame(int v) {
    if (v == fStopFrame) return;
    fStopFrame = v;
    if (fActive) Play(fStartFrame, fStopFrame, fRepetitions);
}

void TAnimate::SetRepetitions(int v) {
    if (v == fRepetitions) return;
    fRepetitions = v;
    if (fActive) Play(fStartFrame, fStopFrame, fRepetitions);
}

void TAnimate::SetAutoSize(bool v) {
    if (v == fAutoSize) return;
    fAutoSize = v;
    AdjustSize();
}

void TAnimate::SetCenter(bool v) {
    if (v == fCenter) return;
    fCenter = v;
    Invalidate();
}

void TAnimate::SetTransparent(bool v) {
    if (v == fTransparent) return;
    fTransparent = v;
    Invalidate();
}

void TAnimate::SetBorderWidth(int v) {
    // Negative widths are ignored.
    if (v < 0 || v == fBorderWidth) return;
    fBorderWidth = v;
    AdjustSize();
}

void TAnimate::AdjustSize() {
    // With a 16-pixel frame and a border of 2, AutoSize sets the control to 20 by 20.
    if (fAutoSize && fOpen && !IsLoading())
        SetBounds(fLeft, fTop, fFrameWidth + 2 * fBorderWidth, fFrameHeight + 2 * fBorderWidth);
}

void TAnimate::Play(int fromFrame, int toFrame, int count) {
    CheckOpen();
    int n = FrameCount();
    // With 12 frames, Play(1, 12, 0) is accepted and Play(5, 3, 0) throws. The pass counter
    // restarts at 0, and a count of 0 repeats without end because NextFrame stops only when
    // fRepetitions > 0.
    if (fromFrame < 1 || toFrame > n || fromFrame > toFrame)
        throw EInvalidOperation("Frames " + std::to_string(fromFrame) + " to " + std::to_string(toFrame) +
                                " are outside the animation's " + std::to_string(n) + " frames");
    fStartFrame = fromFrame;
    fStopFrame = toFrame;
    fRepetitions = count;
    fPlayed = 0;
    fFrame = fromFrame;
    fActive = true;
    Invalidate();
    OnStart(this);
}

void TAnimate::Stop() {
    if (!fActive) return;
    fActive = false;
    Invalidate();
    OnStop(this);
}

void TAnimate::Seek(int frame) {
    CheckOpen();
    if (frame < 1 || frame > FrameCount())
        throw EInvalidOperation("Frame " + std::to_string(frame) + " is outside the animation's " +
                                std::to_string(FrameCount()) + " frames");
    Stop();
    fFrame = frame;
    Invalidate();
}

void TAnimate::Reset() {
    CheckOpen();
    Stop();
    fStartFrame = 1;
    fStopFrame = FrameCount();
    fRepetitions = 0;
    fFrame = 1;
    Invalidate();
}

void TAnimate::NextFrame() {
    if (!fActive) return;
    // With frames 1 to 3 and 2 repetitions, the shown frames are 1, 2, 3, 1, 2, 3. Playback then
    // stops with frame 3 still showing.
    if (fFrame < fStopFrame) {
        ++fFrame;
    } else if (fRepetitions > 0 && ++fPlayed >= fRepetitions) {
        Stop();
        return;
    } else {
        fFrame = fStartFrame;
    }
    Invalidate();
}

const TBitmap* TAnimate::FrameBitmap(int frame) const {
    // Frame numbers start at 1; out of range gives nullptr.
    if (frame < 1 || frame > FrameCount()) return nullptr;
    return fFrames[static_cast<size_t>(frame) - 1].get();
}

void TAnimate::Paint(TCanvas& canvas) {
    if (!fTransparent) {
        canvas.Brush()->SetStyle(bsSolid);
        canvas.Brush()->SetColor(fColor);
        canvas.FillRect({0, 0, fWidth, fHeight});
    }
    // A closed control has fFrame 0, so only the background, if any, is painted.
    TBitmap* frame = fFrame >= 1 && fFrame <= FrameCount() ? fFrames[static_cast<size_t>(fFrame) - 1].get() : nullptr;
    if (!frame) return;
    int x = fBorderWidth, y = fBorderWidth;
    if (fCenter) {
        // Centring ignores the border. A 16-pixel frame in 100 by 80 is drawn at (42, 32).
        x = (fWidth - frame->Width()) / 2;
        y = (fHeight - frame->Height()) / 2;
    }
    // Transparency is set on the frame at every paint so that it follows the Transparent property.
    frame->SetTransparent(fTransparent);
    canvas.Draw(x, y, frame);
}

}  // namespace plat
