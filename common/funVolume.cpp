#include "common/funVolume.h"

#include "platform/UiSeam.h"

#include <alsa/asoundlib.h>

#include <algorithm>
#include <cstdarg>

// alsa/error.h declares this one outside its extern "C" block, so C++ would look for a mangled name.
extern "C" snd_local_error_handler_t
alsaSetLocalErrorHandler(snd_local_error_handler_t handler) __asm__("snd_lib_error_set_local");

namespace {

// The first mixer device: ALSA's default, which is the sound server's master volume when one runs.
constexpr const char* kDevice = "default";
// Indexed by MixerLine.
constexpr const char* kLineNames[] = {"Master", "Capture", "PCM", "Synth"};

bool IsKnownLine(MixerLine line) {
    return quint8(line) < std::size(kLineNames);
}

// ALSA prints its own complaints to stderr (no card, no server); the operations report failures their own
// way.
class QuietAlsa {
public:
    QuietAlsa() : m_previous(alsaSetLocalErrorHandler(&silent)) {}
    ~QuietAlsa() { alsaSetLocalErrorHandler(m_previous); }
    QuietAlsa(const QuietAlsa&) = delete;
    QuietAlsa& operator=(const QuietAlsa&) = delete;

private:
    static void silent(const char*, int, const char*, int, const char*, va_list) {}
    snd_local_error_handler_t m_previous;
};

int hardwareCardCount() {
    int count = 0;
    int card = -1;
    while (snd_card_next(&card) == 0 && card >= 0)
        ++count;
    return count;
}

// A default device that is not one of the cards is a sound server (PulseAudio's or PipeWire's ALSA plugin).
bool defaultIsSoundServer() {
    snd_ctl_t* ctl = nullptr;
    if (snd_ctl_open(&ctl, kDevice, 0) < 0)
        return false;
    const bool server = snd_ctl_type(ctl) != SND_CTL_TYPE_HW;
    snd_ctl_close(ctl);
    return server;
}

int hardwarePlaybackDeviceCount() {
    int count = 0;
    int card = -1;
    while (snd_card_next(&card) == 0 && card >= 0) {
        snd_ctl_t* ctl = nullptr;
        if (snd_ctl_open(&ctl, ("hw:" + QByteArray::number(card)).constData(), 0) < 0)
            continue;
        snd_pcm_info_t* info = nullptr;
        snd_pcm_info_alloca(&info);
        int device = -1;
        while (snd_ctl_pcm_next_device(ctl, &device) == 0 && device >= 0) {
            snd_pcm_info_set_device(info, unsigned(device));
            snd_pcm_info_set_subdevice(info, 0);
            snd_pcm_info_set_stream(info, SND_PCM_STREAM_PLAYBACK);
            if (snd_ctl_pcm_info(ctl, info) == 0)
                ++count;
        }
        snd_ctl_close(ctl);
    }
    return count;
}

bool defaultPlaybackOpens() {
    snd_pcm_t* pcm = nullptr;
    if (snd_pcm_open(&pcm, kDevice, SND_PCM_STREAM_PLAYBACK, SND_PCM_NONBLOCK) < 0)
        return false;
    snd_pcm_close(pcm);
    return true;
}

class AlsaMixer : public MixerBackend {
public:
    int deviceCount() override {
        QuietAlsa quiet;
        return hardwareCardCount() + (defaultIsSoundServer() ? 1 : 0);
    }

    int playbackDeviceCount() override {
        QuietAlsa quiet;
        return hardwarePlaybackDeviceCount() + (defaultIsSoundServer() && defaultPlaybackOpens() ? 1 : 0);
    }

    bool open() override {
        QuietAlsa quiet;
        if (snd_mixer_open(&m_mixer, 0) < 0) {
            m_mixer = nullptr;
            return false;
        }
        if (snd_mixer_attach(m_mixer, kDevice) < 0 ||
            snd_mixer_selem_register(m_mixer, nullptr, nullptr) < 0 || snd_mixer_load(m_mixer) < 0) {
            close();
            return false;
        }
        return true;
    }

    bool findLine(MixerLine line) override {
        m_elem = nullptr;
        if (!m_mixer || !IsKnownLine(line))
            return false;
        snd_mixer_selem_id_t* id = nullptr;
        snd_mixer_selem_id_alloca(&id);
        snd_mixer_selem_id_set_name(id, kLineNames[quint8(line)]);
        snd_mixer_selem_id_set_index(id, 0);
        m_elem = snd_mixer_find_selem(m_mixer, id);
        m_capture = line == MixerLine::Microphone;
        return m_elem != nullptr;
    }

    bool findControl(Control control) override {
        m_control = control;
        if (!m_elem)
            return false;
        if (control == Control::Mute)
            return m_capture ? snd_mixer_selem_has_capture_switch(m_elem)
                             : snd_mixer_selem_has_playback_switch(m_elem);
        const bool has = m_capture ? snd_mixer_selem_has_capture_volume(m_elem)
                                   : snd_mixer_selem_has_playback_volume(m_elem);
        if (!has)
            return false;
        const int err = m_capture ? snd_mixer_selem_get_capture_volume_range(m_elem, &m_min, &m_max)
                                  : snd_mixer_selem_get_playback_volume_range(m_elem, &m_min, &m_max);
        return err == 0;
    }

    bool read(quint32* detail) override {
        if (!m_elem)
            return false;
        // One value for the line: the loudest channel's volume; muted only when no channel is switched on.
        bool any = false;
        long loudest = 0;
        bool on = false;
        for (int c = 0; c <= SND_MIXER_SCHN_LAST; ++c) {
            const auto channel = snd_mixer_selem_channel_id_t(c);
            if (!(m_capture ? snd_mixer_selem_has_capture_channel(m_elem, channel)
                            : snd_mixer_selem_has_playback_channel(m_elem, channel)))
                continue;
            if (m_control == Control::Volume) {
                long value = 0;
                if ((m_capture ? snd_mixer_selem_get_capture_volume(m_elem, channel, &value)
                               : snd_mixer_selem_get_playback_volume(m_elem, channel, &value)) < 0)
                    return false;
                loudest = any ? std::max(loudest, value) : value;
            } else {
                int value = 0;
                if ((m_capture ? snd_mixer_selem_get_capture_switch(m_elem, channel, &value)
                               : snd_mixer_selem_get_playback_switch(m_elem, channel, &value)) < 0)
                    return false;
                on = on || value != 0;
            }
            any = true;
        }
        if (!any)
            return false;
        *detail = m_control == Control::Volume ? VolumeFromElement(loudest, m_min, m_max) : (on ? 0u : 1u);
        return true;
    }

    bool write(quint32 detail) override {
        if (!m_elem)
            return false;
        if (m_control == Control::Volume) {
            const long value = VolumeToElement(quint16(std::min<quint32>(detail, 0xFFFF)), m_min, m_max);
            return (m_capture ? snd_mixer_selem_set_capture_volume_all(m_elem, value)
                              : snd_mixer_selem_set_playback_volume_all(m_elem, value)) == 0;
        }
        const int on = detail ? 0 : 1;
        return (m_capture ? snd_mixer_selem_set_capture_switch_all(m_elem, on)
                          : snd_mixer_selem_set_playback_switch_all(m_elem, on)) == 0;
    }

    void close() override {
        if (m_mixer)
            snd_mixer_close(m_mixer);
        m_mixer = nullptr;
        m_elem = nullptr;
    }

private:
    snd_mixer_t* m_mixer = nullptr;
    snd_mixer_elem_t* m_elem = nullptr;
    bool m_capture = false;
    Control m_control = Control::Volume;
    long m_min = 0;
    long m_max = 0;
};

MixerBackend* g_testBackend = nullptr;

MixerBackend& backend() {
    static AlsaMixer alsa;
    return g_testBackend ? *g_testBackend : alsa;
}

enum class Access { Read, Write };

// Open the device, find the line and its control, read or write one detail, close. Silent when there is no
// device, it does not open or it has no such line; the other failures are reported before the device closes.
// Returns whether the value was read or written.
bool transfer(MixerLine line, MixerBackend::Control control, quint32* detail, Access access) {
    const bool writing = access == Access::Write;
    if (!IsKnownLine(line))
        return false;
    MixerBackend& mixer = backend();
    if (mixer.deviceCount() < 1)
        return false;
    if (!mixer.open())
        return false;
    bool done = false;
    if (mixer.findLine(line)) {
        quint32 value = writing ? *detail : 0;
        if (!mixer.findControl(control))
            ui().ShowMessage("GetLineInfo Error");
        else if (writing ? mixer.write(value) : mixer.read(&value))
            done = true;
        else
            ui().ShowMessage(writing ? "SetControlDetails Error" : "GetControlDetails Error");
        if (done && !writing)
            *detail = value;
    }
    mixer.close();
    return done;
}

} // namespace

// The volume counts in 65536ths of the element's range, rounded to the nearest step both ways. A range of
// 65536 steps or more (PulseAudio's is 0..65536, one to one) reads back exactly what was written; a coarser
// hardware range reads back the nearest value it can hold (on 0..87, 65280 is step 87 and reads 65535).
long VolumeToElement(quint16 volume, long min, long max) {
    if (max <= min)
        return min;
    const qint64 range = qint64(max) - min;
    return long(min + (qint64(volume) * range + 32768) / 65536);
}

quint16 VolumeFromElement(long value, long min, long max) {
    if (max <= min)
        return 0;
    const qint64 range = qint64(max) - min;
    const qint64 steps = std::clamp<qint64>(qint64(value) - min, 0, range);
    return quint16(std::min<qint64>((steps * 65536 + range / 2) / range, 0xFFFF));
}

quint16 GetLineVolume(MixerLine line) {
    quint32 detail = 0;
    transfer(line, MixerBackend::Control::Volume, &detail, Access::Read);
    return quint16(detail & 0xFFFF);
}

void SetLineVolume(MixerLine line, quint16 volume) {
    quint32 detail = volume;
    transfer(line, MixerBackend::Control::Volume, &detail, Access::Write);
}

bool GetLineMute(MixerLine line) {
    quint32 detail = 0;
    transfer(line, MixerBackend::Control::Mute, &detail, Access::Read);
    return detail != 0;
}

void SetLineMute(MixerLine line, bool mute) {
    quint32 detail = mute ? 1 : 0;
    transfer(line, MixerBackend::Control::Mute, &detail, Access::Write);
}

int MixerDeviceCount() {
    return backend().deviceCount();
}

int WaveOutDeviceCount() {
    return backend().playbackDeviceCount();
}

void setMixerBackendForTests(MixerBackend* backend) {
    g_testBackend = backend;
}
