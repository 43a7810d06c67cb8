#include "reelbox/ThumbnailJobs.h"

#include "common/Trailers.h"
#include "platform/FileNames.h"
#include "platform/FileSystem.h"
#include "platform/widgets/ImageList.h"
#include "player/SwfFormat.h"
#include "player/SwfPlayer.h"
#include "player/SwfShowAll.h"
#include "reelbox/MovieList.h"

#include <QPainter>
#include <QPixmap>
#include <QThread>

#include <malloc.h>

#include <algorithm>
#include <memory>

ThumbnailSource RowThumbnailSource(const QString& caption) {
    return {RowPath(caption), !HasExtension(caption, QLatin1StringView(".swf"))};
}

bool OpenThumbnailMovie(const ThumbnailSource& source, ThumbnailMovieFile* movie) {
    if (!OpenRegularFile(movie->file, source.path, QIODevice::ReadOnly))
        return false;
    if (source.projector) {
        // The tail's length was checked against the file's real size.
        return LocateProjectorMovie(movie->file, true, &movie->offset, &movie->length) &&
               movie->length <= kMaxMovieFileBytes;
    }
    movie->offset = 0;
    movie->length = movie->file.size();
    return movie->length <= kMaxMovieFileBytes;
}

QByteArray ReadThumbnailMovie(ThumbnailMovieFile& movie) {
    if (!movie.file.seek(movie.offset))
        return {};
    QByteArray bytes = movie.file.read(movie.length);
    return bytes.size() == movie.length ? bytes : QByteArray();
}

QByteArray ReadThumbnailMovie(const ThumbnailSource& source) {
    ThumbnailMovieFile movie;
    return OpenThumbnailMovie(source, &movie) ? ReadThumbnailMovie(movie) : QByteArray();
}

QImage DrawThumbnail(const QByteArray& bytes, const QSize& size) {
    QImage picture(size, QImage::Format_RGB32);
    picture.fill(Qt::white);
    const std::unique_ptr<SwfPlayer> player = bytes.isEmpty() ? nullptr : SwfPlayer::fromBytes(bytes);
    QPainter painter(&picture);
    PaintShowAll(painter, player.get(), size);
    return picture;
}

void ShowBlankThumbnails(ListView* list, ImageList* images) {
    QPixmap blank(images->ImageSize());
    blank.fill(Qt::white);
    images->AddCopies(blank, list->Count());
    for (int i = 0; i < list->Count(); ++i)
        list->Item(i).SetImageIndex(i);
}

ThumbnailJobs::ThumbnailJobs(QObject* parent) : QObject(parent) {
    m_pool.setMaxThreadCount(std::max(1, QThread::idealThreadCount()));
    // Below the window where the scheduler has priorities. Linux's default one has none (the threads keep
    // nice 0); a raised nice value was tried there and made a fill on a busy machine four times slower
    // without shortening the window's waits, which the other programs' load makes.
    m_pool.setThreadPriority(QThread::LowPriority);
}

ThumbnailJobs::~ThumbnailJobs() {
    Cancel();
    // The jobs post their pictures to this object: none may run past it.
    m_pool.waitForDone();
}

void ThumbnailJobs::Start(ListView* list, ImageList* images) {
    Cancel();
    m_list = list;
    m_images = images;
    m_rows.reserve(list->Count());
    for (int i = 0; i < list->Count(); ++i) {
        const ListItem item = list->Item(i);
        m_rows.append({item, item.ImageIndex()});
    }
    startWaitingRows();
}

void ThumbnailJobs::Cancel() {
    {
        QMutexLocker lock(&m_bytesLock);
        ++m_run;
        // The jobs still waiting for their share are all of this run: none is served any more.
        m_servedTicket = m_nextTicket;
    }
    m_bytesFreed.wakeAll();
    if (m_running > 0)
        giveMemoryBackWhenIdle();
    m_rows.clear();
    m_next = 0;
    m_running = 0;
}

bool ThumbnailJobs::WaitForIdle(int msecs) {
    return m_pool.waitForDone(msecs);
}

bool ThumbnailJobs::wanted(const Row& row) const {
    return m_list && m_images && !row.item.IsNull() && m_list->LargeImages() == m_images &&
           row.item.ImageIndex() == row.picture && row.picture >= 0 && row.picture < m_images->Count();
}

void ThumbnailJobs::startWaitingRows() {
    while (m_running < m_pool.maxThreadCount() && m_next < m_rows.size()) {
        const qsizetype index = m_next++;
        if (!wanted(m_rows.at(index)))
            continue;
        ++m_running;
        // The file is named when its turn comes, so a row renamed meanwhile is read under its new name.
        const ThumbnailSource source = RowThumbnailSource(m_rows.at(index).item.Caption());
        const QSize size = m_images->ImageSize();
        const quint64 run = m_run;
        ++m_jobs;
        m_pool.start([this, run, index, source, size] {
            qint64 taken = 0;
            QImage picture = makePicture(run, source, size, &taken);
            if (!picture.isNull() && m_run == run)
                QMetaObject::invokeMethod(
                    this,
                    [this, run, index, picture = std::move(picture)]() mutable {
                        deliver(run, index, std::move(picture));
                    },
                    Qt::QueuedConnection);
            // What a large movie took stays in this thread's arena, which other threads never reuse: eight
            // threads would keep eight such movies. Its share of the budget holds until it is given back.
            if (taken >= kGiveBackAfter)
                ::malloc_trim(0);
            if (taken > 0)
                giveBytes(taken);
            jobDone();
        });
    }
    // The run is over: its row handles go, as they cost the list's model on every change.
    if (m_running == 0 && m_next >= m_rows.size()) {
        if (!m_rows.isEmpty())
            giveMemoryBackWhenIdle();
        m_rows.clear();
        m_next = 0;
    }
}

QImage ThumbnailJobs::makePicture(quint64 run, const ThumbnailSource& source, const QSize& size,
                                  qint64* taken) {
    try {
        ThumbnailMovieFile movie;
        if (!OpenThumbnailMovie(source, &movie))
            return DrawThumbnail({}, size);
        if (!takeBytes(run, movie.length))
            return {};
        *taken = movie.length;
        const QByteArray bytes = ReadThumbnailMovie(movie);
        movie.file.close();
        if (m_run != run)
            return {};
        return DrawThumbnail(bytes, size);
    } catch (...) {
        // Nothing may leave a pool thread: a movie the engine cannot take shows as one that holds none.
        return DrawThumbnail({}, size);
    }
}

bool ThumbnailJobs::takeBytes(quint64 run, qint64 bytes) {
    QMutexLocker lock(&m_bytesLock);
    if (m_run != run)
        return false;
    // In the order asked, so that a large movie waiting for the others to finish is not passed for ever.
    const quint64 ticket = m_nextTicket++;
    while (m_run == run &&
           (ticket != m_servedTicket || (m_bytesTaken > 0 && m_bytesTaken + bytes > kBytesInFlight)))
        m_bytesFreed.wait(&m_bytesLock);
    if (m_run != run)
        return false;
    ++m_servedTicket;
    m_bytesTaken += bytes;
    lock.unlock();
    m_bytesFreed.wakeAll(); // the next in turn may fit as well
    return true;
}

void ThumbnailJobs::giveBytes(qint64 bytes) {
    {
        QMutexLocker lock(&m_bytesLock);
        m_bytesTaken -= bytes;
    }
    m_bytesFreed.wakeAll();
}

void ThumbnailJobs::jobDone() {
    if (--m_jobs == 0 && m_trimWanted.exchange(false))
        ::malloc_trim(0);
}

// The allocator keeps what the jobs freed, in an arena per pool thread, for the next allocation there; a
// run's parsed movies are some ten times their files, so that is given back once no job runs. The trim
// walks every arena, too long for the window's thread: the last job does it, or a job of its own.
void ThumbnailJobs::giveMemoryBackWhenIdle() {
    m_trimWanted = true;
    if (m_jobs == 0 && m_trimWanted.exchange(false))
        m_pool.start([] { ::malloc_trim(0); });
}

void ThumbnailJobs::deliver(quint64 run, qsizetype row, QImage picture) {
    if (run != m_run)
        return;
    --m_running;
    if (wanted(m_rows.at(row)))
        m_images->Replace(m_rows.at(row).picture, QPixmap::fromImage(std::move(picture)));
    startWaitingRows();
}
