#pragma once
// Parts the host's own windows share: the search row at the top and the OK/Cancel pair at the
// bottom right (OK is the default button, Cancel answers Esc).
#include <functional>

#include "platform/forms/Forms.h"
#include "platform/widgets/StdCtrls.h"

namespace host {

// The frame every host window starts from: its name and border, centred on the screen, the
// interface font (宋体, 13 pixels).
void SetUpHostWindow(plat::TForm* form, const char* name, plat::TFormBorderStyle border);
// Fills a host window, shows it modally and frees it afterwards, also when filling or showing
// raises (a window freed meanwhile is not freed twice); `take` reads the answer from the modal
// result while the window still exists.
void ShowModalAndFree(plat::TForm* form, const std::function<void()>& fill, const std::function<void(int)>& take);

// A "查找" label and the search edit (named lblFind, edFind) in the form's top row.
plat::TEdit* AddFindRow(plat::TForm* form, int editWidth);
// btnOk "确定" (modal result OK, default) and btnCancel "取消" (Cancel, Esc) at the bottom right.
void AddOkCancel(plat::TForm* form, plat::TButton*& ok, plat::TButton*& cancel);
// A button of the form at the given place.
plat::TButton* AddButton(plat::TForm* form, const char* name, const char* caption, int left, int top, int width);

}  // namespace host
