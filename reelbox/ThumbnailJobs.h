#pragma once

#include "platform/widgets/ListView.h"

#include <QByteArray>
#include <QFile>
#include <QImage>
#include <QList>
#include <QMutex>
#include <QObject>
#include <QPointer>
#include <QSize>
#include <QString>
#include <QThreadPool>
#include <QWaitCondition>

#include <atomic>

class ImageList;

/// Where a row's thumbnail comes from: a movie file, or the movie a projector carries.
struct ThumbnailSource {
    QString path;
    bool projector = false;
};
/// The source of the listed row with this caption: a ".swf" row is a movie, any other a projector.
ThumbnailSource RowThumbnailSource(const QString& caption);
/// The movie of a source, opened and found but not read yet: its `length` bytes from `offset` of `file`.
struct ThumbnailMovieFile {
    QFile file;
    qint64 offset = 0;
    qint64 length = 0;
};
/// Opens the movie of `source`; false when it holds none that can be read. Only a regular file is opened,
/// so a FIFO or device named like a movie never blocks; a movie over the engine's size limit is refused.
bool OpenThumbnailMovie(const ThumbnailSource& source, ThumbnailMovieFile* movie);
/// The bytes of an opened movie; empty when they cannot all be read.
QByteArray ReadThumbnailMovie(ThumbnailMovieFile& movie);
/// The movie bytes of `source`; empty when it holds none that can be read (as OpenThumbnailMovie).
QByteArray ReadThumbnailMovie(const ThumbnailSource& source);
/// The first frame of the movie in `bytes` as the player widget of `size` shows it (scale "show all"),
/// in a picture of that size; white when the bytes hold no movie. Safe on any thread.
QImage DrawThumbnail(const QByteArray& bytes, const QSize& size);

/// Gives each row of `list` picture i of `images` (its position), each a white picture until its movie is
/// drawn.
void ShowBlankThumbnails(ListView* list, ImageList* images);

/// Makes the thumbnail view's pictures off the window's thread, a job per row with a player of its own,
/// and puts each into the image list as it comes. At most QThread::idealThreadCount() jobs run at once, on
/// threads of Qt's low priority, and together they hold at most kBytesInFlight bytes of movies (a larger
/// movie is drawn alone); rows wait their turn and are dropped before they start when no longer wanted.
/// When the last job of a run (or of a cancelled one) is done, the memory the jobs took is given back to
/// the system.
class ThumbnailJobs : public QObject {
    Q_OBJECT
public:
    /// Bytes of movies the jobs read and parse at once: a parsed movie takes some ten times its file's size.
    static constexpr qint64 kBytesInFlight = qint64(16) * 1024 * 1024;
    /// A job whose movie is at least this large gives the memory it took back to the system when done.
    static constexpr qint64 kGiveBackAfter = qint64(1) * 1024 * 1024;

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
    // Takes `picture` over: its pixels were allocated by the job's thread, and freeing them here while that
    // thread allocates would wait on it.
    void deliver(quint64 run, qsizetype row, QImage picture);
    // The picture of `source`; null when the run ended first. `taken` is the share of kBytesInFlight the job
    // took, still to be given back.
    QImage makePicture(quint64 run, const ThumbnailSource& source, const QSize& size, qint64* taken);
    // The jobs' share of kBytesInFlight, taken in the order asked for; false when the run ended meanwhile.
    bool takeBytes(quint64 run, qint64 bytes);
    void giveBytes(qint64 bytes);
    void jobDone();
    void giveMemoryBackWhenIdle();

    QThreadPool m_pool;
    std::atomic<quint64> m_run{0}; // read by the jobs: a job of an older run stops early
    QMutex m_bytesLock;            // guards the next three, and changes of m_run
    QWaitCondition m_bytesFreed;
    qint64 m_bytesTaken = 0;
    quint64 m_nextTicket = 0, m_servedTicket = 0;
    std::atomic<int> m_jobs{0};            // jobs started and not yet done, of any run
    std::atomic<bool> m_trimWanted{false}; // give memory back once m_jobs is 0
    QPointer<ListView> m_list;
    QPointer<ImageList> m_images;
    QList<Row> m_rows;
    qsizetype m_next = 0;
    int m_running = 0;
};
