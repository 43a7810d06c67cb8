#include "reelbox/MainForm.h"

#include "platform/AppMessageFilter.h"
#include "platform/Errors.h"
#include "platform/FileNames.h"
#include "platform/UiSeam.h"
#include "platform/widgets/ImageList.h"
#include "platform/widgets/ListView.h"
#include "platform/widgets/ShellTree.h"
#include "player/TShockwaveFlash.h"
#include "reelbox/MovieList.h"
#include "reelbox/ReelboxSettings.h"
#include "reelbox/ThumbnailJobs.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QRegularExpression>
#include <QScreen>
#include <QSplitter>
#include <QTimer>

#include <memory>

TForm1* Form1 = nullptr;
int LastTrackPos = 0;

static void initButtonPictures() {
    static bool done = false;
    if (!done) {
        Q_INIT_RESOURCE(buttons);
        done = true;
    }
}

namespace {
// The name of the first entry that the path's last part matches as a file-search pattern (* and ?, any
// letter case), in name order; "" when nothing matches.
QString firstMatchingName(const QString& path) {
    const QString pattern = FileNameOf(path);
    if (pattern.isEmpty())
        return QString();
    QString expression;
    for (const QChar c : pattern) {
        if (c == QLatin1Char('*'))
            expression += QStringLiteral(".*");
        else if (c == QLatin1Char('?'))
            expression += QLatin1Char('.');
        else
            expression += QRegularExpression::escape(QString(c));
    }
    const QRegularExpression matcher(QRegularExpression::anchoredPattern(expression),
                                     QRegularExpression::CaseInsensitiveOption);
    const QString folderPart = FolderOf(path);
    const QDir folder(folderPart.isEmpty() ? QStringLiteral(".") : folderPart);
    const QStringList names = folder.entryList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase);
    for (const QString& name : names)
        if (matcher.match(name).hasMatch())
            return name;
    return QString();
}
} // namespace

TForm1::TForm1(const QStringList& arguments, QWidget* parent)
    : QMainWindow(parent), m_arguments(arguments), m_appMessageFilter(new AppMessageFilter<TForm1>(this)),
      m_global(Form1, this) {
    initButtonPictures();
    createComponents();
    createMenus();
    createToolBar();
    createPanes();
    createPlayerBar();
    connectHandlers();
    guarded([this] { FormCreate(); });
}

TForm1::~TForm1() {
    FormDestroy();
    // Filters of a destroyed window must not stay installed on the application.
    qApp->removeEventFilter(m_appMessageFilter);
}

void TForm1::FormCreate() {
    InstallAppMessage();
    TimerProgress->stop();
    lvw->AddColumn(QStringLiteral("File Name"));
    lvw->AddColumn(QStringLiteral("File Size"));
    lvw->AddColumn(QStringLiteral("Created Time"));
    FitListColumns();
    flash->SetMovie(NoMovie);
    lvw->SetViewStyle(ListView::ViewStyle::Report);
    LargeIml->ShareSystemImages();
    SmallIml->ShareSystemImages();

    initPlayerButtons();

    const int left = ReelboxSettings::ReadInteger(Setting::Splitter1);
    if (left != 0) // the list after the first size takes whatever room is left
        Splitter1->setSizes({qMax(0, left), 1});
    const int top = ReelboxSettings::ReadInteger(Setting::Splitter2);
    if (top != 0)
        Splitter2->setSizes({qMax(0, top), 1});
}

void TForm1::placeWindow() {
    const int width = ReelboxSettings::ReadInteger(Setting::Width);
    const int height = ReelboxSettings::ReadInteger(Setting::Height);
    if (width != 0 && height != 0) {
        move(ReelboxSettings::ReadInteger(Setting::Left), ReelboxSettings::ReadInteger(Setting::Top));
        resize(width, height);
    } else {
        const QRect screen = QGuiApplication::primaryScreen()->geometry();
        move((screen.width() - this->width()) / 2, (screen.height() - this->height()) / 2);
    }
}

void TForm1::FormShow() {
    // The bounds (the first step) are already set: see setVisible.
    if (m_arguments.isEmpty()) {
        const QString last = ReelboxSettings::ReadString(Setting::Lastpath);
        if (!last.isEmpty() && QFileInfo(last).isDir())
            TreeDirectory->SetPath(last);
        else // the user's own folders in view, nothing selected and so nothing listed
            TreeDirectory->ShowFolder(QDir::homePath());
        return;
    }

    const QString moviePath = m_arguments.join(QString());
    TreeDirectory->SetPath(FolderOf(moviePath));
    SetPlayerMovie(moviePath);
    const QString name = firstMatchingName(moviePath);
    for (int i = 0; i < lvw->Count(); ++i) {
        ListItem row = lvw->Item(i);
        if (row.Caption() == name) {
            row.SetSelected(true);
            row.MakeVisible();
        }
    }
    ShowLoadedMovie(name);
}

void TForm1::FormResize() {
    Panel1->setFocus();
    flash->setFocus();
    FitListColumns();
}

void TForm1::Splitter1Moved() {
    Panel1->setFocus();
    flash->setFocus();
}

void TForm1::Splitter2Moved() {
    Panel1->setFocus();
    flash->setFocus();
}

void TForm1::FormCloseQuery() {
    flash->Stop();
    try {
        ReelboxSettings::WriteInteger(Setting::Left, x());
        ReelboxSettings::WriteInteger(Setting::Top, y());
        ReelboxSettings::WriteInteger(Setting::Width, width());
        ReelboxSettings::WriteInteger(Setting::Height, height());
        ReelboxSettings::WriteString(Setting::Lastpath, TreeDirectory->Path());
        ReelboxSettings::WriteInteger(Setting::Splitter1, Splitter1->sizes().value(0));
        ReelboxSettings::WriteInteger(Setting::Splitter2, Splitter2->sizes().value(0));
    } catch (const std::exception&) {
        // The window closes all the same; the keys written so far stay.
    }
}

void TForm1::FormDestroy() {
    Thumbnails->Cancel();
    lvw->SetLargeImages(nullptr);
    lvw->SetSmallImages(nullptr);
    delete LargeIml;
    delete SmallIml;
    LargeIml = nullptr;
    SmallIml = nullptr;
}

void TForm1::MnuFileExitClick() {
    close();
}

void TForm1::MnuViewToolbarClick() {
    // The action turns its own check mark over before this runs.
    CoolBar1->setVisible(MnuViewToolbar->isChecked());
}

void TForm1::FitListColumns() {
    // 4/8 + 3/8 + 4/8: the columns are 11/8 of the list's width on purpose, as the window has always sized
    // them, so the dates run past the right edge and the list scrolls sideways to them.
    const int width = lvw->width();
    const int q = width / 8;
    const int r = width - 8 * q;
    lvw->SetColumnWidth(0, 4 * q + r);
    lvw->SetColumnWidth(1, 3 * q);
    lvw->SetColumnWidth(2, 4 * q);
}

void TForm1::ShowDialogPaused(const std::function<QDialog*(QWidget* owner)>& create) {
    bool played = false;
    if (flash->IsPlaying()) {
        flash->Stop();
        played = true;
    }
    {
        const std::unique_ptr<QDialog> dialog(create(this));
        ui().ShowModal(dialog.get());
    }
    if (played)
        flash->Play();
}

void TForm1::ShowLoadedMovie(const QString& name) {
    LastTrackPos = 0;
    LblFilename->setText(name);
    LblProgress->setText(ProgressText());
    ResetPlayerControls();
}

void TForm1::SetPlayerMovie(const QString& movie, bool temporaryCopy) {
    flash->SetMovie(movie);
    m_playerCopy.Hold(temporaryCopy ? movie : QString());
}

void TForm1::setVisible(bool visible) {
    // Placed before the window first exists on the screen, a position counts for the frame, as x() and y()
    // read it when the window closes; placed later it would count for the inner area, and the window would
    // creep by the frame's size at every start.
    if (visible && !m_shown)
        guarded([this] { placeWindow(); });
    QMainWindow::setVisible(visible);
}

void TForm1::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    if (!m_shown) {
        m_shown = true;
        guarded([this] { FormShow(); });
    }
    if (m_resizePending) {
        m_resizePending = false;
        guarded([this] { FormResize(); });
    }
}

void TForm1::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    // A hidden window lays out its children only as it is shown, so the columns are fitted then.
    if (!isVisible()) {
        m_resizePending = true;
        return;
    }
    guarded([this] { FormResize(); });
}

void TForm1::closeEvent(QCloseEvent* event) {
    guarded([this] { FormCloseQuery(); });
    event->accept();
}

bool TForm1::AppMessage(QObject* receiver, QEvent* event) {
    const QEvent::Type type = event->type();
    if (type != QEvent::MouseButtonPress && type != QEvent::MouseButtonDblClick &&
        type != QEvent::ContextMenu)
        return false;
    // Form1's player, as the one main window of the program has it; this window's own once the global has
    // been cleared by a later main window (made by a test) going away.
    const TForm1* form = Form1 ? Form1 : this;
    auto* widget = qobject_cast<QWidget*>(receiver);
    if (!widget || !(widget == form->flash || form->flash->isAncestorOf(widget)))
        return false;
    if (type == QEvent::ContextMenu)
        return true; // the player shows no menu of its own
    auto* mouse = static_cast<QMouseEvent*>(event);
    if (mouse->button() != Qt::RightButton)
        return false;
    if (type == QEvent::MouseButtonPress)
        FlashPop->popup(mouse->globalPosition().toPoint());
    return true;
}

void TForm1::InstallAppMessage() {
    qApp->installEventFilter(m_appMessageFilter);
}
