#pragma once

#include "reelbox/FormGlobal.h"

#include <QByteArray>
#include <QByteArrayList>
#include <QDialog>
#include <QString>

class HttpClient;
class ListView;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;

/// Address of the fetched page: the base of every relative link.
extern QString PageUrl;
/// The links found, with the page's own bytes, in page order; entries 0 to SwfLinkCount - 1 are valid.
extern QByteArrayList SwfLinks;
extern int SwfLinkCount;

/// The largest web page the dialog reads into memory.
constexpr qint64 MaxPageBytes = qint64(64) << 20;
/// The most links the list shows: a page may link to millions of movies, which no one checks row by row
/// and which would fill memory; how many more there are is told instead.
constexpr qsizetype MaxListedLinks = 10000;

/// Fetches `url` into the file at `path`, which appears, or replaces a file of that name, only when the
/// whole movie has arrived: a failed fetch leaves the folder as it was. False when the fetch failed, with
/// its reason in `failure`. Raises AppError when the file cannot be created, HttpAborted when the
/// transfer was aborted.
bool DownloadMovie(HttpClient& http, const QString& url, const QString& path, QString* failure = nullptr);
/// The name a row's movie is saved under in its folder; raises AppError for a name that would leave it.
QString DownloadedFileName(const QString& caption);

/// The Download dialog: fetches a web page, lists the movies it links to, and downloads the checked ones.
class TFrmDownload : public QDialog {
    Q_OBJECT
public:
    explicit TFrmDownload(QWidget* owner);

    QLabel* Label1;
    QLineEdit* EdtURL;
    QPushButton* BtnGo;
    ListView* Lvw;
    QLabel* Label2;
    QLineEdit* EdtDirectory;
    QPushButton* BtnSelectFolder;
    QPushButton* BtnDownload;
    QPushButton* BtnSelectAll;
    QPushButton* BtnExit;
    QProgressBar* ProgressBar1;
    HttpClient* IdHTTP1;

    void FormCreate();
    void BtnGoClick();
    /// Enter acts as Go; other keys do nothing.
    void EdtURLKeyDown(int key);
    void BtnDownloadClick();
    void BtnSelectAllClick();
    void BtnSelectFolderClick();
    void BtnExitClick();
    void IdHTTP1WorkBegin(qint64 expected);
    void IdHTTP1Work(qint64 done);
    void IdHTTP1WorkEnd();

    /// Puts the distinct links of a page's text into SwfLinks, at most MaxListedLinks of them, letting the
    /// window answer meanwhile; returns how many distinct links were left out.
    qint64 ScanSwfLinks(const QByteArray& text);
    /// True while a page or a movie is being fetched.
    bool Transferring() const { return m_transferring; }

    /// Closing while a transfer runs aborts it; the dialog closes once the handler has returned.
    void reject() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    class Transfer;
    void createComponents();

    bool m_transferring = false;
    bool m_closeRequested = false;
    int m_progressShift = 0; // the bar counts bytes >> shift, so that sizes past 2 GiB fit
    FormGlobal<TFrmDownload> m_global;
};

/// The dialog while the main window shows it.
extern TFrmDownload* FrmDownload;
