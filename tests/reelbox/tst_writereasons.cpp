#include "platform/Errors.h"
#include "platform/HttpClient.h"
#include "reelbox/CaptureWallpaper.h"
#include "reelbox/UnitConvert.h"
#include "reelbox/UnitFrmCopyMove.h"
#include "reelbox/UnitFrmDownload.h"
#include "reelbox/UnitScreensaver.h"
#include "tests/reelbox/HttpTestServer.h"
#include "tests/support/TestSupport.h"

#include <QImage>
#include <QTest>

#include <memory>
#include <sys/mount.h>

// Every writer that tells the user why a file could not be written gives the system's own reason: a disk
// that fills part-way once read "Unknown error", and every refused target "Permission denied".
class TestWriteReasons : public QObject {
    Q_OBJECT

    std::unique_ptr<TestEnvironment> env;
    QString source; // a movie of 1 MiB, more than the full disk holds
    QStringList mounts;

    // A small file system of its own at a new folder: "full" holds 64 KiB, "readonly" nothing at all.
    QString mountFolder(const QString& kind) {
        const QString folder = env->newFolder(kind);
        const unsigned long flags = kind == "readonly" ? MS_RDONLY : 0;
        if (::mount("tmpfs", QFile::encodeName(folder).constData(), "tmpfs", flags, "size=64k") != 0)
            return {};
        mounts << folder;
        return folder;
    }

    // What the writer shows when it writes `output` (the converter chooses the name itself: it writes into
    // `output`'s folder).
    QString attempt(const QString& writer, const QString& output) {
        try {
            if (writer == "copy") {
                QString reason;
                return CopyMovieFile(source, output, &reason) ? QString("written") : reason;
            }
            if (writer == "convert")
                return ConvertFile(source, {OverwritePolicy::Replace, output.section('/', 0, -2), {}});
            if (writer == "maker") {
                QString failure;
                return MakeSaver({source, output, "0111110", false}, &failure) ? QString("written") : failure;
            }
            if (writer == "capture") {
                QImage picture(200, 200, QImage::Format_RGB32);
                picture.fill(Qt::blue);
                SavePictureFile(picture, output);
                return "written";
            }
            HttpTestServer server;
            server.route("/m.swf", HttpRoute(200, "OK", readAll(source)));
            HttpClient http;
            QString failure;
            return DownloadMovie(http, server.url("/m.swf"), output, &failure) ? QString("written") : failure;
        } catch (const AppError& e) {
            return e.message();
        }
    }

private slots:
    void init() {
        env = std::make_unique<TestEnvironment>();
        source = env->newFolder("movies") + "/movie.swf";
        QVERIFY(writeAll(source, "FWS" + QByteArray(1 << 20, 'm')));
    }
    void cleanup() {
        for (const QString& folder : std::as_const(mounts))
            ::umount2(QFile::encodeName(folder).constData(), MNT_DETACH);
        mounts.clear();
        env.reset();
    }

    void reasonOfTheSystem_data() {
        QTest::addColumn<QString>("writer");
        QTest::addColumn<QString>("where"); // "full", "readonly" or "long name"
        QTest::addColumn<QString>("reason");
        for (const char* writer : {"copy", "convert", "maker", "capture", "download"}) {
            QTest::addRow("%s, disk full part-way", writer) << writer << "full"
                                                            << "No space left on device";
            QTest::addRow("%s, read-only file system", writer) << writer << "readonly"
                                                               << "Read-only file system";
            // The converter names its output after its source, whose name already fits.
            if (QByteArray(writer) != "convert")
                QTest::addRow("%s, name too long", writer) << writer << "long name"
                                                           << "File name too long";
        }
    }
    void reasonOfTheSystem() {
        QFETCH(QString, writer);
        QFETCH(QString, where);
        QFETCH(QString, reason);
        const QString folder = where == "long name" ? env->newFolder("out") : mountFolder(where);
        if (folder.isEmpty())
            QSKIP("no file system can be mounted here (needs root)");
        const QString output = folder + "/" + (where == "long name" ? QString(300, 'n') : QString("out.bin"));
        const QString shown = attempt(writer, output);
        QVERIFY2(shown.contains(reason), qPrintable(shown));
        if (where != "long name")
            QCOMPARE(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                     QStringList());
    }
};

QTEST_MAIN(TestWriteReasons)
#include "tst_writereasons.moc"
