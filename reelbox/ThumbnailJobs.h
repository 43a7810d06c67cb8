#pragma once

#include "platform/widgets/ListView.h"

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSize>
#include <QString>
#include <QThreadPool>

#include <atomic>

class ImageList;

/// Where a row's thumbnail comes from: a movie file, or the movie a projector carries.
struct ThumbnailSource {
    QString path;
    bool projector = false;
};
/// The source of the listed row with this caption: a ".swf" row is a movie, any other a projector.
ThumbnailSource RowThumbnailSource(const QString& caption);
/// The movie bytes of `source`; empty when it holds none that can be read. Only a regular file is opened,
/// so a FIFO or device named like a movie never blocks; a movie over the engine's size limit is not read.
QByteArray ReadThumbnailMovie(const ThumbnailSource& source);
/// The first frame of the movie in `bytes` as the player widget of `size` shows it (scale "show all"),
/// in a picture of that size; white when the bytes hold no movie. Safe on any thread.
QImage DrawThumbnail(const QByteArray& bytes, const QSize& size);

/// Gives each row of `list` picture i of `images` (its position), each a white picture until its movie is
/// drawn.
void ShowBlankThumbnails(ListView* list, ImageList* images);

/// Makes the thumbnail view's pictures off the window's thread, a job per row with a player of its own,
/// and puts each into the image list as it comes. At most QThread::idealThreadCount() jobs run at once;
/// rows wait their turn and are dropped before they start when no longer wanted.
class ThumbnailJobs : public QObject {
    Q_OBJECT
public:
    explicit ThumbnailJobs(QObject* parent = nullptr);
    /// Cancels, and waits for the jobs still running.
    ~ThumbnailJobs() override;

    /// Cancels any run, then makes a picture for every row of `list` that shows picture i of `images`: it
    /// lands there while the row still shows that picture of that list (rows keep their pictures through a
    /// sort; a removed row, or a list showing other pictures, takes none).
    void Start(ListView* list, ImageList* images);
    /// Ends the run: nothing more lands, and waiting rows never start.
    void Cancel();
    /// True while the run has pictures still to come.
    bool Busy() const { return m_running > 0 || m_next < m_rows.size(); }
    /// Waits until no job runs, also of cancelled runs; the pictures they made arrive through the event
    /// loop. False when `msecs` ran out first.
    bool WaitForIdle(int msecs = -1);

private:
    struct Row {
        ListItem item;
        int picture;
    };
    bool wanted(const Row& row) const;
    void startWaitingRows();
    void deliver(quint64 run, qsizetype row, const QImage& picture);

    QThreadPool m_pool;
    std::atomic<quint64> m_run{0}; // read by the jobs: a job of an older run stops early
    QPointer<ListView> m_list;
    QPointer<ImageList> m_images;
    QList<Row> m_rows;
    qsizetype m_next = 0;
    int m_running = 0;
};
