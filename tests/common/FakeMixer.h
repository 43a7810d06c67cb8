/*
 * Stands in for the mixer backend in tests. The constructor installs it with
 * setMixerBackendForTests and the destructor uninstalls it. Public fields script the device: the
 * device counts, whether open, read and write succeed, and which lines exist with which controls
 * and values. findLine and findControl select the line and control that read and write then act
 * on, and each call appends to log, so a test can compare the exact sequence of calls.
 */
#pragma once

#include "common/funVolume.h"

#include <QMap>
#include <QStringList>

/// A mixer device in memory for tests: lines keyed by MixerLine, each with an optional volume and mute
/// control. Logs every backend call ("open", "findLine 0", "findControl Mute", "read", "write 65280",
/// "close"). Installs itself as the mixer while it lives.
class FakeMixer : public MixerBackend {
public:
    struct Line {
        bool hasVolume = true;
        bool hasMute = true;
        quint32 volume = 0;
        quint32 mute = 0;
    };

    int devices = 1;
    int playbackDevices = 1;
    bool opens = true;
    bool readFails = false;
    bool writeFails = false;
    QMap<MixerLine, Line> lines{{MixerLine::Speakers, Line{}}};
    QStringList log;

    FakeMixer() { setMixerBackendForTests(this); }
    ~FakeMixer() override { setMixerBackendForTests(nullptr); }
    FakeMixer(const FakeMixer&) = delete;
    FakeMixer& operator=(const FakeMixer&) = delete;

    bool isOpen() const { return m_open; }

    int deviceCount() override {
        log << "deviceCount";
        return devices;
    }
    int playbackDeviceCount() override {
        log << "playbackDeviceCount";
        return playbackDevices;
    }
    bool open() override {
        log << "open";
        m_open = opens;
        return opens;
    }
    bool findLine(MixerLine line) override {
        log << QStringLiteral("findLine %1").arg(quint8(line));
        // m_line points into lines and stays valid while the map is not changed; a missing line
        // leaves it null, so findControl then fails.
        m_line = lines.contains(line) ? &lines[line] : nullptr;
        return m_line;
    }
    bool findControl(Control control) override {
        log << (control == Control::Volume ? "findControl Volume" : "findControl Mute");
        m_control = control;
        // The control is remembered even when the lookup fails.
        return m_line && (control == Control::Volume ? m_line->hasVolume : m_line->hasMute);
    }
    bool read(quint32* detail) override {
        log << "read";
        if (readFails) {
            *detail = 0xBEEF; // a failed read leaves rubbish behind
            return false;
        }
        *detail = m_control == Control::Volume ? m_line->volume : m_line->mute;
        return true;
    }
    bool write(quint32 detail) override {
        log << QStringLiteral("write %1").arg(detail);
        if (writeFails)
            return false;
        (m_control == Control::Volume ? m_line->volume : m_line->mute) = detail;
        return true;
    }
    void close() override {
        log << "close";
        m_open = false;
    }

private:
    bool m_open = false;
    Line* m_line = nullptr;
    Control m_control = Control::Volume;
};
