/*
 * Tests the mixer functions of funVolume in two ways. The steps tests run each operation against a
 * FakeMixer, whose log also receives the message boxes through LoggedUi. They compare the exact
 * call sequence, the result and the fake line's values afterwards. volumeScale checks the
 * conversion between the 16-bit volume and an element's range. The real tests drive the sound
 * server through ALSA and check with pactl, and run only when the default sink is the test's null
 * sink; initTestCase records that sink's and its monitor's state and cleanupTestCase restores it.
 */
#include "common/funVolume.h"
#include "tests/common/FakeMixer.h"
#include "tests/support/TestSupport.h"

#include <QProcess>
#include <QRegularExpression>
#include <QtTest>
#include <alsa/asoundlib.h>

#include <optional>

namespace {

// Puts the messages into the fake device's log, so that a test sees where they come among the device calls.
class LoggedUi : public ScriptedUi {
public:
    // Holds a reference to the log, so the FakeMixer that owns it must outlive this object.
    explicit LoggedUi(QStringList& log) : m_log(log) {}
    void ShowMessage(const QString& text) override {
        // The entry is written before ScriptedUi records the message, so the message shows among
        // the device calls in the order it came.
        m_log << "ShowMessage " + text;
        ScriptedUi::ShowMessage(text);
    }

private:
    QStringList& m_log;
};

// The test's null sink and its monitor source; the real tests run only while these are the
// server's defaults.
const QString kSink = "velmora_null";
const QString kSource = "velmora_null.monitor";

// Runs pactl with LC_ALL=C so that the output is the untranslated form that pactlVolume and
// pactlMute parse. It waits up to ten seconds; ok is false on a timeout, a crash or a nonzero
// exit, and the output read so far is returned either way.
QString pactl(const QStringList& args, bool* ok = nullptr) {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("LC_ALL", "C");
    p.setProcessEnvironment(env);
    p.start("pactl", args);
    const bool done = p.waitForFinished(10000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    if (ok)
        *ok = done;
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

// "Volume: front-left: 65280 /  100% / -0.10 dB, ..." gives the first channel's raw volume.
int pactlVolume(const QString& object, const QString& name) {
    const QString out = pactl({"get-" + object + "-volume", name});
    // Takes the first number followed by " /", the raw value of the first channel; -1 when nothing
    // matches, as when pactl fails.
    const QRegularExpressionMatch m = QRegularExpression(R"((\d+) /)").match(out);
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

bool pactlMute(const QString& object, const QString& name) {
    // A failed pactl call also reads as not muted.
    return pactl({"get-" + object + "-mute", name}).contains("Mute: yes");
}

int hardwareCards() {
    int count = 0;
    // snd_card_next turns -1 into the first card's index and sets -1 after the last card; an error
    // also ends the count.
    for (int card = -1; snd_card_next(&card) == 0 && card >= 0;)
        ++count;
    return count;
}

// Points the sound server client at a socket that does not exist and makes ALSA read its configuration
// again, so that the default device no longer reaches the server.
class NoSoundServer {
public:
    // A null array records that the variable was unset, so the destructor can tell unset from
    // empty.
    NoSoundServer() : m_saved(qgetenv("PULSE_SERVER")) {
        qputenv("PULSE_SERVER", "unix:/nonexistent/velmora-no-server");
        // Drops ALSA's cached configuration, so the next open reads it again with the new server
        // address.
        snd_config_update_free_global();
    }
    ~NoSoundServer() {
        if (m_saved.isNull())
            qunsetenv("PULSE_SERVER");
        else
            qputenv("PULSE_SERVER", m_saved);
        // Again drops the cache, so later opens reach the restored server.
        snd_config_update_free_global();
    }

private:
    QByteArray m_saved;
};

} // namespace

class TestFunVolume : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void steps_data();
    void steps();
    void volumeScale_data();
    void volumeScale();

    void realVolume_data();
    void realVolume();
    void realMute_data();
    void realMute();
    void realReadsOutsideChanges();
    void realMissingLines();
    void realWithoutDevice();

private:
    QString missingServer(const QString& object) const;

    bool m_saved = false;
    int m_sinkVolume = -1, m_sourceVolume = -1;
    bool m_sinkMute = false, m_sourceMute = false;
};

void TestFunVolume::initTestCase() {
    // Keep the machine's sound server as it was found; the real tests run only against our null sink.
    if (MixerDeviceCount() > 0 && pactl({"get-default-sink"}) == kSink) {
        m_sinkVolume = pactlVolume("sink", kSink);
        m_sinkMute = pactlMute("sink", kSink);
        m_sourceVolume = pactlVolume("source", kSource);
        m_sourceMute = pactlMute("source", kSource);
        // The saved state counts only when the sink's volume could be read; the source may stay at
        // -1 and is then skipped on restore.
        m_saved = m_sinkVolume >= 0;
    }
}

void TestFunVolume::cleanupTestCase() {
    // Without a recorded state nothing is touched.
    if (!m_saved)
        return;
    pactl({"set-sink-volume", kSink, QString::number(m_sinkVolume)});
    pactl({"set-sink-mute", kSink, m_sinkMute ? "1" : "0"});
    // The source is restored only when its volume was read.
    if (m_sourceVolume >= 0) {
        pactl({"set-source-volume", kSource, QString::number(m_sourceVolume)});
        pactl({"set-source-mute", kSource, m_sourceMute ? "1" : "0"});
    }
}

// Each row is one operation on one scripted device, with the call log it must produce and the
// values it must leave.
void TestFunVolume::steps_data() {
    QTest::addColumn<QString>("op");
    QTest::addColumn<int>("kind");
    QTest::addColumn<uint>("arg");
    QTest::addColumn<QString>("device"); // ok, none, closed, noLine, noMute, readFails, writeFails
    QTest::addColumn<uint>("startVolume");
    QTest::addColumn<uint>("startMute");
    QTest::addColumn<QStringList>("log");
    QTest::addColumn<uint>("result"); // of the reading operations
    QTest::addColumn<uint>("volumeAfter");
    QTest::addColumn<uint>("muteAfter");

    // Every operation that gets as far as the line logs these three calls first; volume and mute
    // then add their control lookup.
    const QStringList open{"deviceCount", "open", "findLine 0"};
    const QStringList volume = open + QStringList{"findControl Volume"};
    const QStringList mute = open + QStringList{"findControl Mute"};

    // With no device only deviceCount is called: no open, no close.
    QTest::newRow("no device: get volume") << "GetLineVolume" << 0 << 0u << "none" << 40000u << 0u
                                           << QStringList{"deviceCount"} << 0u << 40000u << 0u;
    QTest::newRow("no device: set mute") << "SetLineMute" << 0 << 1u << "none" << 40000u << 0u
                                         << QStringList{"deviceCount"} << 0u << 40000u << 0u;
    // A failed open is not followed by close.
    QTest::newRow("device does not open: set volume")
        << "SetLineVolume" << 0 << 65280u << "closed" << 40000u << 0u << QStringList{"deviceCount", "open"}
        << 0u << 40000u << 0u;
    QTest::newRow("device does not open: get mute")
        << "GetLineMute" << 0 << 0u << "closed" << 40000u << 1u << QStringList{"deviceCount", "open"} << 0u
        << 40000u << 1u;
    // A missing line ends with close and shows no message.
    QTest::newRow("no line: get mute") << "GetLineMute" << 0 << 0u << "noLine" << 40000u << 1u
                                       << open + QStringList{"close"} << 0u << 40000u << 1u;
    QTest::newRow("no line: set volume") << "SetLineVolume" << 0 << 65280u << "noLine" << 40000u << 0u
                                         << open + QStringList{"close"} << 0u << 40000u << 0u;
    // A missing control shows "GetLineInfo Error" before close; the volume control on the same
    // line still reads and writes in the next rows.
    QTest::newRow("no mute control: get mute")
        << "GetLineMute" << 0 << 0u << "noMute" << 40000u << 1u
        << mute + QStringList{"ShowMessage GetLineInfo Error", "close"} << 0u << 40000u << 1u;
    QTest::newRow("no mute control: set mute")
        << "SetLineMute" << 0 << 1u << "noMute" << 40000u << 0u
        << mute + QStringList{"ShowMessage GetLineInfo Error", "close"} << 0u << 40000u << 0u;
    QTest::newRow("no mute control: volume still reads")
        << "GetLineVolume" << 0 << 0u << "noMute" << 40000u << 0u << volume + QStringList{"read", "close"}
        << 40000u << 40000u << 0u;
    QTest::newRow("no mute control: volume still writes")
        << "SetLineVolume" << 0 << 65280u << "noMute" << 40000u << 0u
        << volume + QStringList{"write 65280", "close"} << 0u << 65280u << 0u;
    // The read result is 0 even though the fake left 0xBEEF in the detail, so the leftover is
    // never returned.
    QTest::newRow("read fails: volume")
        << "GetLineVolume" << 0 << 0u << "readFails" << 40000u << 0u
        << volume + QStringList{"read", "ShowMessage GetControlDetails Error", "close"} << 0u << 40000u << 0u;
    QTest::newRow("read fails: mute")
        << "GetLineMute" << 0 << 0u << "readFails" << 40000u << 1u
        << mute + QStringList{"read", "ShowMessage GetControlDetails Error", "close"} << 0u << 40000u << 1u;
    // A failed write leaves the stored volume at 40000.
    QTest::newRow("write fails: volume keeps the old value")
        << "SetLineVolume" << 0 << 65280u << "writeFails" << 40000u << 0u
        << volume + QStringList{"write 65280", "ShowMessage SetControlDetails Error", "close"} << 0u << 40000u
        << 0u;
    QTest::newRow("write fails: mute keeps the old value")
        << "SetLineMute" << 0 << 1u << "writeFails" << 40000u << 0u
        << mute + QStringList{"write 1", "ShowMessage SetControlDetails Error", "close"} << 0u << 40000u
        << 0u;
    // Slider position 255 gives 255 * 256 = 65280.
    QTest::newRow("slider at 255") << "SetLineVolume" << 0 << 65280u << "ok" << 40000u << 0u
                                   << volume + QStringList{"write 65280", "close"} << 0u << 65280u << 0u;
    QTest::newRow("slider at 0") << "SetLineVolume" << 0 << 0u << "ok" << 40000u << 0u
                                 << volume + QStringList{"write 0", "close"} << 0u << 0u << 0u;
    QTest::newRow("mute an audible line") << "SetLineMute" << 0 << 1u << "ok" << 40000u << 0u
                                          << mute + QStringList{"write 1", "close"} << 0u << 40000u << 1u;
    // Muting a muted line still writes; nothing is read first.
    QTest::newRow("mute a muted line") << "SetLineMute" << 0 << 1u << "ok" << 40000u << 1u
                                       << mute + QStringList{"write 1", "close"} << 0u << 40000u << 1u;
    QTest::newRow("unmute a muted line") << "SetLineMute" << 0 << 0u << "ok" << 40000u << 1u
                                         << mute + QStringList{"write 0", "close"} << 0u << 40000u << 0u;
    QTest::newRow("unmute an audible line") << "SetLineMute" << 0 << 0u << "ok" << 40000u << 0u
                                            << mute + QStringList{"write 0", "close"} << 0u << 40000u << 0u;
    // A raw 0x1FF00 reads as 0xFF00: only the low 16 bits are returned, while the fake keeps
    // 0x1FF00.
    QTest::newRow("volume read keeps the low 16 bits")
        << "GetLineVolume" << 0 << 0u << "ok" << 0x1FF00u << 0u << volume + QStringList{"read", "close"}
        << 0xFF00u << 0x1FF00u << 0u;
    // A mute detail of 2 reads as muted.
    QTest::newRow("any detail but 0 is muted") << "GetLineMute" << 0 << 0u << "ok" << 40000u << 2u
                                               << mute + QStringList{"read", "close"} << 1u << 40000u << 2u;
    QTest::newRow("another kind asks for its own line")
        << "SetLineVolume" << 3 << 256u << "ok" << 40000u << 0u
        << QStringList{"deviceCount", "open", "findLine 3", "findControl Volume", "write 256", "close"} << 0u
        << 256u << 0u;
    // Kind 4 makes no backend call at all, not even deviceCount.
    QTest::newRow("kind out of range does nothing")
        << "SetLineMute" << 4 << 1u << "ok" << 40000u << 0u << QStringList{} << 0u << 40000u << 0u;
}

void TestFunVolume::steps() {
    QFETCH(QString, op);
    QFETCH(int, kind);
    QFETCH(uint, arg);
    QFETCH(QString, device);
    QFETCH(uint, startVolume);
    QFETCH(uint, startMute);
    QFETCH(QStringList, log);
    QFETCH(uint, result);
    QFETCH(uint, volumeAfter);
    QFETCH(uint, muteAfter);

    // The mixer is declared before the ui, so the ui, which refers to its log, is destroyed first.
    FakeMixer mixer;
    LoggedUi ui(mixer.log);
    const MixerLine line = MixerLine(kind);
    // The single line has the row's kind and always has a volume control; only "noMute" removes
    // the mute control.
    mixer.lines = {{line, FakeMixer::Line{true, device != "noMute", startVolume, startMute}}};
    mixer.devices = device == "none" ? 0 : 1;
    mixer.opens = device != "closed";
    mixer.readFails = device == "readFails";
    mixer.writeFails = device == "writeFails";
    // An empty map makes findLine fail; the values are then not compared below.
    if (device == "noLine")
        mixer.lines.clear();

    uint got = 0;
    if (op == "GetLineVolume")
        got = GetLineVolume(line);
    else if (op == "SetLineVolume")
        SetLineVolume(line, quint16(arg));
    else if (op == "GetLineMute")
        got = GetLineMute(line) ? 1 : 0;
    else
        SetLineMute(line, arg != 0);

    QCOMPARE(mixer.log, log);
    // Every path must leave the device closed, including the ones that never opened it.
    QVERIFY(!mixer.isOpen());
    if (op.startsWith("Get"))
        QCOMPARE(got, result);
    if (device != "noLine") {
        QCOMPARE(mixer.lines[line].volume, volumeAfter);
        QCOMPARE(mixer.lines[line].mute, muteAfter);
    }
}

void TestFunVolume::volumeScale_data() {
    QTest::addColumn<int>("min");
    QTest::addColumn<int>("max");

    QTest::newRow("sound server 0..65536") << 0 << 65536;
    QTest::newRow("wider than 16 bits") << 0 << 100000;
    QTest::newRow("hardware 0..87") << 0 << 87;
    QTest::newRow("hardware 0..255") << 0 << 255;
    QTest::newRow("offset -100..100") << -100 << 100;
}

// Every slider position (position * 256) lands inside the range, rises with the position and reads back
// as the nearest volume the range can hold; ranges of 65536 steps or more give it back exactly.
void TestFunVolume::volumeScale() {
    QFETCH(int, min);
    QFETCH(int, max);

    // How many 16-bit units one element step covers: for 0..87 that is 65536 / 87, about 753.3.
    const double step = 65536.0 / (max - min);
    // Starting at min makes the first element also satisfy element >= min.
    long previous = min;
    for (int position = 0; position <= 255; ++position) {
        const quint16 volume = quint16(position * 256);
        const long element = VolumeToElement(volume, min, max);
        QVERIFY2(element >= previous && element <= max, qPrintable(QString::number(position)));
        previous = element;
        const quint16 back = VolumeFromElement(element, min, max);
        // The read back must lie within half a step plus 1: for 0..255 the step is 257, so within
        // 129.5 of the slider value.
        QVERIFY2(qAbs(int(back) - int(volume)) <= step / 2 + 1, qPrintable(QString::number(position)));
        if (max - min >= 65536)
            QCOMPARE(back, volume);
    }
    // Both ends map exactly: volume 0 to min, min to 0 and max to 65535.
    QCOMPARE(VolumeToElement(0, min, max), long(min));
    QCOMPARE(VolumeFromElement(min, min, max), quint16(0));
    QCOMPARE(VolumeFromElement(max, min, max), quint16(65535));
    // For 0..255 the bound is 255/65536 + 0.5, about 0.504, so 65535 must give max; for 0..100000
    // the element may fall up to 2 short.
    QVERIFY(max - VolumeToElement(65535, min, max) <= (max - min) / 65536.0 + 0.5);
    // On a 0..65536 range the value equals the raw volume, which is why realVolume can compare
    // pactl's raw number with the value it set.
    if (max - min == 65536)
        QCOMPARE(VolumeToElement(65280, min, max), 65280L);
}

// Why the real mixer tests cannot run here; "" when they can.
QString TestFunVolume::missingServer(const QString& object) const {
    // The reasons are checked in order, and the first one that applies is returned.
    if (MixerDeviceCount() < 1)
        return "No mixer device: ALSA's default device reaches no sound server. Start PulseAudio with the "
               "null "
               "sink velmora_null (./velmora.sh test does) to run the real mixer tests.";
    if (pactl({"get-default-sink"}) != kSink)
        return "The sound server's default sink is not velmora_null; the real mixer tests leave this "
               "machine's "
               "own volume alone.";
    // The default source is checked only for tests that use the source.
    if (object == "source" && pactl({"get-default-source"}) != kSource)
        return "The sound server's default source is not velmora_null.monitor.";
    // Without a recorded state the test could not restore the sink, so it is skipped.
    if (!m_saved)
        return "The state of velmora_null could not be read, so it could not be restored afterwards.";
    return {};
}

void TestFunVolume::realVolume_data() {
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("object");
    QTest::addColumn<uint>("volume");

    // Volumes are slider positions times 256: 255, 1 and 0.
    QTest::newRow("speakers, slider at 255") << 0 << "sink" << 65280u;
    QTest::newRow("speakers, slider at 1") << 0 << "sink" << 256u;
    QTest::newRow("speakers, slider at 0") << 0 << "sink" << 0u;
    QTest::newRow("microphone") << 1 << "source" << 32768u;
}

void TestFunVolume::realVolume() {
    QFETCH(int, kind);
    QFETCH(QString, object);
    QFETCH(uint, volume);
    if (const QString why = missingServer(object); !why.isEmpty())
        QSKIP(qPrintable(why));
    ScriptedUi ui;
    const QString name = object == "sink" ? kSink : kSource;

    SetLineVolume(MixerLine(kind), quint16(volume));
    // The server must hold exactly the raw value set, and reading it back gives the same value
    // without any message box.
    QCOMPARE(pactlVolume(object, name), int(volume));
    QCOMPARE(GetLineVolume(MixerLine(kind)), quint16(volume));
    QCOMPARE(ui.calls.size(), 0);
}

void TestFunVolume::realMute_data() {
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("object");

    QTest::newRow("speakers") << 0 << "sink";
    QTest::newRow("microphone") << 1 << "source";
}

void TestFunVolume::realMute() {
    QFETCH(int, kind);
    QFETCH(QString, object);
    if (const QString why = missingServer(object); !why.isEmpty())
        QSKIP(qPrintable(why));
    ScriptedUi ui;
    const QString name = object == "sink" ? kSink : kSource;

    // Each state is set twice in a row, so setting a line to the state it already has is covered
    // too.
    for (const bool mute : {true, true, false, false}) {
        SetLineMute(MixerLine(kind), mute);
        QCOMPARE(pactlMute(object, name), mute);
        QCOMPARE(GetLineMute(MixerLine(kind)), mute);
    }
    QCOMPARE(ui.calls.size(), 0);
}

// Nothing is kept between calls: what another program changes shows at the next read.
void TestFunVolume::realReadsOutsideChanges() {
    if (const QString why = missingServer("sink"); !why.isEmpty())
        QSKIP(qPrintable(why));
    ScriptedUi ui;

    // Each value is set here and then changed by pactl, so the reads after that can only pass if
    // they ask the server again.
    SetLineVolume(MixerLine::Speakers, 65280);
    pactl({"set-sink-volume", kSink, "30000"});
    QCOMPARE(GetLineVolume(MixerLine::Speakers), quint16(30000));
    SetLineMute(MixerLine::Speakers, false);
    pactl({"set-sink-mute", kSink, "1"});
    QVERIFY(GetLineMute(MixerLine::Speakers));
    QCOMPARE(ui.calls.size(), 0);
}

// The sound server's mixer has no "PCM" or "Synth" line: those kinds end silently and touch nothing.
void TestFunVolume::realMissingLines() {
    if (const QString why = missingServer("sink"); !why.isEmpty())
        QSKIP(qPrintable(why));
    ScriptedUi ui;

    // A known sink state first, so the checks below show that the missing kinds left the sink
    // alone.
    SetLineVolume(MixerLine::Speakers, 40000);
    SetLineMute(MixerLine::Speakers, false);
    for (const MixerLine kind : {MixerLine::WaveOut, MixerLine::Synthesizer}) {
        SetLineVolume(kind, 0);
        SetLineMute(kind, true);
        // A missing line reads as volume 0 and not muted.
        QCOMPARE(GetLineVolume(kind), quint16(0));
        QCOMPARE(GetLineMute(kind), false);
    }
    QCOMPARE(pactlVolume("sink", kSink), 40000);
    QCOMPARE(pactlMute("sink", kSink), false);
    QCOMPARE(ui.calls.size(), 0);
}

// Without a sound server and without cards every operation returns at once, silently.
void TestFunVolume::realWithoutDevice() {
    // The sound server is hidden only when a device is present and could be hidden.
    std::optional<NoSoundServer> noServer;
    if (MixerDeviceCount() > 0) {
        // Sound cards give a mixer device even without a server, so the environment variable
        // cannot hide it.
        if (hardwareCards() > 0)
            QSKIP("This machine has sound cards, so there is always a mixer device.");
        // Puts the sink at known values before hiding the server, so that after the server returns
        // the checks can show nothing reached it.
        if (m_saved) {
            pactl({"set-sink-volume", kSink, "40000"});
            pactl({"set-sink-mute", kSink, "0"});
        }
        noServer.emplace();
    }
    ScriptedUi ui;

    QCOMPARE(MixerDeviceCount(), 0);
    // The wave-out count also reaches no device.
    QCOMPARE(WaveOutDeviceCount(), 0);
    SetLineVolume(MixerLine::Speakers, 65280);
    SetLineMute(MixerLine::Speakers, true);
    // Without a device the reads give 0 and not muted.
    QCOMPARE(GetLineVolume(MixerLine::Speakers), quint16(0));
    QCOMPARE(GetLineMute(MixerLine::Speakers), false);
    QCOMPARE(ui.calls.size(), 0);
    // Once the server is reachable again, the sink must still hold the values set before it was
    // hidden, and the devices must count again.
    if (noServer && m_saved) {
        noServer.reset();
        QCOMPARE(pactlVolume("sink", kSink), 40000);
        QCOMPARE(pactlMute("sink", kSink), false);
        QVERIFY(MixerDeviceCount() > 0);
        QVERIFY(WaveOutDeviceCount() > 0);
    }
}

// QTEST_MAIN supplies main, which creates the application object and runs every private slot; the
// moc include is needed because the Q_OBJECT class is declared in this .cpp.
QTEST_MAIN(TestFunVolume)
#include "tst_funvolume.moc"
