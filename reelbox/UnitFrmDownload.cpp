/*
 * Fetches a web page typed by the user, scans its text for movie links into the shared SwfLinks
 * and SwfLinkCount, lists them as checkable rows, and downloads the checked rows one after another
 * into a folder. BtnGoClick fetches the page and calls ScanSwfLinks; BtnDownloadClick walks the
 * rows, calling DownloadedFileName and DownloadMovie for each and writing RowResult into the
 * Result column. Each fetch or scan runs inside a Transfer, which sets m_transferring: meanwhile
 * the event filter swallows clicks and keys on the list, the button handlers return at once, and
 * reject turns a close into an abort plus m_closeRequested, carried out when the Transfer ends.
 * The HTTP client's work callbacks drive the progress bar.
 */
#include "reelbox/UnitFrmDownload.h"

#include "platform/Dialogs.h"
#include "platform/Errors.h"
#include "platform/FileNames.h"
#include "platform/FileSystem.h"
#include "platform/HttpClient.h"
#include "platform/ObjectNames.h"
#include "platform/SystemFolders.h"
#include "platform/UiSeam.h"
#include "platform/widgets/ListView.h"
#include "reelbox/SwfLinks.h"
#include "reelbox/flash.h"

#include <QAbstractItemView>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QStyle>

#include <algorithm>
#include <limits>

QString PageUrl;
QByteArrayList SwfLinks;
int SwfLinkCount = 0;
TFrmDownload* FrmDownload = nullptr;

namespace {
// BtnSelectAllClick tells its two states apart by comparing the button's caption with this text,
// so the caption must only ever be set from these two constants.
const QString SelectAllCaption = QStringLiteral("Select All");
const QString SelectNoneCaption = QStringLiteral("Select None");

// What a row shows once its movie has been fetched: "Done", or the reason it failed (a status without its
// protocol, which the narrow column would cut off).
QString RowResult(bool arrived, QString failure) {
    if (arrived)
        return QStringLiteral("Done");
    // A reason such as "HTTP/1.1 404 Not Found" becomes "Failed: 404 Not Found"; a reason with no
    // space is kept whole.
    if (failure.startsWith(QLatin1StringView("HTTP/")) && failure.contains(u' '))
        failure.remove(0, failure.indexOf(u' ') + 1);
    return QStringLiteral("Failed: ") + failure;
}
} // namespace

// A caption whose name part fails IsBareFileName throws out of the download loop at that row, so
// the later rows are not fetched; the Transfer guard still clears the busy state as the exception
// unwinds.
QString DownloadedFileName(const QString& caption) {
    const QString name = FileNameOf(caption);
    if (!IsBareFileName(name))
        throw AppError(QStringLiteral("Cannot create file \"%1\": not a file name.").arg(caption));
    return name;
}

bool DownloadMovie(HttpClient& http, const QString& url, const QString& path, QString* failure) {
    ReplacingFile file(path);
    if (!file.open())
        throw AppError(QStringLiteral("Cannot create file \"%1\". %2").arg(path, file.errorString()));
    // A part of a movie would be listed and played as if it were one: only a whole one is put in place.
    try {
        http.Get(url, file.file());
    } catch (const HttpAborted&) {
        throw;
    } catch (const HttpError& error) {
        if (failure)
            *failure = error.message();
        return false;
    }
    // A failed commit throws instead of returning false, so it ends the run instead of marking one
    // row.
    if (!file.commit())
        throw AppError(QStringLiteral("Cannot write file \"%1\". %2").arg(path, file.errorString()));
    return true;
}

// Marks the dialog busy for one transfer; a close asked for meanwhile happens when the transfer is over.
class TFrmDownload::Transfer {
public:
    explicit Transfer(TFrmDownload& form) : m_form(form) { m_form.m_transferring = true; }
    // Runs on every way out of the scope, including a return after an abort or an exception, so
    // the busy flag cannot stay set and a pending close is never lost.
    ~Transfer() {
        m_form.m_transferring = false;
        if (m_form.m_closeRequested) {
            m_form.m_closeRequested = false;
            m_form.QDialog::reject();
        }
    }
    // Not copyable: a copy's destructor would clear the busy flag while the original's transfer
    // still runs.
    Transfer(const Transfer&) = delete;
    Transfer& operator=(const Transfer&) = delete;

private:
    TFrmDownload& m_form;
};

TFrmDownload::TFrmDownload(QWidget* owner) : QDialog(owner), m_global(FrmDownload, this) {
    createComponents();
    guarded([this] { FormCreate(); });
}

void TFrmDownload::createComponents() {
    setObjectName(QStringLiteral("FrmDownload"));
    setWindowTitle(QStringLiteral("Download Flash Movies"));
    auto button = [&](const char* name, const QString& caption) {
        return named(new QPushButton(caption), name);
    };
    auto* frame = named(new QWidget, "suiForm1");
    Label1 = named(new QLabel(QStringLiteral("Web page URL: ")), "Label1");
    EdtURL = named(new QLineEdit, "EdtURL");
    BtnGo = button("BtnGo", QStringLiteral("Go"));
    Lvw = named(new ListView, "Lvw");
    Label2 = named(new QLabel(QStringLiteral("Save directory: ")), "Label2");
    EdtDirectory = named(new QLineEdit, "EdtDirectory");
    EdtDirectory->setReadOnly(true);
    BtnSelectFolder = button("BtnSelectFolder", QStringLiteral("..."));
    // A narrow button, as wide as its dots need at a larger font.
    const int dotsRoom = BtnSelectFolder->fontMetrics().horizontalAdvance(BtnSelectFolder->text()) +
                         BtnSelectFolder->style()->pixelMetric(QStyle::PM_ButtonMargin) +
                         2 * BtnSelectFolder->style()->pixelMetric(QStyle::PM_DefaultFrameWidth);
    // The width is the caption's advance plus the style's button margin and two frame widths, but
    // never under 32 pixels.
    BtnSelectFolder->setFixedWidth(std::max(32, dotsRoom));
    BtnDownload = button("BtnDownload", QStringLiteral("Download"));
    BtnSelectAll = button("BtnSelectAll", SelectAllCaption);
    BtnExit = button("BtnExit", QStringLiteral("Exit"));
    ProgressBar1 = named(new QProgressBar, "ProgressBar1");
    // 0 to 100 is the idle range; IdHTTP1WorkBegin replaces the maximum for each transfer and
    // IdHTTP1WorkEnd restores it.
    ProgressBar1->setRange(0, 100);
    ProgressBar1->setTextVisible(true);
    IdHTTP1 = named(new HttpClient(this), "IdHTTP1");

    Lvw->SetViewStyle(ListView::ViewStyle::Report);
    Lvw->SetCheckBoxes(true);
    Lvw->SetGridLines(true);
    Lvw->SetRowSelect(true);
    Lvw->AddColumn(QStringLiteral("File name"), 130);
    Lvw->AddColumn(QStringLiteral("Downloading URL"), 240);
    Lvw->AddColumn(QStringLiteral("Result"), 200);
    // The viewport is filtered as well because mouse events reach it rather than the view; the
    // address box is filtered for Enter.
    for (QObject* watched :
         {static_cast<QObject*>(Lvw->CurrentView()), static_cast<QObject*>(Lvw->CurrentView()->viewport()),
          static_cast<QObject*>(EdtURL)})
        watched->installEventFilter(this);

    auto* grid = new QGridLayout(frame);
    grid->addWidget(Label1, 0, 0);
    grid->addWidget(EdtURL, 0, 1);
    grid->addWidget(BtnGo, 0, 2);
    grid->addWidget(Lvw, 1, 0, 1, 3);
    grid->addWidget(Label2, 2, 0);
    grid->addWidget(EdtDirectory, 2, 1);
    grid->addWidget(BtnSelectFolder, 2, 2);
    grid->addWidget(ProgressBar1, 3, 0, 1, 3);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BtnSelectAll);
    buttons->addWidget(BtnDownload);
    buttons->addWidget(BtnExit);
    grid->addLayout(buttons, 4, 0, 1, 3);
    auto* outer = new QHBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(frame);
    // No default button: Enter in the address box is Go, with the focus moved to Go.
    UseDesktopEnter(this);
    FitDialog(this, QSize(600, 420));

    // Routes each button's clicked signal through connectGuarded to a member handler.
    auto on = [this](QPushButton* sender, void (TFrmDownload::*handler)()) {
        connectGuarded(sender, &QPushButton::clicked, this,
                       [this, handler](auto&&...) { (this->*handler)(); });
    };
    on(BtnGo, &TFrmDownload::BtnGoClick);
    on(BtnDownload, &TFrmDownload::BtnDownloadClick);
    on(BtnSelectAll, &TFrmDownload::BtnSelectAllClick);
    on(BtnSelectFolder, &TFrmDownload::BtnSelectFolderClick);
    on(BtnExit, &TFrmDownload::BtnExitClick);
    IdHTTP1->OnWorkBegin = [this](qint64 expected) { IdHTTP1WorkBegin(expected); };
    IdHTTP1->OnWork = [this](qint64 done) { IdHTTP1Work(done); };
    IdHTTP1->OnWorkEnd = [this] { IdHTTP1WorkEnd(); };
}

bool TFrmDownload::eventFilter(QObject* watched, QEvent* event) {
    if (watched == EdtURL) {
        // Enter is consumed here and acts as Go; every other event reaches the address box, which
        // therefore still takes typing during a transfer.
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                guarded([this, key] { EdtURLKeyDown(key); });
                return true;
            }
        }
        return false;
    }
    // The rows and their checks stay as they are while a download walks them.
    if (m_transferring) {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::KeyPress:
            return true;
        default:
            break;
        }
    }
    return false;
}

// The Download button stays off until a scan lists links, and the last download is forgotten so
// that a dialog closed without any arrival hands nothing over.
void TFrmDownload::FormCreate() {
    ProgressBar1->setValue(0);
    BtnDownload->setEnabled(false);
    EdtDirectory->setText(AppFolder() + QStringLiteral("Download"));
    LastDownloadFolder.clear();
    LastDownloadedMovie.clear();
}

qint64 TFrmDownload::ScanSwfLinks(const QByteArray& text) {
    SwfLinkScanner scanner(text, PageUrl, MaxListedLinks);
    // The close request must be caught inside the loop: the Transfer's destructor clears
    // m_closeRequested as the scope ends.
    bool closed = false;
    {
        // Clicks and keys wait while the scan runs; a close asked for meanwhile ends it with nothing listed.
        Transfer transfer(*this);
        constexpr qsizetype kSlice = 4096;
        // ScanSome's result ends the loop once the scan is done; between slices of 4096 bytes the
        // window handles its events.
        while (!scanner.ScanSome(kSlice) && !(closed = m_closeRequested))
            QCoreApplication::processEvents();
    }
    // A scan ended by a close leaves SwfLinks empty, so no row is listed; the dialog is already
    // closing by then.
    SwfLinks = closed ? QByteArrayList() : scanner.Links();
    SwfLinkCount = int(SwfLinks.size());
    return scanner.LeftOut();
}

void TFrmDownload::BtnGoClick() {
    if (m_transferring)
        return;
    if (TrimBlanks(EdtURL->text()).isEmpty()) {
        ui().MessageBox(this, QStringLiteral("Please enter the web page URL firstly."),
                        QStringLiteral("Error"), MsgStyle::Exclamation);
        return;
    }
    if (!InternetGetConnectedState()) {
        ui().MessageBox(
            this,
            QStringLiteral("Please verify that you are able to connect to the Internet, then try it again."),
            QStringLiteral("Error"), MsgStyle::Exclamation);
        return;
    }
    PageUrl = PageAddress(EdtURL->text());
    // With the count at 0 before the fetch, an aborted fetch returns with no link counted as
    // valid, while the list keeps its earlier rows.
    SwfLinkCount = 0;
    QByteArray page;
    {
        Transfer transfer(*this);
        try {
            // Only an abort is caught here; any other error from Get leaves the handler.
            page = IdHTTP1->Get(PageUrl, MaxPageBytes);
        } catch (const HttpAborted&) {
            return;
        }
    }
    const qint64 leftOut = ScanSwfLinks(page);
    // The page's bytes are freed before the list is filled, since the links already carry the
    // bytes they need.
    page.clear();
    // A page without links leaves the earlier list and the Download button as they were.
    if (SwfLinkCount == 0)
        return;
    BtnDownload->setEnabled(true);
    Lvw->Clear();
    for (const QByteArray& link : std::as_const(SwfLinks))
        Lvw->Add(UrlFileName(LinkText(link))).SetSubItems({LinkAddress(link)});
    if (leftOut > 0)
        ui().MessageBox(
            this,
            QStringLiteral("The page links to %1 more flash movies than the list can show; the list "
                           "shows the first %2.")
                .arg(leftOut)
                .arg(MaxListedLinks),
            QStringLiteral("Flash download"), MsgStyle::Information);
}

void TFrmDownload::EdtURLKeyDown(int key) {
    if (key != Qt::Key_Return && key != Qt::Key_Enter)
        return;
    // Focus moves to Go first, so Go is the focused control while the page loads.
    BtnGo->setFocus();
    BtnGoClick();
}

void TFrmDownload::BtnDownloadClick() {
    if (m_transferring)
        return;
    if (Lvw->Count() == 0) {
        ui().MessageBox(this, QStringLiteral("There are no flash movies to download in the web page."),
                        QStringLiteral("Flash download"), MsgStyle::Exclamation);
        return;
    }
    bool anyChecked = false;
    // Stops at the first checked row.
    for (int i = 0; i < Lvw->Count() && !anyChecked; ++i)
        anyChecked = Lvw->Item(i).Checked();
    if (!anyChecked) {
        ui().MessageBox(this, QStringLiteral("Please select the flash movies you want to download firstly."),
                        QStringLiteral("Flash download"), MsgStyle::Exclamation);
        return;
    }
    const QString typed = TrimBlanks(EdtDirectory->text());
    if (!QFileInfo(typed).isDir())
        QDir().mkpath(typed);
    // Dropping any trailing slash keeps exactly one separator in folder + '/' + name.
    const QString folder = WithoutTrailingSlash(typed);
    QString firstArrived;
    bool anyFailed = false;
    {
        Transfer transfer(*this);
        for (int i = 0; i < Lvw->Count(); ++i) {
            ListItem row = Lvw->Item(i);
            if (!row.Checked())
                continue;
            // The current row is selected, scrolled into view and repainted at once so the list
            // shows which movie is being fetched.
            Lvw->ClearSelection();
            row.SetSelected(true);
            row.MakeVisible();
            Lvw->repaint();
            Lvw->setFocus();
            // value(0) gives an empty URL for a row without sub-items.
            const QString url = row.SubItems().value(0);
            const QString name = DownloadedFileName(row.Caption());
            QString failure;
            bool arrived = false;
            try {
                arrived = DownloadMovie(*IdHTTP1, url, folder + u'/' + name, &failure);
            } catch (const HttpAborted&) {
                return;
            }
            row.SetSubItems({url, RowResult(arrived, failure)});
            // The first movie to arrive in row order is the one remembered as the last download.
            if (arrived && firstArrived.isEmpty())
                firstArrived = name;
            anyFailed = anyFailed || !arrived;
        }
    }
    // A run in which nothing arrived keeps the values FormCreate cleared.
    if (!firstArrived.isEmpty()) {
        LastDownloadFolder = folder;
        LastDownloadedMovie = firstArrived;
    }
    // The rows that failed stay in view; closing the dialog then hands over what did arrive.
    if (!anyFailed)
        accept();
}

void TFrmDownload::BtnSelectAllClick() {
    if (m_transferring || Lvw->Count() == 0)
        return;
    // Example: the caption "Select All" checks every row and switches the caption to "Select
    // None"; the next click unchecks them all.
    const bool check = BtnSelectAll->text() == SelectAllCaption;
    for (int i = 0; i < Lvw->Count(); ++i)
        Lvw->Item(i).SetChecked(check);
    BtnSelectAll->setText(check ? SelectNoneCaption : SelectAllCaption);
}

void TFrmDownload::BtnSelectFolderClick() {
    if (m_transferring)
        return;
    const QString folder = ui().BrowseForFolder(
        this, QStringLiteral("Please select the folder to save the downloaded flash movies."));
    if (!folder.isEmpty())
        EdtDirectory->setText(folder);
}

void TFrmDownload::BtnExitClick() {
    close();
}

// close() on a visible QDialog goes through reject, so Exit, Escape and the window's close box all
// end up here.
void TFrmDownload::reject() {
    if (m_transferring) {
        m_closeRequested = true;
        // Stores the close request rather than closing: the running handler returns first, and the
        // Transfer's destructor then closes the dialog.
        IdHTTP1->Abort();
        return;
    }
    QDialog::reject();
}

void TFrmDownload::IdHTTP1WorkBegin(qint64 expected) {
    m_progressShift = 0;
    // Example: 5,368,709,120 bytes exceeds the int range, and so does its shift by 1
    // (2,684,354,560); a shift of 2 gives 1,342,177,280, which fits, so each step of the bar is 4
    // bytes.
    while ((expected >> m_progressShift) > std::numeric_limits<int>::max())
        ++m_progressShift;
    // An unknown size shows the bar's busy state until the transfer ends.
    ProgressBar1->setMaximum(int(expected >> m_progressShift));
}

void TFrmDownload::IdHTTP1Work(qint64 done) {
    // Clamped to the maximum, so a transfer longer than announced keeps the bar full; with a
    // maximum of 0 the value stays 0 and the bar stays busy.
    ProgressBar1->setValue(int(std::min<qint64>(done >> m_progressShift, ProgressBar1->maximum())));
}

void TFrmDownload::IdHTTP1WorkEnd() {
    // The full bar is drawn at once before it is reset to 0, and a busy bar gets back its range of
    // 0 to 100.
    ProgressBar1->setValue(ProgressBar1->maximum());
    ProgressBar1->repaint();
    if (ProgressBar1->maximum() == 0)
        ProgressBar1->setMaximum(100);
    ProgressBar1->setValue(0);
}
