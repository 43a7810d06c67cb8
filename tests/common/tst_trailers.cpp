/*
 * Checks the projector, screensaver and installer tail formats by writing each tail with its
 * writer and reading it back with its reader. It also feeds each reader hand-built tails that it
 * must refuse. readTail puts the container into an in-memory QBuffer and asks the matching reader
 * for the offset and length of the carried part, plus the name and flags for an installer. tailFor
 * picks the matching writer. The check that the writer refuses installer names the field could not
 * give back unchanged runs on its own.
 */
#include "common/Trailers.h"

#include <QBuffer>
#include <QtTest>

namespace {

QByteArray le32(quint32 v) {
    QByteArray b(4, '\0');
    PutUInt32LE(b.data(), v);
    return b;
}

const QByteArray Head("PROGRAM");

// What the reader of `format` finds at the end of `container`: the part's bytes, and for an installer
// its name and flags. False when the reader refuses the tail.
struct Found {
    QByteArray part;
    QString name;
    quint8 flags = 0;
};

// Fails when the reader refuses, and also when the offset and length it accepted reach outside the
// container. found->part is filled even then, from QByteArray::mid, which clamps its range and so
// cannot reveal an out-of-range answer by itself.
bool readTail(const QString& format, const QByteArray& container, Found* found) {
    // QBuffer takes a pointer to a non-const array, so the container is copied first.
    QByteArray bytes = container;
    QBuffer file(&bytes);
    file.open(QIODevice::ReadOnly);
    qint64 offset = 0, length = 0;
    if (format == "installer") {
        InstallerTailFields fields;
        if (!ReadInstallerTail(file, &fields))
            return false;
        offset = fields.scrOffset;
        length = fields.scrLength;
        found->name = fields.name;
        found->flags = fields.flags;
    } else if (!(format == "projector" ? LocateProjectorMovie(file, true, &offset, &length)
                                       : LocateSaverMovie(file, &offset, &length))) {
        return false;
    }
    found->part = container.mid(offset, length);
    return offset >= 0 && offset + length <= container.size();
}

// Only the installer writer uses the name and flags. Any format other than projector and
// screensaver gets an installer tail.
QByteArray tailFor(const QString& format, qint64 length, const QString& name, quint8 flags) {
    if (format == "projector")
        return ProjectorTail(length);
    if (format == "screensaver")
        return SaverTail(length);
    return InstallerTail(length, name, flags);
}

} // namespace

class TestTrailers : public QObject {
    Q_OBJECT

private slots:
    // Each writer's tail, read back by its reader, gives the part, name and flags that went in.
    void roundTrip_data() {
        QTest::addColumn<QString>("format");
        QTest::addColumn<QByteArray>("part");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("flags");
        QTest::addColumn<qint64>("tailSize");
        // A 100-byte movie: the four header bytes and 96 fill bytes.
        const QByteArray movie = QByteArray("FWS\x06") + QByteArray(96, 'm');
        QTest::newRow("projector") << "projector" << movie << ""
                                   << "" << ProjectorTailSize;
        QTest::newRow("projector, empty movie") << "projector" << QByteArray() << ""
                                                << "" << ProjectorTailSize;
        QTest::newRow("screensaver") << "screensaver" << movie << ""
                                     << "" << SaverTailSize;
        QTest::newRow("screensaver, empty movie") << "screensaver" << QByteArray() << ""
                                                  << "" << SaverTailSize;
        QTest::newRow("installer") << "installer" << movie << "ocean.scr"
                                   << "0100110" << InstallerTailSize;
        // 251 + 4 = 255 one-byte characters, which fill the name field exactly.
        QTest::newRow("installer, name filling the field")
            << "installer" << movie << QString(251, 'n') + ".scr"
            << "1111111" << InstallerTailSize;
        // The ü takes two bytes in UTF-8, so the name is 7 characters but 8 bytes.
        QTest::newRow("installer, UTF-8 name")
            << "installer" << QByteArray("S") << QString::fromUtf8("m\xc3\xbc.scr") << "0000000"
            << InstallerTailSize;
    }
    void roundTrip() {
        QFETCH(QString, format);
        QFETCH(QByteArray, part);
        QFETCH(QString, name);
        QFETCH(QString, flags);
        QFETCH(qint64, tailSize);
        // The writer is given only the part's length; the test itself puts the head and the part
        // in front of the tail.
        const QByteArray tail = tailFor(format, part.size(), name, FlagStringToByte(flags));
        QCOMPARE(tail.size(), tailSize);
        Found found;
        // The 7-byte head makes the part start at offset 7, so a reader that ignores the offset
        // fails here.
        QVERIFY(readTail(format, Head + part + tail, &found));
        QCOMPARE(found.part, part);
        if (format == "installer") {
            QVERIFY(FitsInstallerNameField(name));
            QCOMPARE(found.name, name);
            QCOMPARE(ByteToFlagString(found.flags), flags);
        }
    }

    // Tails anyone can build: each reader refuses what does not fit its file.
    void hostileTails_data() {
        QTest::addColumn<QString>("format");
        QTest::addColumn<QByteArray>("container");
        // A name field of InstallerNameField bytes, with "ocean.scr" right-aligned behind zero
        // bytes.
        const QByteArray field = QByteArray(InstallerNameField - 9, '\0') + "ocean.scr";
        const QByteArray marker = le32(ProjectorMagic);
        // The marker and a zero length make only 8 bytes, fewer than the 12 the row's name calls
        // for.
        QTest::newRow("projector shorter than 12 bytes") << "projector" << marker + le32(0);
        // Zero bytes stand where the marker should be.
        QTest::newRow("projector without marker") << "projector" << Head + le32(0) + le32(0);
        QTest::newRow("projector movie before the start")
            << "projector" << Head + marker + le32(Head.size() + 1);
        QTest::newRow("projector length past 4 GiB") << "projector" << Head + marker + le32(0xFFFFFFFFu);
        QTest::newRow("screensaver shorter than its tail") << "screensaver" << QByteArray("abcd");
        // V counts the four bytes of the length field too, so a V below 4 would mean a negative
        // movie length.
        QTest::newRow("screensaver V below 4") << "screensaver" << Head + le32(3) + 'x';
        // In a 12-byte file, a V of 12 places the movie start at 12 - 1 - 12 = -1.
        QTest::newRow("screensaver movie before the start")
            << "screensaver" << Head + le32(Head.size() + 5) + 'x';
        QTest::newRow("screensaver V past 4 GiB") << "screensaver" << Head + le32(0xFFFFFFFFu) + 'x';
        QTest::newRow("installer shorter than its tail")
            << "installer" << QByteArray(InstallerTailSize - 1, 'x');
        // The '\x26' after the name field is the flags byte.
        QTest::newRow("installer V below 4") << "installer" << Head + le32(3) + field + '\x26';
        // A V of 1000 claims a screensaver of 996 bytes, but only 3 bytes precede the tail.
        QTest::newRow("installer head cut off") << "installer"
                                                << "SCR" + le32(1000) + field + '\x26';
        QTest::newRow("installer V past 4 GiB") << "installer" << Head + le32(0xFFFFFFFFu) + field + '\x26';
    }
    void hostileTails() {
        QFETCH(QString, format);
        QFETCH(QByteArray, container);
        Found found;
        QVERIFY(!readTail(format, container, &found));
    }

    // A name the field would give back as another one is refused by the writer.
    void installerNamesThatDoNotFit_data() {
        QTest::addColumn<QString>("name");
        QTest::newRow("256 bytes") << QString(252, 'n') + ".scr";
        // 255 characters is a length the field could hold in one-byte characters, but these take
        // 510 bytes in UTF-8.
        QTest::newRow("255 characters of two bytes") << QString(255, QChar(0xFC));
        // The reader drops zero bytes, so this name would come back as "ocean.scr".
        QTest::newRow("zero byte inside") << QString::fromUtf8("oce\0an.scr", 10);
    }
    void installerNamesThatDoNotFit() {
        QFETCH(QString, name);
        QVERIFY(!FitsInstallerNameField(name));
        // A refused name gives an empty tail, never a shortened one.
        QVERIFY(InstallerTail(10, name, 0).isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestTrailers)
#include "tst_trailers.moc"
