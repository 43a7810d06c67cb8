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

/// A word-wrapped label whose words too long for a line, such as paths, break where the line ends: it
/// takes the height its lines need at the width it is given and never asks for more width than a few
/// letters.
class WrappingLabel : public QLabel {
    Q_OBJECT
public:
    explicit WrappingLabel(QWidget* parent = nullptr);

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // Lays the text out in lines `width` wide and draws them with `painter` where there is one; returns the
    // height of the lines.
    int layOut(int width, QPainter* painter) const;
};
