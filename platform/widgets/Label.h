#pragma once

#include <QLabel>

/// A one-line label of a given design width that the layout may narrow down to nothing; a text too long
/// for the room is cut with an ellipsis rather than in the middle of a letter.
class Label : public QLabel {
    Q_OBJECT
public:
    explicit Label(int designWidth, QWidget* parent = nullptr);

    /// The text as drawn at the current width.
    QString ShownText() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int m_designWidth;
};
