#include "reelbox/ThumbnailJobs.h"

#include "common/Trailers.h"
#include "platform/FileNames.h"
#include "platform/FileSystem.h"
#include "platform/widgets/ImageList.h"
#include "player/SwfFormat.h"
#include "player/SwfPlayer.h"
#include "player/SwfShowAll.h"
#include "reelbox/MovieList.h"

#include <QFile>
#include <QPainter>
#include <QPixmap>
#include <QThread>

#include <memory>

ThumbnailSource RowThumbnailSource(const QString& caption) {
    return {RowPath(caption), !HasExtension(caption, QLatin1StringView(".swf"))};
}

QByteArray ReadThumbnailMovie(const ThumbnailSource& source) {
    if (source.projector) {
        QByteArray movie;
        ReadProjectorMovie(source.path, kMaxMovieFileBytes, &movie);
        return movie;
    }
    // Asked of the file system first, nothing opened: a folder, FIFO or device named like a movie holds none.
    RegularFileFacts facts;
    QFile file;
    if (!ReadRegularFileFacts(source.path, &facts) || facts.size > kMaxMovieFileBytes ||
        !OpenRegularFile(file, source.path, QIODevice::ReadOnly))
        return {};
    return file.read(kMaxMovieFileBytes);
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
    ++m_run;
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
        m_pool.start([this, run, index, source, size] {
            QImage picture;
            try {
                const QByteArray bytes = ReadThumbnailMovie(source);
                if (m_run != run)
                    return;
                picture = DrawThumbnail(bytes, size);
            } catch (...) {
                // Nothing may leave a pool thread: a movie the engine cannot take shows as one that holds
                // none.
                picture = DrawThumbnail({}, size);
            }
            if (m_run != run)
                return;
            QMetaObject::invokeMethod(
                this, [this, run, index, picture] { deliver(run, index, picture); }, Qt::QueuedConnection);
        });
    }
    // The run is over: its row handles go, as they cost the list's model on every change.
    if (m_running == 0 && m_next >= m_rows.size()) {
        m_rows.clear();
        m_next = 0;
    }
}

void ThumbnailJobs::deliver(quint64 run, qsizetype row, const QImage& picture) {
    if (run != m_run)
        return;
    --m_running;
    if (wanted(m_rows.at(row)))
        m_images->Replace(m_rows.at(row).picture, QPixmap::fromImage(picture));
    startWaitingRows();
}
