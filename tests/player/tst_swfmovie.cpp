/*
 * Builds movies with the test-side `Movie` writer, or reads kept and other projects' movies, and
 * loads them through `SwfPlayer` or `SwfMovie`. The checks cover header fields against known
 * values and against an independent parser's `reference.tsv`, equal drawing after recompressing a
 * movie as LZMA, and non-blank frames. Malformed, truncated and randomly mutated inputs must
 * either be refused with an error or load and survive playback. `fwsOf` gives the uncompressed
 * form of a movie, `richMovie` supplies many tag kinds to damage, and `exercise` is the shared
 * playback routine. Each `*_data` slot fills the rows that its test slot then fetches one at a
 * time.
 */
#include "EngineTestUtil.h"
#include "player/SwfMovie.h"
#include "tests/support/TestMovies.h"
#include "tests/support/TestSupport.h"

#include <QFileInfo>
#include <QRandomGenerator>
#include <QtTest>
#include <zlib.h>

using namespace swfw;

namespace {

QByteArray inflateCws(const QByteArray& cws) {
    // The output buffer is fixed at 64 MiB and inflated in one `Z_FINISH` call, so the result
    // holds at most 64 MiB of body.
    QByteArray out(64 * 1024 * 1024, '\0');
    z_stream zs{};
    inflateInit(&zs);
    // The first 8 bytes (signature, version, 32-bit length) are not compressed and are skipped, so
    // the zlib stream starts at offset 8.
    zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(cws.constData()) + 8);
    zs.avail_in = uInt(cws.size() - 8);
    zs.next_out = reinterpret_cast<Bytef*>(out.data());
    zs.avail_out = uInt(out.size());
    inflate(&zs, Z_FINISH);
    // The buffer is shrunk to the bytes actually produced, so the result holds no trailing zeros.
    out.resize(qsizetype(zs.total_out));
    inflateEnd(&zs);
    // The 8-byte header is reused with only the signature changed, so the version and the length
    // field carry over unchanged.
    QByteArray fws = cws.left(8);
    fws[0] = 'F';
    return fws + out;
}

QByteArray fwsOf(const QByteArray& movie) {
    // Only a "CWS" signature is inflated: FWS and ZWS movies come back as given.
    return movie.startsWith("CWS") ? inflateCws(movie) : movie;
}

// A movie with one of every kind of definition and control tag the engine reads.
Movie richMovie() {
    // Arguments are width, height, frame rate and version, as `headerFields` checks with its own
    // values.
    Movie m(120, 90, 24, 8);
    m.background(Qt::white);
    Shape box;
    box.fills = {Fill::solid(Qt::red), Fill::gradientFill(Fill::Radial, QTransform::fromScale(0.05, 0.05),
                                                          {{{0, Qt::yellow}, {255, Qt::blue}}})};
    box.lines = {Line{40, Qt::black, 0, 0, 0, 3, false, {}}};
    // Fill 2 is switched in after the rectangle, so the curve is drawn with the radial gradient
    // while the rectangle uses solid red.
    box.fill1(1).line(1).rect(QRect(0, 0, 400, 400)).fill1(2).curveTo(200, 600, 0, 400);
    const int boxId = m.defineShape(box, 3);
    Shape four;
    Line l2;
    l2.width = 60;
    l2.join = 2;
    l2.fill = Fill::solid(Qt::green);
    four.lines = {l2};
    four.fills = {Fill::solid(QColor(0, 0, 255, 128))};
    four.fill0(1).line(1).rect(QRect(100, 100, 300, 300));
    const int fourId = m.defineShape(four, 4, true);
    QImage img(4, 4, QImage::Format_ARGB32);
    img.fill(Qt::magenta);
    const int bmp = m.defineBitmap(img);
    Shape bitmapShape;
    bitmapShape.fills = {Fill::bitmap(bmp, QTransform::fromScale(20, 20), Fill::RepeatBitmap)};
    bitmapShape.fill1(1).rect(QRect(0, 0, 200, 200));
    const int bitmapShapeId = m.defineShape(bitmapShape, 3);
    MorphShape morph;
    morph.fills = {{Fill::solid(Qt::red), Fill::solid(Qt::blue)}};
    morph.start.fill1(1).rect(QRect(0, 0, 200, 200));
    morph.end.rect(QRect(0, 0, 400, 100));
    const int morphId = m.defineMorph(morph);
    Shape glyph;
    glyph.fill1(1).rect(QRect(0, -800, 600, 800));
    const int font = m.defineFont(48, {glyph, glyph}, "Sans");
    const int text = m.defineText(33, QRect(0, 0, 2000, 400), QTransform(),
                                  {TextRecord{font, 400, QColor(Qt::black), 0, 400, {{0, 500}, {1, 500}}}});
    EditText edit;
    edit.bounds = QRect(0, 0, 1600, 400);
    edit.fontId = font;
    edit.text = "Hello <b>world</b>";
    edit.html = true;
    edit.align = 2;
    const int editId = m.defineEditText(edit);
    const int button = m.defineButton(2, {ButtonRecord{1, boxId, 1, QTransform(), CxForm()}});
    Timeline sprite;
    sprite.place(1, boxId).showFrame().move(1, QTransform::fromTranslate(100, 0)).showFrame();
    const int spriteId = m.defineSprite(sprite);
    m.place(1, boxId).place(2, fourId).place(3, bitmapShapeId);
    Place morphPlace;
    morphPlace.depth = 4;
    morphPlace.characterId = morphId;
    // The ratio places the morph part of the way between its start and end shapes, so
    // interpolation is exercised rather than either end alone.
    morphPlace.ratio = 30000;
    m.place(morphPlace);
    m.place(5, text).place(6, editId).place(7, button).place(8, spriteId);
    Place mask;
    mask.depth = 9;
    mask.characterId = boxId;
    // A clip depth of 12 makes the box at depth 9 a mask for the layers above it up to depth 12,
    // which here covers the sprite placed at depth 10.
    mask.clipDepth = 12;
    m.place(mask).place(10, spriteId);
    // The first frame carries a label and a play action, and the second moves depth 1 and removes
    // depth 3, so playback also crosses changes to the display list.
    m.label("first").doAction(actions::play()).showFrame();
    m.move(1, QTransform::fromTranslate(200, 200)).remove(3).showFrame();
    return m;
}

// Gives any loaded player a fixed workout: three ticks, a jump to the last frame and back to the
// first, then a half-scale render. A failed check inside it fails the calling test.
void exercise(SwfPlayer& player) {
    QVERIFY(player.totalFrames() >= 1);
    for (int i = 0; i < 3; ++i)
        player.tick();
    player.gotoFrame(player.totalFrames() - 1);
    player.gotoFrame(0);
    const QImage image = renderFrame(player, 0.5);
    QVERIFY(!image.isNull());
}

} // namespace

class TestSwfMovie : public QObject {
    Q_OBJECT

private slots:
    void headerFields_data();
    void headerFields();
    void corpusHeaders_data();
    void corpusHeaders();
    void corpusAsLzma_data();
    void corpusAsLzma();
    void corpusFramesDraw_data();
    void corpusFramesDraw();
    void badInput_data();
    void badInput();
    void truncatedMovies();
    void mutatedMovies();
    void selfPlacingSprite();
};

// The columns are the `Movie::Compression` value and how many bytes the header's length field
// claims beyond the real file.
void TestSwfMovie::headerFields_data() {
    QTest::addColumn<int>("compression");
    QTest::addColumn<int>("lengthDelta");
    QTest::newRow("FWS") << int(Movie::Fws) << 0;
    QTest::newRow("CWS") << int(Movie::Cws) << 0;
    QTest::newRow("ZWS") << int(Movie::Zws) << 0;
    // Real movies claim one byte more than they hold.
    QTest::newRow("FWS claims one byte more") << int(Movie::Fws) << 1;
    QTest::newRow("CWS claims one byte more") << int(Movie::Cws) << 1;
    QTest::newRow("ZWS claims one byte more") << int(Movie::Zws) << 1;
}

void TestSwfMovie::headerFields() {
    QFETCH(int, compression);
    QFETCH(int, lengthDelta);
    Movie m(320, 240, 29.97, 9);
    Shape s;
    s.fills = {Fill::solid(Qt::blue)};
    s.fill1(1).rect(QRect(0, 0, 200, 200));
    const int id = m.defineShape(s);
    m.place(1, id).showFrame().showFrame().showFrame();
    // The header claims 7 frames while only 3 `showFrame` calls were written, so the test can tell
    // the header's count from the frames held.
    const QByteArray bytes = m.bytes(Movie::Compression(compression), 7, lengthDelta);
    QString error;
    auto player = SwfPlayer::fromBytes(bytes, &error);
    QVERIFY2(player, qPrintable(error));
    const SwfHeader& h = player->header();
    QCOMPARE(QByteArray(h.signature), QByteArray(compression == Movie::Fws   ? "FWS"
                                                 : compression == Movie::Cws ? "CWS"
                                                                             : "ZWS"));
    QCOMPARE(h.version, 9);
    // The expected length is the body plus the 8-byte fixed header, plus one when the row asks for
    // the one-byte overclaim.
    QCOMPARE(qint64(h.fileLength), qint64(m.body(7).size()) + 8 + lengthDelta);
    // The frame rectangle is in twips, 20 per pixel: 320 × 20 = 6400 and 240 × 20 = 4800.
    QCOMPARE(h.frameRect, QRectF(0, 0, 6400, 4800));
    // The rate is stored in 8.8 fixed point, so 29.97 × 256 = 7672.32 rounds to 7672, and 7672 /
    // 256 = 29.96875 is what comes back.
    QCOMPARE(h.frameRate, qRound(29.97 * 256) / 256.0);
    QCOMPARE(h.frameCount, 7);
    QCOMPARE(player->totalFrames(), 3); // the frames the movie holds, not the header's claim
    QCOMPARE(player->frameSize(), QSizeF(320, 240));
    const QImage image = renderFrame(*player);
    // The blue square spans 200 twips, which is 10 pixels, so (5,5) lies inside it and (50,50)
    // lies outside.
    QCOMPARE_PIXEL(image, 5, 5, Qt::blue);
    QCOMPARE_PIXEL(image, 50, 50, Qt::white);
}

// The headers of the kept movies, and of other projects' movies where their folder is, as an independent
// parser read them (reference.tsv beside the movies).
void TestSwfMovie::corpusHeaders_data() {
    QTest::addColumn<QString>("movie");
    QTest::addColumn<QStringList>("fields");
    // Reads one folder's `reference.tsv`, skips its heading line and any line with fewer than 11
    // tab-separated fields, and returns how many rows it added.
    const auto addRows = [](const QString& folder) {
        int rows = 0;
        const QStringList lines =
            QString::fromUtf8(readAll(folder + "/reference.tsv")).split('\n', Qt::SkipEmptyParts);
        for (const QString& line : lines.mid(1)) {
            const QStringList fields = line.split('\t');
            if (fields.size() < 11)
                continue;
            const bool kept = QFileInfo::exists(keptMovie(fields[0]));
            // A movie that also exists among the kept movies is added only from the kept folder,
            // and any other movie only from the other projects' folder, so no movie gets two rows.
            if (kept == (folder == keptMovieFolder())) {
                QTest::newRow(qPrintable(fields[0])) << folder + "/" + fields[0] << fields;
                ++rows;
            }
        }
        return rows;
    };
    QVERIFY(addRows(keptMovieFolder()) > 0);
    // When the other projects' movies are absent or none of them qualify, one row with an empty
    // path and no fields is still added so the case appears in the results.
    if (corpusMovies().isEmpty() || addRows(corpusFolder()) == 0)
        QTest::newRow("other projects' movies") << QString() << QStringList();
}

void TestSwfMovie::corpusHeaders() {
    QFETCH(QString, movie);
    QFETCH(QStringList, fields);
    SKIP_IF_NO_MOVIE(movie);
    const QByteArray bytes = readAll(movie);
    QString error;
    auto parsed = SwfMovie::parse(bytes, &error);
    QVERIFY2(parsed, qPrintable(error));
    const SwfHeader& h = parsed->header();
    // Field 0 is the file name, 1 the signature, 2 the version, 3 the file length, 4 to 7 the
    // rectangle's left, right, top and bottom, 8 the rate, 9 the frame count and 10 the tag count.
    QCOMPARE(QString::fromLatin1(h.signature), fields[1]);
    QCOMPARE(h.version, fields[2].toInt());
    QCOMPARE(qint64(h.fileLength), fields[3].toLongLong());
    QCOMPARE(h.frameRect.left(), fields[4].toDouble());
    QCOMPARE(h.frameRect.right(), fields[5].toDouble());
    QCOMPARE(h.frameRect.top(), fields[6].toDouble());
    QCOMPARE(h.frameRect.bottom(), fields[7].toDouble());
    QCOMPARE(h.frameRate, fields[8].toDouble());
    QCOMPARE(h.frameCount, fields[9].toInt());
    QCOMPARE(parsed->tagCount(), fields[10].toInt());
    auto player = SwfPlayer::fromBytes(bytes, &error);
    QVERIFY(player);
    // A header that claims 0 frames is expected to play as one frame, hence the `qMax` with 1.
    QCOMPARE(player->totalFrames(), qMax(1, fields[9].toInt()));
    QVERIFY(player->isPlaying() || player->totalFrames() >= 1);
}

void TestSwfMovie::corpusAsLzma_data() {
    addTestMovieRows();
}

void TestSwfMovie::corpusAsLzma() {
    QFETCH(QString, movie);
    SKIP_IF_NO_MOVIE(movie);
    const QByteArray original = readAll(movie);
    // The movie is brought to its uncompressed form before being recompressed as ZWS, so both
    // players should decode the same tag stream.
    const QByteArray zws = Compress(fwsOf(original), Movie::Zws);
    auto a = SwfPlayer::fromBytes(original);
    auto b = SwfPlayer::fromBytes(zws);
    QVERIFY(a && b);
    QCOMPARE(QByteArray(b->header().signature), QByteArray("ZWS"));
    QCOMPARE(b->header().frameRect, a->header().frameRect);
    QCOMPARE(b->totalFrames(), a->totalFrames());
    for (int f = 0; f < a->totalFrames(); ++f) {
        a->gotoFrame(f);
        b->gotoFrame(f);
        // The renders are compared for exact equality at quarter scale, so any difference in the
        // decoded tags shows up as a frame mismatch.
        QVERIFY2(renderFrame(*a, 0.25) == renderFrame(*b, 0.25), qPrintable("frame " + QString::number(f)));
    }
}

void TestSwfMovie::corpusFramesDraw_data() {
    addTestMovieRows();
}

void TestSwfMovie::corpusFramesDraw() {
    QFETCH(QString, movie);
    SKIP_IF_NO_MOVIE(movie);
    // VELMORA_ENGINE_SHOTS names a folder that receives every frame as a PNG, to look at.
    const QString shots = qEnvironmentVariable("VELMORA_ENGINE_SHOTS");
    const QString name = QFileInfo(movie).completeBaseName();
    auto player = SwfPlayer::fromFile(movie);
    QVERIFY(player);
    for (int f = 0; f < player->totalFrames(); ++f) {
        player->gotoFrame(f);
        const QImage image = renderFrame(*player);
        if (!shots.isEmpty())
            image.save(shots + "/" + name + "-" + QString::number(f) + ".png");
        // This check applies only to movies whose names start with "freehep-". Each frame is
        // compared with a plain fill of the movie's background colour, and equality means nothing
        // was drawn.
        if (name.startsWith("freehep-")) {
            // Vector drawings: every frame has something on it besides the background.
            QImage background(image.size(), image.format());
            background.fill(player->backgroundColor());
            QVERIFY2(image != background, qPrintable("frame " + QString::number(f) + " is empty"));
        }
    }
}

void TestSwfMovie::badInput_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("expect"); // 0 no movie, 1 a movie, -1 either

    // Writes only a signature, a version byte of 8 and a 32-bit length, with no frame rectangle
    // after it. Each row appends its own bytes.
    auto header = [](const char* sig, quint32 length) {
        BitWriter w;
        w.bytes(sig);
        w.u8(8);
        w.u32(length);
        return w.data();
    };
    Movie base;
    const QByteArray body = base.body(1);

    QTest::newRow("empty") << QByteArray() << 0;
    QTest::newRow("signature only") << QByteArray("FWS") << 0;
    QTest::newRow("not a movie") << QByteArray("GIF89a\x01\x00\x01\x00\x00\x00\x00;", 14) << 0;
    QTest::newRow("header without rect") << header("FWS", 100) << 0;
    QTest::newRow("rect cut short") << header("FWS", 100) + QByteArray("\xF8\x00", 2) << 0;
    QTest::newRow("claims length 0") << header("FWS", 0) + body << 0;
    // A length claim near 4 GiB on a valid body must still load, so the claim cannot be used to
    // size an allocation.
    QTest::newRow("claims 4 GiB") << header("FWS", 0xFFFFFFFF) + body << 1;
    QTest::newRow("zlib garbage") << header("CWS", 5000) + QByteArray(200, '\x55') << 0;
    QTest::newRow("zlib cut after header") << header("CWS", 5000) + QByteArray("\x78\x9c", 2) << 0;
    QTest::newRow("lzma too short") << header("ZWS", 5000) + QByteArray(6, '\0') << 0;
    QTest::newRow("lzma bad properties")
        << header("ZWS", 5000) + QByteArray("\x10\0\0\0\xFF\0\0\0\x01", 9) + QByteArray(40, '\x33') << 0;
    {
        const QByteArray zws = Compress(base.bytes(Movie::Fws, 1), Movie::Zws);
        // Half of the compressed stream plus six bytes may or may not decode far enough, so either
        // outcome is accepted as long as no crash follows.
        QTest::newRow("lzma cut in half") << zws.left(zws.size() / 2 + 6) << -1;
        QByteArray huge = zws;
        // The ZWS header is 8 bytes plus a 4-byte compressed length plus one LZMA properties byte,
        // so the four dictionary-size bytes start at offset 13.
        huge[13] = '\xFF'; // dictionary size of 4 GiB
        huge[14] = '\xFF';
        huge[15] = '\xFF';
        huge[16] = '\xFF';
        QTest::newRow("lzma claims a huge dictionary") << huge << 1;
        QByteArray tiny = zws;
        tiny[13] = tiny[14] = tiny[15] = tiny[16] = '\0'; // below the smallest dictionary liblzma takes
        QTest::newRow("lzma claims no dictionary") << tiny << 1;
    }

    // Builds a fresh movie, lets the row add its tags, and writes it uncompressed. `frames` is the
    // count stored in the header, which can differ from the frames actually shown.
    auto withTags = [&](const std::function<void(Movie&)>& add, int frames = 1) {
        Movie m;
        add(m);
        return m.bytes(Movie::Fws, frames);
    };
    QTest::newRow("tag longer than the file") << withTags([](Movie& m) {
        BitWriter w;
        // Setting the low six bits of the tag header selects the long form, so the following u32
        // claims a length near 4 GiB. These raw bytes become the payload of an outer tag that
        // stays well formed.
        w.u16((2 << 6) | 0x3F);
        w.u32(0xFFFFFFF0);
        w.u16(1);
        m.tag(1, {});
        QByteArray raw = w.data();
        m.tag(0x3FF, raw);
    }) << 1;
    QTest::newRow("truncated long tag header")
        << header("FWS", 40) + body.left(body.size() - 2) + QByteArray("\xBF", 1) << 1;
    QTest::newRow("huge fill style count") << withTags([](Movie& m) {
        BitWriter w;
        w.u16(1);
        w.rect(QRect(0, 0, 20, 20));
        w.u8(0xFF);
        w.u16(0xFFFF);
        w.u8(0);
        m.tag(22, w.data()).place(1, 1).showFrame();
    }) << 1;
    QTest::newRow("unknown fill style type") << withTags([](Movie& m) {
        BitWriter w;
        w.u16(1);
        w.rect(QRect(0, 0, 20, 20));
        w.u8(1);
        w.u8(0x77);
        m.tag(32, w.data()).place(1, 1).showFrame();
    }) << 1;
    QTest::newRow("31-bit edge fields") << withTags([](Movie& m) {
        BitWriter w;
        w.u16(1);
        w.rect(QRect(0, 0, 20, 20));
        w.u8(1);
        w.u8(0);
        w.rgba(Qt::red);
        w.u8(0);
        w.ub(1, 4);
        w.ub(0, 4);
        w.ub(0b000101, 6); // move + fill1
        w.ub(31, 5);
        // The move point sits at the largest value a signed 31-bit field holds, 1073741823. Thirty
        // edges each adding 65535 push x to 1075707873, beyond what the field could encode.
        w.sb(0x3FFFFFFF, 31);
        w.sb(-0x3FFFFFFF, 31);
        w.ub(1, 1);
        for (int i = 0; i < 30; ++i) {
            w.ub(0b11, 2);
            w.ub(15, 4);
            w.ub(1, 1);
            w.sb(0xFFFF, 17);
            w.sb(-0xFFFF, 17);
        }
        // Six zero bits end the shape records.
        w.ub(0, 6);
        m.tag(32, w.data()).place(1, 1).showFrame();
    }) << 1;
    QTest::newRow("place of undefined character")
        << withTags([](Movie& m) { m.place(1, 999).showFrame(); }) << 1;
    QTest::newRow("sprite claims 65535 frames") << withTags([](Movie& m) {
        Timeline t;
        t.place(1, 5).showFrame();
        // The sprite claims 65535 frames but holds one, which checks that a frame-count claim does
        // not size storage.
        const int id = m.defineSprite(t, 65535);
        m.place(1, id).showFrame();
    }) << 1;
    QTest::newRow("header claims 65535 frames") << withTags([](Movie& m) { m.showFrame(); }, 65535) << 1;
    QTest::newRow("font claims 65535 glyphs") << withTags([](Movie& m) {
        BitWriter w;
        w.u16(1);
        w.u8(0x08);
        w.u8(0);
        w.u8(0);
        w.u16(0xFFFF);
        w.u32(8);
        m.tag(75, w.data());
        // The font declares 65535 glyphs but carries only a few bytes, and the following tag adds
        // more data that refers to it.
        m.tag(10, QByteArray("\x02\x00\xFE\xFF", 4));
        m.showFrame();
    }) << 1;
    QTest::newRow("text with 255-bit glyph fields") << withTags([](Movie& m) {
        BitWriter w;
        w.u16(1);
        w.rect(QRect(0, 0, 20, 20));
        w.matrix(QTransform());
        // Both glyph-field widths are set to 255 bits, while only 20 bytes of set bits follow.
        w.u8(255);
        w.u8(255);
        w.u8(0x8F);
        w.u16(2);
        w.bytes(QByteArray(20, '\xFF'));
        m.tag(33, w.data()).place(1, 1).showFrame();
    }) << 1;
    QTest::newRow("button filters run past the end") << withTags([](Movie& m) {
        BitWriter w;
        w.u16(1);
        w.u8(0);
        w.u16(0);
        w.u8(0x11);
        w.u16(1);
        w.u16(1);
        w.matrix(QTransform());
        CxForm().write(w, true);
        w.u8(255);
        w.u8(5);
        w.u8(255);
        w.u8(255);
        m.tag(34, w.data()).place(1, 1).showFrame();
    }) << 1;
    QTest::newRow("morph offset past the end") << withTags([](Movie& m) {
        BitWriter w;
        w.u16(1);
        w.rect(QRect(0, 0, 20, 20));
        w.rect(QRect(0, 0, 20, 20));
        // The offset to the end edges points far beyond the tag.
        w.u32(0xFFFFFF00);
        w.u8(1);
        w.u8(0);
        w.rgba(Qt::red);
        w.rgba(Qt::blue);
        w.u8(0);
        Shape s;
        s.fills.resize(1);
        s.fill1(1).rect(QRect(0, 0, 100, 100));
        w.bytes(s.records(3));
        m.tag(46, w.data());
        Place p;
        p.characterId = 1;
        // The ratio here is larger than the 30000 used in `richMovie`.
        p.ratio = 40000;
        m.place(p).showFrame();
    }) << 1;
    QTest::newRow("actions with lengths past the end") << withTags([](Movie& m) {
        m.tag(12, QByteArray("\x07\x96\xFF\xFF\x07", 5)).tag(12, QByteArray("\x9F\x01", 2)).showFrame();
    }) << 1;
    QTest::newRow("goto frames out of range") << withTags([](Movie& m) {
        // The targets include frame 60000, a negative number, 1e300, constant index 77 and a label
        // that does not exist. The movie has two frames, so none of these lands on a real frame.
        m.doAction(actions::gotoFrame(60000) + actions::pushInt(-5) + actions::gotoFrame2(true) +
                   actions::pushDouble(1e300) + actions::gotoFrame2(false) + actions::pushConstant(77) +
                   actions::gotoFrame2(true) + actions::gotoLabel("nowhere"))
            .showFrame()
            .showFrame();
    }) << 1;
    // Frame 0 jumps to frame 1 and frame 1 jumps back to 0, both with play, so the ticks in
    // `exercise` must still return.
    QTest::newRow("frames jump to each other")
        << withTags(
               [](Movie& m) {
                   m.doAction(actions::gotoFrame(1) + actions::play()).showFrame();
                   m.doAction(actions::gotoFrame(0) + actions::play()).showFrame();
               },
               2)
        << 1;
}

void TestSwfMovie::badInput() {
    QFETCH(QByteArray, bytes);
    QFETCH(int, expect);
    QString error;
    auto player = SwfPlayer::fromBytes(bytes, &error);
    // An expect of 0 requires a refusal that also carries a message, and 1 requires a loaded
    // player. Under -1 either is accepted, and any player that did load is then exercised.
    if (expect == 0) {
        QVERIFY(!player);
        QVERIFY(!error.isEmpty());
    } else if (expect == 1) {
        QVERIFY2(player, qPrintable(error));
    }
    if (player)
        exercise(*player);
}

void TestSwfMovie::truncatedMovies() {
    std::vector<QByteArray> movies{richMovie().bytes(Movie::Fws), richMovie().bytes(Movie::Cws),
                                   richMovie().bytes(Movie::Zws)};
    for (const QString& movie : keptMovies() + corpusMovies())
        movies.push_back(readAll(movie));
    for (const QByteArray& movie : movies) {
        const qint64 steps = 150;
        for (qint64 i = 0; i <= steps; ++i) {
            // Cuts 0 to 39 advance one byte at a time through the header; after that, 110 steps
            // spread evenly to the full size. For a 1040-byte movie, step 95 gives 40 + 1000 × 55
            // / 110 = 540, and step 150 gives all 1040 bytes. A cut past the end returns the whole
            // movie.
            const qint64 cut = i < 40 ? i : 40 + (movie.size() - 40) * (i - 40) / (steps - 40);
            auto player = SwfPlayer::fromBytes(movie.left(cut));
            if (player)
                exercise(*player);
        }
    }
}

void TestSwfMovie::mutatedMovies() {
    std::vector<QByteArray> movies{richMovie().bytes(Movie::Fws)};
    for (const QString& movie : keptMovies())
        movies.push_back(fwsOf(readAll(movie)));
    // A fixed seed makes every run damage the same bytes, so a failure can be reproduced.
    QRandomGenerator random(20240601);
    for (const QByteArray& movie : movies) {
        for (int round = 0; round < 150; ++round) {
            QByteArray bytes = movie;
            const int flips = 1 + random.bounded(8);
            for (int k = 0; k < flips; ++k) {
                // Offsets start at 8, so the signature, version and length stay intact. The movies
                // are uncompressed, so each change lands in tag data rather than in a compressed
                // stream.
                const qsizetype at = 8 + random.bounded(bytes.size() - 8);
                // Between one and eight bytes get random values, and a value may happen to equal
                // the byte it replaces.
                bytes[at] = char(random.bounded(256));
            }
            auto player = SwfPlayer::fromBytes(bytes);
            if (player)
                exercise(*player);
        }
    }
}

void TestSwfMovie::selfPlacingSprite() {
    Movie m;
    Shape s;
    s.fills = {Fill::solid(Qt::red)};
    s.fill1(1).rect(QRect(0, 0, 100, 100));
    const int shape = m.defineShape(s);
    // Each sprite places itself twice and a button that shows the sprite again.
    const int sprite = m.nextId();
    const int button = sprite + 1;
    Timeline t;
    t.place(1, shape)
        .place(2, sprite, QTransform::fromTranslate(10, 0))
        .place(3, sprite)
        .place(4, button)
        .showFrame();
    t.showFrame();
    QCOMPARE(m.defineSprite(t), sprite);
    QCOMPARE(m.defineButton(2, {ButtonRecord{1, sprite, 1, QTransform(), CxForm()},
                                ButtonRecord{1, button, 2, QTransform(), CxForm()}}),
             button);
    Place mask;
    mask.depth = 1;
    mask.characterId = sprite;
    mask.clipDepth = 3;
    // The sprite is both the mask at depth 1, clipping up to depth 3, and the content at depth 2.
    // Drawing must end despite this nesting and still show the red square at (2,2).
    m.place(mask).place(2, sprite).showFrame();
    auto player = load(m);
    QVERIFY(player);
    exercise(*player);
    const QImage image = renderFrame(*player);
    QCOMPARE_PIXEL(image, 2, 2, Qt::red);
}

QTEST_MAIN(TestSwfMovie)
#include "tst_swfmovie.moc"
