#pragma once

#include <QtGlobal>

/// The mixer lines, by the system mixer's kind numbers, with the ALSA element each stands for.
enum class MixerLine : quint8 {
    Speakers = 0,    // "Master"
    Microphone = 1,  // "Capture"
    WaveOut = 2,     // "PCM"
    Synthesizer = 3, // "Synth"
};

/// Volume of the line (0..65535); 0 when nothing could be read.
quint16 GetLineVolume(MixerLine line);
/// Sets every channel of the line to `volume` (0..65535).
void SetLineVolume(MixerLine line, quint16 volume);
/// True when the line is muted; false when nothing could be read.
bool GetLineMute(MixerLine line);
void SetLineMute(MixerLine line, bool mute);

/// Number of mixer devices (sound cards, plus a sound server reached through ALSA's default device); 0: none.
int MixerDeviceCount();
/// Number of playback devices, counted the same way.
int WaveOutDeviceCount();

/// The volume as a step of an element whose range is min..max, and back; see funVolume.cpp for the rounding.
long VolumeToElement(quint16 volume, long min, long max);
quint16 VolumeFromElement(long value, long min, long max);

/// One mixer device as the four operations see it. Each operation opens it, finds a line and one of its
/// controls, reads or writes one value and closes it again; nothing is kept between operations.
class MixerBackend {
public:
    enum class Control { Volume, Mute };

    virtual ~MixerBackend() = default;

    virtual int deviceCount() = 0;
    virtual int playbackDeviceCount() = 0;
    /// Opens the first mixer device.
    virtual bool open() = 0;
    /// Finds the first line of that kind on the open device.
    virtual bool findLine(MixerLine line) = 0;
    /// Finds the line's volume or mute control.
    virtual bool findControl(Control control) = 0;
    /// The control's value, as one number for all channels: volume 0..65535, mute 1 (muted) / 0.
    virtual bool read(quint32* detail) = 0;
    virtual bool write(quint32 detail) = 0;
    virtual void close() = 0;
};

/// Puts `backend` in place of the system mixer (tests); nullptr puts the system mixer back.
/// Ownership stays with the caller.
void setMixerBackendForTests(MixerBackend* backend);
