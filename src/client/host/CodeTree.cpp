/*
 * Runs a modal picker that shows a flat list of codes as a tree. Fill builds the nodes and stores
 * each node's list index as its Data, so ChooseCode, SelectedCode and the search handler can map a
 * node back to its entry in fCodes; fCodes must therefore stay as Fill set it for as long as those
 * nodes exist. ShowCodeTree creates the form, fills it before showing it, and hands back the
 * selected code only when the dialog ends with OK.
 */
#include "client/host/CodeTree.h"

#include "client/host/HostFormParts.h"

#include <map>

#include "platform/core/Exceptions.h"
#include "platform/core/SysUtils.h"

using namespace plat;

namespace host {

PLAT_REGISTER_CLASS(TfrmCodeTree, TForm) {}

TfrmCodeTree::TfrmCodeTree(TComponent* owner) : TForm(owner, 0) {
    SetUpHostWindow(this, "frmCodeTree", bsSizeable);
    SetBounds(0, 0, 360, 440);

    edFind = AddFindRow(this, 180);
    edFind->OnChange = TNotifyEvent::Of<&TfrmCodeTree::edFindChange>(this);

    tvCodes = CreateObject<TTreeView>(this);
    tvCodes->SetName("tvCodes");
    tvCodes->SetParent(this);
    // The tree starts at y 40 and its height is the client height minus 90, so its bottom edge
    // sits 50 pixels above the bottom of the client area.
    tvCodes->SetBounds(10, 40, ClientWidth() - 20, ClientHeight() - 90);
    tvCodes->SetHideSelection(false);
    tvCodes->SetReadOnly(true);
    tvCodes->OnDblClick = TNotifyEvent::Of<&TfrmCodeTree::tvCodesDblClick>(this);

    AddOkCancel(this, btnOk, btnCancel);
}

void TfrmCodeTree::Fill(const std::string& caption, const std::vector<TTreeCode>& codes, const std::string& startCode) {
    SetCaption(caption);
    fCodes = codes;
    std::map<std::string, TTreeNode*> nodes;
    tvCodes->Items()->BeginUpdate();
    // Parents may come after their children: add in passes until nothing more attaches.
    std::vector<bool> added(codes.size(), false);
    bool progress = true;
    while (progress) {
        progress = false;
        for (size_t i = 0; i < codes.size(); ++i) {
            if (added[i]) continue;
            auto parent = nodes.find(codes[i].Parent);
            // A code counts as a top node when its parent is empty or names no code in the list,
            // so a dangling parent still shows the code at the root instead of dropping it.
            bool top = codes[i].Parent.empty() || std::none_of(codes.begin(), codes.end(), [&](const TTreeCode& c) {
                           return c.Code == codes[i].Parent;
                       });
            // Each pass attaches only the codes whose parent node already exists, and the loop
            // stops after a pass that adds nothing.
            if (!top && parent == nodes.end()) continue;
            // The node text is the code and the name joined by two spaces, e.g. "4100  Rent".
            TTreeNode* node = top ? tvCodes->Items()->Add(nullptr, codes[i].Code + "  " + codes[i].Name)
                                  : tvCodes->Items()->AddChild(parent->second, codes[i].Code + "  " + codes[i].Name);
            // The index into codes, which is also the index into fCodes, is what every later
            // lookup reads back from the node.
            node->SetData(static_cast<intptr_t>(i));
            nodes[codes[i].Code] = node;
            added[i] = true;
            progress = true;
        }
    }
    tvCodes->Items()->EndUpdate();
    tvCodes->FullExpand();
    // The start code is selected when it was placed in the tree; otherwise the first item in tree
    // order is selected, and an empty list selects nothing.
    if (!startCode.empty() && nodes.count(startCode)) tvCodes->SetSelected(nodes[startCode]);
    else if (tvCodes->Items()->Count() > 0) tvCodes->SetSelected(tvCodes->Items()->Item(0));
}

void TfrmCodeTree::ChooseCode(const std::string& code) {
    // Walks the items in tree order and selects the first node whose code matches.
    for (int i = 0; i < tvCodes->Items()->Count(); ++i) {
        TTreeNode* n = tvCodes->Items()->Item(i);
        if (fCodes[static_cast<size_t>(n->Data())].Code == code) {
            tvCodes->SetSelected(n);
            return;
        }
    }
    throw Exception("the code tree \"" + Caption() + "\" has no code \"" + code + "\"");
}

std::string TfrmCodeTree::SelectedCode() const {
    TTreeNode* n = tvCodes->Selected();
    return n ? fCodes[static_cast<size_t>(n->Data())].Code : std::string();
}

void TfrmCodeTree::edFindChange(TObject*) {
    std::string text = Trim(edFind->Text());
    // Clearing the field keeps the current selection.
    if (text.empty()) return;
    for (int pass = 0; pass < 2; ++pass)
        for (int i = 0; i < tvCodes->Items()->Count(); ++i) {
            TTreeNode* n = tvCodes->Items()->Item(i);
            const TTreeCode& c = fCodes[static_cast<size_t>(n->Data())];
            // The first pass looks for a prefix and the second for a substring, both
            // case-sensitive. Typing "12" with "5120" earlier in the tree and "1200" later selects
            // "1200", because the prefix pass runs over every node before any substring test is
            // made.
            bool hit = pass == 0 ? (c.Code.rfind(text, 0) == 0 || c.Name.rfind(text, 0) == 0)
                                 : (c.Code.find(text) != std::string::npos || c.Name.find(text) != std::string::npos);
            if (hit) {
                tvCodes->SetSelected(n);
                return;
            }
        }
}

void TfrmCodeTree::tvCodesDblClick(TObject*) {
    // A double click on empty space, with nothing selected, leaves the dialog open.
    if (tvCodes->Selected()) SetModalResult(mrOk);
}

std::optional<std::string> ShowCodeTree(const std::string& caption, const std::vector<TTreeCode>& codes,
                                        const std::string& startCode) {
    auto* form = CreateObject<TfrmCodeTree>(nullptr);
    std::optional<std::string> result;
    ShowModalAndFree(
        form, [&] { form->Fill(caption, codes, startCode); },
        [&](int answer) {
            // An OK answer with no node selected yields no result, the same as cancelling.
            if (answer == mrOk && !form->SelectedCode().empty()) result = form->SelectedCode();
        });
    return result;
}

}  // namespace host
