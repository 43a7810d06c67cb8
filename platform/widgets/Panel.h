#pragma once

#include <QFrame>

/// A plain panel that reports mouse moves over itself (not over its children) and its own resizes.
class Panel : public QFrame {
    Q_OBJECT
public:
    explicit Panel(QWidget* parent = nullptr);

    /// Fills the panel with `color`.
    void SetColor(const QColor& color);

signals:
    void MouseMove();
    void Resize();

protected:
    void mouseMoveEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
};
