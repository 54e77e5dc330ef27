#pragma once
// The peer of an edit (TCustomEdit and its descendants: masked edits, the option controls' edits):
// a QLineEdit showing the model's text, maximum length, caret and selection. Keys reach the model,
// which edits the text; the line edit only shows it.
#include "platform/qt/QtPeer.h"

namespace plat {

class TQtEditPeer : public TQtPeer {
public:
    explicit TQtEditPeer(TWinControl* control);
    void SyncCaret() override;
    bool TakesTextInput() const override { return true; }

protected:
    // For kinds that show an edit through a line edit of their own (`lineEdit`, a QLineEdit).
    TQtEditPeer(TWinControl* control, QWidget* lineEdit) : TQtPeer(control, lineEdit) {}
    void SyncText() override;
    void AdjustPalette(QPalette& palette, const QColor& back) override;
};

}  // namespace plat
