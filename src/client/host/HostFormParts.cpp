/*
 * Builds the host's own windows from shared parts. SetUpHostWindow gives the frame, AddFindRow and
 * AddOkCancel place the search row and the button pair, and ShowModalAndFree runs the filled
 * window once and then frees it.
 */
#include "client/host/HostFormParts.h"

using namespace plat;

namespace host {

void SetUpHostWindow(TForm* form, const char* name, TFormBorderStyle border) {
    form->SetName(name);
    form->SetBorderStyle(border);
    form->SetPosition(poScreenCenter);
    form->Font()->SetName("宋体");
    form->Font()->SetHeight(-13);
}

void ShowModalAndFree(TForm* form, const std::function<void()>& fill, const std::function<void(int)>& take) {
    // The watch clears its Target when the form is freed during fill, ShowModal or take, so take
    // and each Free below run only while the form still exists.
    TComponentWatch watch(form);
    try {
        fill();
        const int answer = form->ShowModal();
        if (watch.Target) take(answer);
    } catch (...) {
        if (watch.Target) form->Free();
        throw;
    }
    if (watch.Target) form->Free();
}

TEdit* AddFindRow(TForm* form, int editWidth) {
    auto* lbl = CreateObject<TLabel>(form);
    lbl->SetName("lblFind");
    lbl->SetParent(form);
    lbl->SetBounds(10, 14, 40, 16);
    lbl->SetCaption("查找");
    auto* ed = CreateObject<TEdit>(form);
    ed->SetName("edFind");
    ed->SetParent(form);
    ed->SetBounds(52, 10, editWidth, 22);
    ed->SetText("");
    return ed;
}

TButton* AddButton(TForm* form, const char* name, const char* caption, int left, int top, int width) {
    auto* b = CreateObject<TButton>(form);
    b->SetName(name);
    b->SetParent(form);
    b->SetBounds(left, top, width, 26);
    b->SetCaption(caption);
    return b;
}

void AddOkCancel(TForm* form, TButton*& ok, TButton*& cancel) {
    // Positions are read from the client size now, so it must already be final. With a
    // 400-pixel-wide client, OK spans 220–300, Cancel spans 310–390, and both sit 40 pixels above
    // the bottom.
    int top = form->ClientHeight() - 40;
    ok = AddButton(form, "btnOk", "确定", form->ClientWidth() - 180, top, 80);
    ok->SetDefault(true);
    ok->SetModalResult(mrOk);
    cancel = AddButton(form, "btnCancel", "取消", form->ClientWidth() - 90, top, 80);
    cancel->SetCancel(true);
    cancel->SetModalResult(mrCancel);
}

}  // namespace host
