// xqhost-qt.so: what erp-host needs of Qt itself, loaded only when wanted so headless runs never
// load Qt otherwise:
// - pictures of a model form for scripted runs (the "render" command): in a headless run the form
//   is shown through the Qt widgetset on the offscreen platform for the moment of the picture and
//   the widgetset that was installed is put back afterwards;
// - steps of a script in real windows, each run from a Qt timer of its own, so the step that
//   opens a modal form is followed by steps in the loop that form runs.
#include <QApplication>
#include <QTimer>
#include <QImage>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "client/host/Transcript.h"
#include "platform/forms/Forms.h"
#include "platform/headless/HeadlessWidgetSet.h"
#include "platform/qt/QtWidgetSet.h"

using namespace plat;

namespace {

std::unique_ptr<TWidgetSet> gKeptQt;  // made once, swapped in for each picture

void Describe(TComponent* c, std::vector<std::string>& out) {
    std::string j = "{\"name\":" + host::JsonText(c->Name()) + ",\"class\":" + host::JsonText(c->ClassName());
    if (auto* ctl = dynamic_cast<TControl*>(c)) {
        j += ",\"parent\":" + (ctl->Parent() ? host::JsonText(ctl->Parent()->Name()) : std::string("null"));
        j += ",\"left\":" + std::to_string(ctl->Left()) + ",\"top\":" + std::to_string(ctl->Top()) +
             ",\"width\":" + std::to_string(ctl->Width()) + ",\"height\":" + std::to_string(ctl->Height());
        j += std::string(",\"visible\":") + (ctl->Visible() ? "true" : "false") + ",\"enabled\":" + (ctl->Enabled() ? "true" : "false");
        j += ",\"text\":" + host::JsonText(ctl->Caption());
    } else {
        j += ",\"parent\":null";
    }
    out.push_back(j + "}");
    for (int i = 0; i < c->ComponentCount(); ++i) Describe(c->Components(i), out);
}

// Peers were dropped when the widgetset changed; the handles stayed, so make every peer again,
// parents first.
void MakePeers(TWinControl* control) {
    control->Peer();
    for (int i = 0; i < control->ControlCount(); ++i)
        if (auto* w = dynamic_cast<TWinControl*>(control->Controls(i))) MakePeers(w);
}

void Fail(char* error, int size, const std::string& why) {
    if (size > 0) {
        std::strncpy(error, why.c_str(), static_cast<size_t>(size - 1));
        error[size - 1] = 0;
    }
}

}  // namespace

extern "C" __attribute__((visibility("default"))) int xq_host_render(TCustomForm* form, const char* png,
                                                                     const char* layout, char* error, int errorSize) {
    try {
        bool wasQt = WidgetSet().Name() == "qt";
        std::unique_ptr<TWidgetSet> previous;
        if (!wasQt) {
            if (!QCoreApplication::instance()) {
                setenv("QT_QPA_PLATFORM", "offscreen", 1);
                EnsureQtRuntimeFolder();  // no runtime-folder warning in batch runs
                static int argc = 1;
                static char name[] = "erp-host";
                static char* argv[] = {name, nullptr};
                new QApplication(argc, argv);  // lives as long as the process
            }
            if (gKeptQt) {
                previous = SetWidgetSet(std::move(gKeptQt));
            } else {
                // The first time: the platform's installer makes the Qt widgetset known to the
                // Qt layer; the installed one is taken out first so it survives.
                previous = SetWidgetSet(std::make_unique<THeadlessWidgetSet>());
                if (!InstallQtWidgetSet()) {
                    SetWidgetSet(std::move(previous));
                    Fail(error, errorSize, "the Qt widgetset could not start for the picture");
                    return 0;
                }
            }
        }
        struct TRestore {
            std::unique_ptr<TWidgetSet>& Previous;
            bool WasQt;
            ~TRestore() {
                if (!WasQt) gKeptQt = SetWidgetSet(std::move(Previous));
            }
        } restore{previous, wasQt};
        form->CreateHandlesDeep();
        MakePeers(form);
        QImage img = RenderFormImage(*form);
        if (!img.save(QString::fromUtf8(png), "PNG")) {
            Fail(error, errorSize, std::string("cannot write the picture ") + png);
            return 0;
        }
        if (layout && *layout) {
            std::vector<std::string> items;
            Describe(form, items);
            std::ofstream js(layout, std::ios::binary | std::ios::trunc);
            js << "[\n";
            for (size_t i = 0; i < items.size(); ++i) js << "  " << items[i] << (i + 1 < items.size() ? ",\n" : "\n");
            js << "]\n";
            if (!js) {
                Fail(error, errorSize, std::string("cannot write the layout ") + layout);
                return 0;
            }
        }
        return 1;
    } catch (const std::exception& e) {
        Fail(error, errorSize, e.what());
        return 0;
    }
}

extern "C" __attribute__((visibility("default"))) void xq_host_schedule(void (*step)(void*), void* data, int ms) {
    QTimer::singleShot(ms, [step, data] { step(data); });
}
