#include "platform/forms/WidgetSet.h"

#include <list>

#include "platform/core/Exceptions.h"
#include "platform/forms/Forms.h"

namespace plat {

void TWidgetSet::RegisterPeerClass(const TClassInfo& cls, TPeerFactory factory) { fPeerClasses[&cls] = std::move(factory); }

const TClassInfo* TWidgetSet::PeerClassFor(const TClassInfo& cls) const {
    for (auto* c = &cls; c; c = c->Parent)
        if (fPeerClasses.count(c)) return c;
    return nullptr;
}

std::unique_ptr<TWidgetPeer> TWidgetSet::CreatePeer(TWinControl* control) {
    const TClassInfo* c = PeerClassFor(*control->ClassType());
    if (!c) return nullptr;
    return fPeerClasses.at(c)(control);
}

namespace {
std::map<const TClassInfo*, TNativeLookEntry>& NativeLooks() {
    static std::map<const TClassInfo*, TNativeLookEntry> m;
    return m;
}
}  // namespace

void RegisterNativeLook(const TClassInfo& cls, TNativeLook look, TPaintOver paintOver) {
    NativeLooks()[&cls] = TNativeLookEntry{look, std::move(paintOver)};
}

void UnregisterNativeLook(const TClassInfo& cls) { NativeLooks().erase(&cls); }

const TNativeLookEntry* NativeLookOf(const TClassInfo& cls) {
    auto it = NativeLooks().find(&cls);
    return it == NativeLooks().end() ? nullptr : &it->second;
}

namespace {
std::unique_ptr<TWidgetSet>& Current() {
    static std::unique_ptr<TWidgetSet> ws;
    return ws;
}
TWidgetSetFactory& DefaultFactory() {
    static TWidgetSetFactory f;
    return f;
}
}  // namespace

void SetDefaultWidgetSet(TWidgetSetFactory factory) { DefaultFactory() = std::move(factory); }

namespace {
// Canvases and bitmaps (the graphics floor, below this one) measure text as the installed
// widgetset does.
struct TWidgetSetTextMeasure {
    TWidgetSetTextMeasure() {
        SetTextMeasure([](const TFont& font, const std::string& text) { return WidgetSet().TextExtent(font, text); });
    }
};
const TWidgetSetTextMeasure gWidgetSetTextMeasure;
}  // namespace

TWidgetSet& WidgetSet() {
    auto& ws = Current();
    if (!ws) {
        if (!DefaultFactory())
            throw EInvalidOperation("No widgetset is installed and none registered as the default; "
                                    "link the platform library whole (its headless widgetset registers itself)");
        ws = DefaultFactory()();
    }
    return *ws;
}

namespace {
void MakePeersDown(TWinControl* control) {
    if (!control->HandleAllocated()) return;
    control->Peer();
    for (int i = 0; i < control->ControlCount(); ++i)
        if (auto* w = dynamic_cast<TWinControl*>(control->Controls(i))) MakePeersDown(w);
}

// Children first, so a parent that arranges its children by their sizes sees the new ones.
void TextMetricsChanged(TControl* control) {
    TComponentWatch watch(control);
    if (auto* w = dynamic_cast<TWinControl*>(control)) {
        std::list<TComponentWatch> children;  // watches stay where they were made
        for (int i = 0; i < w->ControlCount(); ++i) children.emplace_back(w->Controls(i));
        for (auto& c : children)
            if (c.Target) TextMetricsChanged(static_cast<TControl*>(c.Target));
    }
    if (watch.Target) control->Perform(CM_FONTCHANGED, 0, 0);
}
}  // namespace

std::unique_ptr<TWidgetSet> SetWidgetSet(std::unique_ptr<TWidgetSet> ws) {
    // Peers belong to the widgetset that made them: drop them (handles stay valid).
    for (int i = 0; i < Screen->FormCount(); ++i) {
        TCustomForm* f = Screen->Forms(i);
        f->DropPeers();
    }
    std::swap(Current(), ws);
    // Sizes measured from text follow the widgetset that draws it. The new peers are made first,
    // parents before children, so a control measured again never makes its parent's peer from
    // inside a child's (a peer being made has no window for its children yet).
    for (int i = 0; i < Screen->FormCount(); ++i) MakePeersDown(Screen->Forms(i));
    std::list<TComponentWatch> forms;
    for (int i = 0; i < Screen->FormCount(); ++i) forms.emplace_back(Screen->Forms(i));
    for (auto& f : forms)
        if (f.Target) TextMetricsChanged(static_cast<TControl*>(f.Target));
    return ws;
}

}  // namespace plat
