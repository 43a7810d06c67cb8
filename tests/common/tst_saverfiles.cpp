/*
 * Tests the movie extractor and the flag reader for screensavers. A screensaver file here is any
 * head, then the movie, then a 32-bit little-endian value V equal to the movie length plus four,
 * then one more byte. ExtractMovie copies the movie to the target on success and must leave the
 * target exactly as it was when the tail does not fit its file. Each data row gets its own folder
 * from the shared TestEnvironment. Paths that could block run in a child process, so a hang cannot
 * stall the whole run.
 */
#include "common/SaverFiles.h"
#include "common/Trailers.h"
#include "platform/Registry.h"
#include "tests/support/ChildRun.h"
#include "tests/support/TestSupport.h"

#include <QtTest>

namespace {
// Four bytes of v, least significant first, as the tails store their lengths.
QByteArray le32(quint32 v) {
    QByteArray b(4, '\0');
    PutUInt32LE(b.data(), v);
    return b;
}
} // namespace

class TestSaverFiles : public QObject {
    Q_OBJECT
    TestEnvironment env;

private slots:
    void extractMovie_data() {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QByteArray>("movie");
        const QByteArray head("PROGRAM"), movie("FWS\x06movie-bytes");
        // V is the movie length plus four, and one byte follows it to end the file.
        QTest::newRow("movie") << head + movie + le32(movie.size() + 4) + 'x' << true << movie;
        QTest::newRow("V = 4: empty movie") << head + le32(4) + 'x' << true << QByteArray();
        QTest::newRow("V < 4") << head + le32(3) + 'x' << false << QByteArray();
        // A V of 17 in a 12-byte file would put the movie start at 12 - 1 - 17 = -6.
        QTest::newRow("V before the start")
            << head + le32(head.size() + 5 + 4 + 1) + 'x' << false << QByteArray();
        // The file is 9 bytes and V is 8, so the movie starts at 9 - 1 - 8 = 0 and runs V - 4 = 4
        // bytes.
        QTest::newRow("movie from the first byte")
            << QByteArray("abcd") + le32(8) + 'x' << true << QByteArray("abcd");
        QTest::newRow("huge V") << head + le32(0xFFFFFFFFu) + 'x' << false << QByteArray();
        // Four bytes are fewer than the five a tail needs.
        QTest::newRow("4 bytes") << QByteArray("abcd") << false << QByteArray();
        QTest::newRow("empty") << QByteArray() << false << QByteArray();
    }
    void extractMovie() {
        QFETCH(QByteArray, file);
        QFETCH(bool, ok);
        QFETCH(QByteArray, movie);
        const QString dir = env.newFolder(QTest::currentDataTag());
        QVERIFY(writeAll(dir + "/a.scr", file));
        // A target that already holds "old" shows that a refused extraction leaves it untouched.
        QVERIFY(writeAll(dir + "/out.swf", "old"));
        QCOMPARE(ExtractMovie(dir + "/a.scr", dir + "/out.swf"), ok);
        QCOMPARE(readAll(dir + "/out.swf"), ok ? movie : QByteArray("old"));
    }

    void extractMovieFailures() {
        const QString dir = env.newFolder("failures");
        // A missing source must fail before any target file is created.
        QVERIFY(!ExtractMovie(dir + "/missing.scr", dir + "/out.swf"));
        QVERIFY(!QFile::exists(dir + "/out.swf"));
        QVERIFY(writeAll(dir + "/a.scr", QByteArray("FWS\x06") + le32(8) + 'x'));
        // A target in a folder that does not exist makes the write fail even though the source
        // fits.
        QVERIFY(!ExtractMovie(dir + "/a.scr", dir + "/no-such-folder/out.swf"));
    }

    // Onto itself the screensaver would become its own movie; a FIFO is neither waited for nor written to.
    void extractMovieHostilePaths_data() {
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("target");
        QTest::newRow("same path") << "a.scr"
                                   << "a.scr";
        QTest::newRow("symbolic link") << "a.scr"
                                       << "symlink";
        QTest::newRow("hard link") << "a.scr"
                                   << "hardlink";
        QTest::newRow("fifo as source") << "fifo"
                                        << "out.swf";
        QTest::newRow("fifo as target") << "a.scr"
                                        << "fifo";
    }
    void extractMovieHostilePaths() {
        QFETCH(QString, source);
        QFETCH(QString, target);
        const QString dir = env.newFolder(QTest::currentDataTag());
        const QByteArray scr = QByteArray("PROGRAM") + "FWS\x06movie" + le32(13) + 'x';
        QVERIFY(writeAll(dir + "/a.scr", scr));
        QVERIFY(QFile::link(dir + "/a.scr", dir + "/symlink"));
        QVERIFY(makeHardLink(dir + "/a.scr", dir + "/hardlink"));
        QVERIFY(makeFifo(dir + "/fifo"));
        // The call runs in a child with a five-second limit, so an open that blocks on the FIFO
        // ends the child rather than the test. A result of 0 means ExtractMovie refused.
        QCOMPARE(runInChild([&] { return ExtractMovie(dir + "/" + source, dir + "/" + target) ? 1 : 0; },
                            {.seconds = 5}),
                 0);
        // The source screensaver, the FIFO and the absence of out.swf together show that nothing
        // was written anywhere.
        QCOMPARE(readAll(dir + "/a.scr"), scr);
        QVERIFY(isFifo(dir + "/fifo"));
        QVERIFY(!QFile::exists(dir + "/out.swf"));
    }

    void readSaverFlags() {
        // A name with no stored value reads as the default flag string.
        QCOMPARE(ReadSaverFlags("none.scr"), QString("0100110"));
        Registry reg;
        QVERIFY(reg.OpenKey("Software\\Tarn Hollow\\screensaver", true));
        reg.WriteString("Fun.scr", "1111111");
        reg.WriteString("Empty.scr", "");
        reg.CloseKey();
        // The lookup ignores case: "fun.SCR" finds the value stored under "Fun.scr".
        QCOMPARE(ReadSaverFlags("fun.SCR"), QString("1111111"));
        // An empty stored value falls back to the default, just like a missing one.
        QCOMPARE(ReadSaverFlags("Empty.scr"), QString("0100110"));
    }
};

QTEST_GUILESS_MAIN(TestSaverFiles)
#include "tst_saverfiles.moc"
