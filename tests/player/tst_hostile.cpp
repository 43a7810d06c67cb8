// Movies that ask for much memory or time: each loads and plays in a child under a memory and time limit,
// so that a regression fails its case instead of the machine.
#include "EngineTestUtil.h"
#include "HostileMovies.h"
#include "tests/support/ChildRun.h"

#include <QTest>

#include <malloc.h>

class TestHostile : public QObject {
    Q_OBJECT
private slots:
    void playsOrRefusesWithinLimits_data();
    void playsOrRefusesWithinLimits();
    void picturesBeyondTheCacheStillDraw();
};

void TestHostile::playsOrRefusesWithinLimits_data() {
    QTest::addColumn<int>("index");
    const auto& fixtures = swfw::HostileFixtures();
    for (int i = 0; i < int(fixtures.size()); ++i)
        QTest::newRow(fixtures[size_t(i)].name) << i;
}

void TestHostile::playsOrRefusesWithinLimits() {
    QFETCH(int, index);
    const swfw::HostileFixture& fixture = swfw::HostileFixtures()[size_t(index)];
    const QByteArray bytes = fixture.build();
    QVERIFY2(bytes.size() < 1024 * 1024, QByteArray::number(bytes.size()));
    const int code = runInChild(
        [&] {
            ::mallopt(M_ARENA_MAX, 1); // address space is what is limited: no spare arenas
            QString error;
            const auto player = SwfPlayer::fromBytes(bytes, &error);
            if (!player)
                return error.isEmpty() ? 3 : 1;
            for (int frame = 0; frame < 10; ++frame) {
                if (renderFrame(*player, 2).isNull())
                    return 4;
                player->tick();
            }
            return 0;
        },
        {.seconds = 30, .extraMemoryBytes = qint64(512) * 1024 * 1024});
    QCOMPARE(code, fixture.loads ? 0 : 1);
}

// Four 4096 x 2048 pictures of different colours take more than the decoded-picture budget together: the
// ones given up are decoded again when next drawn, so every frame shows all four.
void TestHostile::picturesBeyondTheCacheStillDraw() {
    const QColor colors[] = {Qt::red, Qt::green, Qt::blue, Qt::yellow};
    swfw::Movie m(400, 100);
    for (int i = 0; i < 4; ++i) {
        const int bitmap = m.defineTag(20, swfw::FlatLosslessBody(4096, 2048, colors[i]));
        swfw::Shape s;
        s.fills = {swfw::Fill::bitmap(bitmap, QTransform::fromScale(2000.0 / 4096, 2000.0 / 2048) *
                                                  QTransform::fromTranslate(i * 2000, 0))};
        s.fill1(1).rect(QRect(i * 2000, 0, 2000, 2000));
        m.place(i + 1, m.defineShape(s));
    }
    m.showFrame();
    const auto player = load(m);
    QVERIFY(player);
    for (int pass = 0; pass < 3; ++pass) {
        const QImage frame = renderFrame(*player);
        for (int i = 0; i < 4; ++i)
            QVERIFY2(near(frame.pixel(i * 100 + 50, 50), colors[i].rgba()),
                     describe(frame.pixel(i * 100 + 50, 50)));
    }
}

QTEST_MAIN(TestHostile)
#include "tst_hostile.moc"
