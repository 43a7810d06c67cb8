#pragma once

#include <QPixmap>
#include <QWidget>

/// An image button: shows its picture at its own size, keeps a state number in Tag, and reports clicks
/// (only while enabled) and mouse moves.
class TImage : public QWidget {
    Q_OBJECT
public:
    explicit TImage(QWidget* parent = nullptr);

    int Tag = 0;

    const QPixmap& Picture() const { return m_picture; }
    /// Takes a copy of the picture and sizes the widget to it.
    void SetPicture(const QPixmap& picture);

signals:
    void Click();
    void MouseMove();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    QPixmap m_picture;
    bool m_pressed = false;
};
