// Copy, move, rename, delete and select all: the Edit menu and the list's popup.
#include "reelbox/MainForm.h"

#include "platform/FileNames.h"
#include "platform/FileRename.h"
#include "platform/UiSeam.h"
#include "platform/widgets/ListView.h"
#include "reelbox/MovieList.h"
#include "reelbox/UnitFrmCopyMove.h"
#include "reelbox/general.h"

#include <QAbstractItemView>
#include <QAction>
#include <QFile>
#include <QLabel>
#include <QLineEdit>

#include <memory>

void TForm1::MnuEditClick() {
    const bool selected = lvw->SelCount() > 0;
    for (QAction* item : {MnuEditCopy, MnuEditMove, MnuEditRename, MnuEditDelete})
        item->setEnabled(selected);
    MnuEdtSelectall->setEnabled(lvw->Count() > 0);
}

void TForm1::ShowCopyMove(const QString& caption) {
    if (lvw->SelCount() == 0)
        return;
    const std::unique_ptr<TFrmCopyMove> dialog(new TFrmCopyMove(this));
    dialog->setWindowTitle(caption);
    dialog->EdtSource->setText(CurrentFolder);
    if (lvw->SelCount() == 1) {
        dialog->EdtFileName->setText(lvw->Selected().Caption());
    } else {
        dialog->Label1->hide();
        dialog->EdtFileName->hide();
    }
    ui().ShowModal(dialog.get());
}

void TForm1::MnuEditCopyClick() {
    ShowCopyMove(TFrmCopyMove::CopyCaption);
}

void TForm1::MnuEditMoveClick() {
    ShowCopyMove(TFrmCopyMove::MoveCaption);
}

void TForm1::MnuEditRenameClick() {
    lvw->EditCaption(lvw->Selected());
}

void TForm1::MnuEditDeleteClick() {
    if (ui().MessageBox(this, QStringLiteral("Do you really want to delete the selected files?"),
                        QStringLiteral("Delete files"), MsgStyle::OkCancelQuestion) != MsgResult::Ok)
        return;
    for (int i = lvw->Count() - 1; i >= 0; --i) {
        const ListItem row = lvw->Item(i);
        if (!row.Selected())
            continue;
        const QString path = RowPath(row.Caption());
        QFile::remove(path);
        // A file the system would not delete keeps its row, so the list shows what is on disk.
        if (!EntryExists(path))
            lvw->Delete(i);
    }
}

void TForm1::MnuEdtSelectallClick() {
    if (lvw->Count() == 0)
        return;
    lvw->SelectAll();
    lvw->CurrentView()->setFocus();
}

void TForm1::PopCopytoClick() {
    if (lvw->SelCount() > 0)
        MnuEditCopyClick();
}

void TForm1::PopMovetoClick() {
    if (lvw->SelCount() > 0)
        MnuEditMoveClick();
}

void TForm1::PopRenameClick() {
    if (lvw->SelCount() > 0)
        MnuEditRenameClick();
}

void TForm1::PopDeleteClick() {
    if (lvw->SelCount() > 0)
        MnuEditDeleteClick();
}

void TForm1::lvwEdited(const ListItem& Item, QString& S) {
    const QString old = Item.Caption();
    if (!IsValidFileName(S)) {
        ui().MessageBox(this, InvalidFileNameMessage(), QStringLiteral("Error"), MsgStyle::Stop);
        S = old;
        return;
    }
    // A rename the system refuses (the name is taken, the file is gone) leaves the row as the disk is.
    if (S != old && !RenameNoReplace(RowPath(old), RowPath(S)))
        S = old;
}
