#include "platform/widgets/Label.h"

#include <QPainter>
#include <QStyle>

Label::Label(int designWidth, QWidget* parent) : QLabel(parent), m_designWidth(designWidth) {
    setMaximumWidth(designWidth);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
}

QString Label::ShownText() const {
    return fontMetrics().elidedText(text(), Qt::ElideRight, contentsRect().width());
}

QSize Label::sizeHint() const {
    return QSize(m_designWidth, QLabel::sizeHint().height());
}

QSize Label::minimumSizeHint() const {
    return QSize(0, QLabel::minimumSizeHint().height());
}

void Label::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    style()->drawItemText(&painter, contentsRect(), int(alignment()), palette(), isEnabled(), ShownText(),
                          foregroundRole());
}
