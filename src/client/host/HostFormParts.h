#pragma once
// Parts the host's own windows share: the search row at the top and the OK/Cancel pair at the
// bottom right (OK is the default button, Cancel answers Esc).
#include "platform/forms/Forms.h"
#include "platform/widgets/StdCtrls.h"

namespace host {

// A "查找" label and the search edit (named lblFind, edFind) in the form's top row.
plat::TEdit* AddFindRow(plat::TForm* form, int editWidth);
// btnOk "确定" (modal result OK, default) and btnCancel "取消" (Cancel, Esc) at the bottom right.
void AddOkCancel(plat::TForm* form, plat::TButton*& ok, plat::TButton*& cancel);
// A button of the form at the given place.
plat::TButton* AddButton(plat::TForm* form, const char* name, const char* caption, int left, int top, int width);

}  // namespace host
