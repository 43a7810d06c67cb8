#include "platform/widgets/TrackBar.h"

TrackBar::TrackBar(QWidget* parent) : QSlider(Qt::Horizontal, parent) {
    setFocusPolicy(Qt::StrongFocus);
    connect(this, &QSlider::valueChanged, this, &TrackBar::Change);
}

void TrackBar::SetMax(int max) {
    setRange(minimum(), qMax(minimum(), max));
}

void TrackBar::SetPosition(int position) {
    setValue(position); // QAbstractSlider bounds the value and signals only a change
}
