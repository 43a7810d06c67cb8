/*
 * Runs the player's image buttons, progress slider and sound controls around the flash player.
 * Each button's state lives in its Tag, and SetButtonState loads that state's picture from
 * kButtonPictures. A timer syncs the Start picture with the real play state and moves the progress
 * slider and the movie frame toward each other, using LastTrackPos to tell a user drag from
 * playback. Mouse-move handlers light the hovered button and restore the rest. The sound button
 * and slider drive the speaker line's mute and volume. Menu, toolbar and popup items are thin
 * aliases of a shared set of handlers.
 */
#include "reelbox/MainForm.h"

#include "common/funVolume.h"
#include "platform/widgets/ListView.h"
#include "platform/widgets/Panel.h"
#include "platform/widgets/TImage.h"
#include "platform/widgets/TrackBar.h"
#include "player/TShockwaveFlash.h"
#include "reelbox/general.h"

#include <QAction>
#include <QLabel>
#include <QTimer>

namespace {
// The picture of every state of every image button.
struct ButtonPicture {
    // A member pointer lets this static table name a button of whichever TForm1 calls
    // SetButtonState.
    TImage* TForm1::*button;
    int tag;
    const char* picture;
};
// A (button, tag) pair missing from this table makes SetButtonState do nothing, which leaves both
// the picture and the Tag unchanged.
constexpr ButtonPicture kButtonPictures[] = {
    {&TForm1::BtnStart, TForm1::OffersPlay, "START"},
    {&TForm1::BtnStart, TForm1::OffersPlayMouseOn, "STARTMOUSEON"},
    {&TForm1::BtnStart, TForm1::OffersPause, "PAUSE"},
    {&TForm1::BtnStart, TForm1::OffersPauseMouseOn, "PAUSEMOUSEON"},
    {&TForm1::BtnStop, TForm1::Normal, "STOP"},
    {&TForm1::BtnStop, TForm1::MouseOn, "STOPMOUSEON"},
    {&TForm1::BtnBackward, TForm1::Normal, "BACKWARD"},
    {&TForm1::BtnBackward, TForm1::MouseOn, "BACKWARDGREEN"},
    {&TForm1::BtnForward, TForm1::Normal, "FORWARD"},
    {&TForm1::BtnForward, TForm1::MouseOn, "FORWARDGREEN"},
    {&TForm1::BtnSound, TForm1::Audible, "SOUND"},
    {&TForm1::BtnSound, TForm1::Muted, "MUTESOUND"},
};

// The control bar's right-hand side, measured from the bar's right edge: the volume slider and the mute
// button; and the gap the progress slider leaves before the mute button.
constexpr int kSoundSliderFromRight = 79;
constexpr int kSoundButtonFromRight = 111;
constexpr int kProgressGap = 7;
} // namespace

// The table is searched in order. The first match loads its GIF and records the tag, so the Tag
// always names the picture on show.
void TForm1::SetButtonState(TImage* button, int tag) {
    for (const ButtonPicture& row : kButtonPictures) {
        if (this->*row.button == button && row.tag == tag) {
            LoadGifResource(button, QLatin1String(row.picture));
            button->Tag = tag;
            return;
        }
    }
}

void TForm1::initPlayerButtons() {
    for (TImage* button : {BtnStart, BtnStop, BtnForward, BtnBackward, BtnSound})
        button->setEnabled(false);
    SetButtonState(BtnStart, OffersPlay);
    SetButtonState(BtnStop, Normal);
    SetButtonState(BtnBackward, Normal);
    SetButtonState(BtnForward, Normal);

    // With no mixer device the button shows the audible picture and the slider is left where it
    // is.
    if (MixerDeviceCount() == 0) {
        SetButtonState(BtnSound, Audible);
    } else if (GetLineMute(MixerLine::Speakers)) {
        SetButtonState(BtnSound, Muted);
        TrbSound->SetPosition(0);
    } else {
        SetButtonState(BtnSound, Audible);
        // Mixer volume 0..65535 is shown on the slider divided by 256, so 32768 shows as 128.
        // TrbSoundChange multiplies by 256 on the way back.
        TrbSound->SetPosition(GetLineVolume(MixerLine::Speakers) / 256);
    }
}

QString TForm1::ProgressText() const {
    // The total shown is TotalFrames minus 1, which is the slider's maximum. A 100-frame movie
    // shows Total:99.
    return QStringLiteral("Current:%1 / Total:%2  ").arg(flash->CurrentFrame()).arg(flash->TotalFrames() - 1);
}

void TForm1::ResetPlayerControls() {
    // The timer is stopped while the range and position are reset, so a tick cannot read the
    // slider halfway through.
    TimerProgress->stop();
    TrbProgress->SetMax(flash->TotalFrames() - 1);
    TrbProgress->SetPosition(0);
    TrbProgress->setEnabled(true);
    if (MixerDeviceCount() != 0) {
        TrbSound->setEnabled(true);
        BtnSound->setEnabled(true);
    } else {
        BtnSound->setEnabled(false);
        TrbSound->setEnabled(false);
    }
    BtnStart->setEnabled(true);
    if (BtnStart->Tag != OffersPlay)
        SetButtonState(BtnStart, OffersPlay);
    if (BtnStop->Tag == MouseOn)
        SetButtonState(BtnStop, Normal);
    // Stop stays disabled until the timer sees the movie playing.
    BtnStop->setEnabled(false);
    BtnForward->setEnabled(true);
    BtnBackward->setEnabled(true);
    TimerProgress->start();
}

void TForm1::TimerProgressTimer() {
    // Focus is moved off either slider and back to the player on every tick.
    if (TrbProgress->hasFocus())
        flash->setFocus();
    if (TrbSound->hasFocus())
        flash->setFocus();
    if (flash->IsPlaying()) {
        // The Start picture follows the real play state. It is left alone when it already shows
        // either variant of the right state, which keeps a hover picture in place.
        if (BtnStart->Tag != OffersPause && BtnStart->Tag != OffersPauseMouseOn) {
            SetButtonState(BtnStart, OffersPause);
            BtnStop->setEnabled(true);
        }
    } else if (BtnStart->Tag != OffersPlay && BtnStart->Tag != OffersPlayMouseOn) {
        SetButtonState(BtnStart, OffersPlay);
        BtnStop->setEnabled(false);
    }
    try {
        // A movie from a web address arrives after the bar got its range; it gets it once the movie is here.
        const int lastFrame = qMax(flash->TotalFrames() - 1, 0);
        if (TrbProgress->Max() != lastFrame)
            TrbProgress->SetMax(lastFrame);
        // LastTrackPos is the slider position after the last tick. If they are equal, the slider
        // follows the movie. If they differ, the user dragged it, so the movie jumps there and
        // stops. For example, with 40 last time and a drag to 70, the tick calls GotoFrame(70),
        // then Stop, and stores 70.
        if (TrbProgress->Position() == LastTrackPos) {
            TrbProgress->SetPosition(flash->CurrentFrame());
        } else { // the slider was moved since the last tick
            flash->GotoFrame(TrbProgress->Position());
            flash->Stop();
        }
        LastTrackPos = TrbProgress->Position();
        LblProgress->setText(ProgressText());
    } catch (const std::exception&) {
        // The next tick tries again.
    }
}

// Drops only the hover variant. Start keeps its play or pause meaning, and the other buttons go
// from MouseOn to Normal.
void TForm1::restoreButton(TImage* button) {
    if (button == BtnStart) {
        if (button->Tag == OffersPlayMouseOn)
            SetButtonState(button, OffersPlay);
        else if (button->Tag == OffersPauseMouseOn)
            SetButtonState(button, OffersPause);
    } else if (button->Tag == MouseOn) {
        SetButtonState(button, Normal);
    }
}

void TForm1::BtnStartClick() {
    restoreButton(BtnBackward);
    restoreButton(BtnForward);
    restoreButton(BtnStop);
    if (BtnStart->Tag == OffersPlay || BtnStart->Tag == OffersPlayMouseOn) {
        // The hover variant is chosen because the pointer is on the button when it is clicked.
        SetButtonState(BtnStart, OffersPauseMouseOn);
        BtnStop->setEnabled(true);
        BtnForward->setEnabled(true);
        BtnBackward->setEnabled(true);
        flash->Play();
    } else if (BtnStart->Tag == OffersPause || BtnStart->Tag == OffersPauseMouseOn) {
        SetButtonState(BtnStart, OffersPlayMouseOn);
        flash->Stop();
    }
}

void TForm1::BtnStopClick() {
    flash->Rewind();
    // LastTrackPos is not changed here, so unless the slider already sat at 0, the next tick sees
    // a move and sends the movie to frame 0 and stops it.
    TrbProgress->SetPosition(0);
    if (BtnStart->Tag != OffersPlay)
        SetButtonState(BtnStart, OffersPlay);
    LblProgress->setText(ProgressText());
}

void TForm1::MnuRewindClick() {
    BtnStopClick();
    flash->Play();
}

void StepPlayer(TShockwaveFlash* player, FrameStep direction, const std::function<void()>& rewind) {
    // The step is a twentieth of the movie, rounded down. With 200 frames the step is 10, so
    // stepping forward from frame 190 reaches 200, which is not below 200, and rewinds instead.
    // Stepping back from frame 5 gives -5, which is not above 0, and also rewinds. Under 20 frames
    // the step is 0.
    const int step = player->TotalFrames() / 20;
    if (direction == FrameStep::Forward && player->CurrentFrame() + step < player->TotalFrames())
        player->GotoFrame(player->CurrentFrame() + step);
    else if (direction == FrameStep::Backward && player->CurrentFrame() - step > 0)
        player->GotoFrame(player->CurrentFrame() - step);
    else
        rewind();
    player->Play();
}

void TForm1::MnuStepForwardClick() {
    StepPlayer(flash, FrameStep::Forward, [this] { MnuRewindClick(); });
    LblProgress->setText(ProgressText());
}

void TForm1::MnuStepBackwardClick() {
    StepPlayer(flash, FrameStep::Backward, [this] { MnuRewindClick(); });
    LblProgress->setText(ProgressText());
}

void TForm1::BtnForwardClick() {
    MnuStepForwardClick();
}

void TForm1::BtnBackwardClick() {
    MnuStepBackwardClick();
}

void TForm1::BtnSoundClick() {
    if (BtnSound->Tag == Audible) {
        SetButtonState(BtnSound, Muted);
        SetLineMute(MixerLine::Speakers, true);
    } else if (BtnSound->Tag == Muted) {
        SetButtonState(BtnSound, Audible);
        SetLineMute(MixerLine::Speakers, false);
    }
}

void TForm1::TrbSoundChange() {
    // The slider value times 256, capped at 65535, so position 256 sends 65535 rather than 65536.
    const int value = qBound(0, TrbSound->Position() * 256, 65535);
    SetLineVolume(MixerLine::Speakers, quint16(value));
}

void TForm1::Panel4Resize() {
    const int left = Panel4->x();
    const int width = Panel4->width();
    // x plus width is the panel's right edge in its parent's coordinates. For a panel at 0 that is
    // 600 wide, the slider goes to x 521 and the sound button to x 489.
    TrbSound->move(left + width - kSoundSliderFromRight, TrbSound->y());
    BtnSound->move(left + width - kSoundButtonFromRight, BtnSound->y());
    // A bar too narrow for the slider leaves it without width.
    TrbProgress->resize(qMax(0, BtnSound->x() - TrbProgress->x() - kProgressGap), TrbProgress->height());
    Panel4->update();
}

void TForm1::MnuControlClick() {
    // Every control item depends on a selected row, not just on a loaded movie.
    const bool selected = !lvw->Selected().IsNull();
    for (QAction* item : {MnuPlay, MnuStop, MnuRewind, MnuStepForward, MnuStepBackward, MnuFullScreen,
                          MnuFitWindow, MnuZoomIn, MnuZoomOut})
        item->setEnabled(selected);
}

void TForm1::MnuPlayClick() {
    // The plain pause picture is set whatever the Start button showed before.
    SetButtonState(BtnStart, OffersPause);
    BtnStop->setEnabled(true);
    BtnForward->setEnabled(true);
    BtnBackward->setEnabled(true);
    flash->Play();
}

void TForm1::MnuStopClick() {
    SetButtonState(BtnStart, OffersPlay);
    flash->Stop();
}

void TForm1::MnuZoomInClick() {
    flash->Zoom(ZoomPercent::In);
}

void TForm1::MnuZoomOutClick() {
    flash->Zoom(ZoomPercent::Out);
}

void TForm1::MnuFitWindowClick() {
    flash->Zoom(ZoomPercent::Fit);
}

void TForm1::PopPlayClick() {
    MnuPlayClick();
}

void TForm1::PopStopClick() {
    MnuStopClick();
}

void TForm1::PopRewindClick() {
    MnuRewindClick();
}

void TForm1::PopStepForwardClick() {
    MnuStepForwardClick();
}

void TForm1::PopStepBackwardClick() {
    MnuStepBackwardClick();
}

void TForm1::PopFitWindowClick() {
    MnuFitWindowClick();
}

void TForm1::PopZoominClick() {
    MnuZoomInClick();
}

void TForm1::PopZoomoutClick() {
    MnuZoomOutClick();
}

void TForm1::BtnStartMouseMove() {
    if (BtnStart->Tag == OffersPlay)
        SetButtonState(BtnStart, OffersPlayMouseOn);
    else if (BtnStart->Tag == OffersPause)
        SetButtonState(BtnStart, OffersPauseMouseOn);
    restoreButton(BtnBackward);
    restoreButton(BtnForward);
    restoreButton(BtnStop);
}

void TForm1::BtnStopMouseMove() {
    SetButtonState(BtnStop, MouseOn);
    restoreButton(BtnBackward);
    restoreButton(BtnForward);
    restoreButton(BtnStart);
}

void TForm1::BtnBackwardMouseMove() {
    SetButtonState(BtnBackward, MouseOn);
    restoreButton(BtnForward);
    restoreButton(BtnStart);
    restoreButton(BtnStop);
}

void TForm1::BtnForwardMouseMove() {
    SetButtonState(BtnForward, MouseOn);
    restoreButton(BtnBackward);
    restoreButton(BtnStart);
    restoreButton(BtnStop);
}

void TForm1::BtnSoundMouseMove() {
    // The sound button has no hover pictures in the table, so this only restores the other four.
    // The panels, list and tree call it when the pointer moves over them.
    for (TImage* button : {BtnStart, BtnStop, BtnBackward, BtnForward})
        restoreButton(button);
}

void TForm1::Panel4MouseMove() {
    BtnSoundMouseMove();
}

void TForm1::Panel5MouseMove() {
    BtnSoundMouseMove();
}

void TForm1::lvwMouseMove() {
    BtnSoundMouseMove();
}

void TForm1::TreeDirectoryMouseMove() {
    BtnSoundMouseMove();
}
