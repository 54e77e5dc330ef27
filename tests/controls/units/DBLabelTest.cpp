// The attached label: placement on four sides with clamping, and the uniqueness rule.
#include <gtest/gtest.h>

#include "controls/DBLabel.h"
#include "platform/widgets/Dialogs.h"
#include "platform/forms/Forms.h"

using namespace plat;
using namespace qm;

namespace {

// Fixture with a form holding an edit and a label. AutoSize is off so each case's label size stays
// as given. The dialog transcript is cleared so each test sees only its own dialogs.
class DBLabelTest : public testing::Test {
protected:
    void SetUp() override {
        Form = CreateObject<TForm>(nullptr, 0);
        Edit = CreateObject<TEdit>(Form);
        Edit->SetParent(Form);
        Label = CreateObject<TDBLabel>(Form);
        Label->SetParent(Form);
        Label->SetAutoSize(false);
        ClearDialogTranscript();
    }
    void TearDown() override { Form->Free(); }
    TForm* Form = nullptr;
    TEdit* Edit = nullptr;
    TDBLabel* Label = nullptr;
};

// A new label defaults to the left side, a gap of 4, and both automatic placement and automatic
// caption on.
TEST_F(DBLabelTest, NewLabel) {
    auto* l = CreateObject<TDBLabel>(Form);
    EXPECT_EQ(l->Caption(), "挂靠标签");
    EXPECT_EQ(l->Pos(), psLeft);
    EXPECT_EQ(l->Gap(), 4);
    EXPECT_TRUE(l->AutoAlign());
    EXPECT_TRUE(l->AutoCaption());
}

// One placement case: the side, the edit's bounds, the label's size, and the Left and Top expected
// once the label is bound.
struct PlaceCase {
    TPos Pos;
    TRect EditBounds;  // left, top, width, height
    int LabelW, LabelH;
    int Left, Top;
};

// On the left, Left = 130 - 104 - 4 = 22, and a negative result is clamped to 0. On the right,
// Left = 130 + 132 + 4 = 266. Above, Top = 40 - 13 - 4 = 23, or 0 when negative. Below, Top = 9 +
// 21 + 4 = 34. Above and below, Left is the edit's Left.
TEST_F(DBLabelTest, PlacesItselfBesideTheControl) {
    const PlaceCase cases[] = {
        {psLeft, {130, 9, 132, 21}, 104, 13, 22, 13},   // 9 + 10 - 6
        {psLeft, {50, 9, 132, 21}, 104, 13, 0, 13},     // would be -58
        {psLeft, {130, 9, 132, 21}, 104, 21, 22, 9},    // same height: the edit's top
        {psRight, {130, 9, 132, 21}, 40, 13, 266, 13},
        {psTop, {130, 9, 132, 21}, 40, 13, 130, 0},     // 9 - 13 - 4 clamped
        {psTop, {130, 40, 132, 21}, 40, 13, 130, 23},
        {psBottom, {130, 9, 132, 21}, 40, 13, 130, 34},
    };
    for (const auto& c : cases) {
        // The side's number tells failing cases apart in the output; several cases share psLeft.
        SCOPED_TRACE(static_cast<int>(c.Pos));
        // The label is unbound first because binding the control it already has is refused
        // silently and would not place it again.
        Label->SetFocusControl(nullptr);
        // The edit and the label are sized before binding, since the label is placed when it is
        // bound.
        Edit->SetBounds(c.EditBounds.Left, c.EditBounds.Top, c.EditBounds.Right, c.EditBounds.Bottom);
        Label->SetBounds(0, 0, c.LabelW, c.LabelH);
        Label->SetPos(c.Pos);
        Label->SetFocusControl(Edit);
        EXPECT_EQ(Label->Left(), c.Left);
        EXPECT_EQ(Label->Top(), c.Top);
    }
}

// With AutoAlign off, binding still stores the control but leaves the label's bounds alone.
TEST_F(DBLabelTest, AutoAlignOffLeavesTheLabel) {
    Label->SetAutoAlign(false);
    Label->SetBounds(300, 300, 40, 13);
    Edit->SetBounds(130, 9, 132, 21);
    Label->SetFocusControl(Edit);
    EXPECT_EQ(Label->Left(), 300);
    EXPECT_EQ(Label->FocusControl(), Edit);
}

TEST_F(DBLabelTest, SecondLabelForTheSameControlIsRefused) {
    Label->SetFocusControl(Edit);
    auto* other = CreateObject<TDBLabel>(Form);
    other->SetParent(Form);
    other->SetFocusControl(Edit);
    EXPECT_EQ(other->FocusControl(), nullptr);
    // Exactly one error dialog is raised, and the second label stays unbound.
    ASSERT_EQ(DialogTranscript().size(), 1u);
    EXPECT_EQ(DialogTranscript()[0].Kind, "error");
    EXPECT_EQ(DialogTranscript()[0].Text, "不能同时有两个 DBLabel 指到同一个 Control.");
    // Binding the same control again is refused silently.
    Label->SetFocusControl(Edit);
    EXPECT_EQ(DialogTranscript().size(), 1u);
    // Once the first label lets go of the control, the other label may bind it.
    Label->SetFocusControl(nullptr);
    other->SetFocusControl(Edit);
    EXPECT_EQ(other->FocusControl(), Edit);
}

}  // namespace

#include "platform/widgets/DBCtrls.h"

namespace {

// A data-aware edit leads to its field through DataSource and DataField, and the field's
// DisplayLabel becomes the caption.
TEST_F(DBLabelTest, CaptionFromTheFieldOfADataAwareControl) {
    auto* ds = CreateObject<TDataSet>(Form);
    auto* field = CreateObject<TStringField>(Form);
    field->SetFieldName("DeptNo");
    field->SetDisplayLabel("部门编号");
    field->SetDataSet(ds);
    auto* src = CreateObject<TDataSource>(Form);
    src->SetDataSet(ds);
    auto* dbEdit = CreateObject<TDBEdit>(Form);
    dbEdit->SetParent(Form);
    dbEdit->SetDataSource(src);
    dbEdit->SetDataField("DeptNo");
    Label->SetFocusControl(dbEdit);
    EXPECT_EQ(Label->Caption(), "部门编号");
    // A field the data set lacks leaves the caption; so does a plain edit.
    Label->SetCaption("x");
    dbEdit->SetDataField("Nothing");
    // RefreshCaption reads the bound control's field again. With no field of that name, the
    // caption "x" set just before stays.
    Label->RefreshCaption();
    EXPECT_EQ(Label->Caption(), "x");
    // A plain edit has no field, so binding it leaves the caption as it is.
    Label->SetFocusControl(Edit);
    EXPECT_EQ(Label->Caption(), "x");
}

// Binding stores the control, refreshes the caption and only then places the label: a label that
// does not place itself still takes the field's display label.
TEST_F(DBLabelTest, CaptionFollowsTheFieldAlsoWithoutAutoAlign) {
    auto* ds = CreateObject<TDataSet>(Form);
    auto* field = CreateObject<TStringField>(Form);
    field->SetFieldName("EmpNo");
    field->SetDisplayLabel("员工编号");
    field->SetDataSet(ds);
    auto* src = CreateObject<TDataSource>(Form);
    src->SetDataSet(ds);
    auto* dbEdit = CreateObject<TDBEdit>(Form);
    dbEdit->SetParent(Form);
    dbEdit->SetBounds(130, 9, 132, 21);
    dbEdit->SetDataSource(src);
    dbEdit->SetDataField("EmpNo");
    // Placement is switched off before binding, so only the caption can change.
    Label->SetAutoAlign(false);
    Label->SetBounds(300, 300, 40, 13);
    Label->SetFocusControl(dbEdit);
    EXPECT_EQ(Label->Caption(), "员工编号");
    EXPECT_EQ(Label->Left(), 300);
    EXPECT_EQ(Label->Top(), 300);
}

}  // namespace
