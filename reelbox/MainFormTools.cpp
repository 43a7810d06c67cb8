// The File menu's Open and Favorites, full screen, capture and wallpaper, the file association, the Help
// menu and the Tools menu.
#include "reelbox/MainForm.h"

#include "platform/UiSeam.h"
#include "platform/widgets/ListView.h"
#include "reelbox/MovieList.h"
#include "reelbox/UnitConvert.h"
#include "reelbox/UnitScreensaver.h"

#include <QLineEdit>

#include <memory>

void TForm1::MnuExe2swfClick() {
    ShowDialogPaused([](QWidget* owner) { return new TFrmConvert(owner); });
}

void TForm1::TbnConvertClick() {
    MnuExe2swfClick();
}

void TForm1::PopConvertClick() {
    const QList<ListItem> rows = lvw->SelectedItems();
    if (rows.isEmpty())
        return;
    const auto form = std::make_unique<TFrmConvert>(this);
    for (const ListItem& row : rows)
        form->AddRow(RowPath(row.Caption()), OperationForListed(row.Caption()));
    ui().ShowModal(form.get());
}

void TForm1::MnuScreensaverMakerClick() {
    ShowDialogPaused([](QWidget* owner) { return new TFrmScreensaver(owner); });
}

void TForm1::TbnScreensaverClick() {
    MnuScreensaverMakerClick();
}

void TForm1::PopScreensaverMakerClick() {
    const ListItem row = lvw->Selected();
    if (!row)
        return;
    const auto form = std::make_unique<TFrmScreensaver>(this);
    form->Edtfilename->setText(RowPath(row.Caption()));
    ui().ShowModal(form.get());
}
