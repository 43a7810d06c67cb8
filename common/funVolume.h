#pragma once

#include <QtGlobal>

/// Line kinds: 0 speakers ("Master"), 1 microphone ("Capture"), 2 wave output ("PCM"), 3 synthesizer
/// ("Synth").

/// Volume of the line (0..65535); 0 when nothing could be read.
quint16 GetLineVolume(quint8 kind);
/// Sets every channel of the line to `volume` (0..65535).
void SetLineVolume(quint8 kind, quint16 volume);
/// True when the line is muted; false when nothing could be read.
bool GetLineMute(quint8 kind);
void SetLineMute(quint8 kind, bool mute);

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
    /// Finds the first line of the kind (0..3) on the open device.
    virtual bool findLine(quint8 kind) = 0;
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
