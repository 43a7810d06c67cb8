#pragma once

#include <QSlider>

/// A horizontal slider with the track bar's rules: a position set by the program is put into Min..Max,
/// and Change fires whenever the position changes, by the user or by the program. A Max below Min becomes
/// Min (Min stays), lowering a position above it.
class TrackBar : public QSlider {
    Q_OBJECT
public:
    explicit TrackBar(QWidget* parent = nullptr);

    int Min() const { return minimum(); }
    int Max() const { return maximum(); }
    int Position() const { return value(); }
    void SetMax(int max);
    void SetPosition(int position);

signals:
    void Change();
};
