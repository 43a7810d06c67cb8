/*
 * Two QLabel variants that draw their own text. Label cuts one line to the width it has, with an
 * ellipsis. WrappingLabel lays its text out with QTextLayout, so that a long word breaks anywhere,
 * and uses the same layout pass both to measure the height for a width and to paint.
 */
#include "platform/widgets/Label.h"

#include <QPainter>
#include <QStyle>
#include <QTextLayout>

#include <algorithm>

Label::Label(int designWidth, QWidget* parent) : QLabel(parent), m_designWidth(designWidth) {
    // The design width is both the preferred and the greatest width. minimumSizeHint reports zero,
    // so a layout may shrink the label fully.
    setMaximumWidth(designWidth);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
}

QString Label::ShownText() const {
    // Elides at the contents rectangle's width, so ShownText and paintEvent always agree on the
    // text that is drawn.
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
    // Draws ShownText in place of QLabel's own painting, so a long text ends in an ellipsis
    // instead of being clipped mid-letter.
    style()->drawItemText(&painter, contentsRect(), int(alignment()), palette(), isEnabled(), ShownText(),
                          foregroundRole());
}

WrappingLabel::WrappingLabel(QWidget* parent) : QLabel(parent) {
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

int WrappingLabel::layOut(int width, QPainter* painter) const {
    QString shown = text();
    // Line separators keep hard breaks inside the single paragraph that QTextLayout lays out.
    shown.replace(u'\n', QChar::LineSeparator);
    QTextLayout layout(shown, font());
    QTextOption option(alignment());
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    const int lineSpacing = QFontMetrics(font()).lineSpacing();
    int height = 0;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        // A width of at least 1 keeps the layout placing text when the margins leave no room.
        line.setLineWidth(std::max(1, width));
        line.setPosition(QPointF(0, height));
        // Each line advances by the font's line spacing, so the result is lines times spacing;
        // three lines at 15 pixels give 45.
        height += lineSpacing;
    }
    layout.endLayout();
    if (painter)
        layout.draw(painter, contentsRect().topLeft());
    return height;
}

int WrappingLabel::heightForWidth(int width) const {
    const QMargins margins = contentsMargins();
    // The margins are taken off the width before layout and added back onto the height.
    return layOut(width - margins.left() - margins.right(), nullptr) + margins.top() + margins.bottom();
}

QSize WrappingLabel::sizeHint() const {
    // Prefers forty average characters of width, with whatever height the text needs at that
    // width.
    const int width = 40 * fontMetrics().averageCharWidth();
    return QSize(width, heightForWidth(width));
}

QSize WrappingLabel::minimumSizeHint() const {
    return QSize(4 * fontMetrics().averageCharWidth(), fontMetrics().lineSpacing());
}

void WrappingLabel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, foregroundRole()));
    layOut(contentsRect().width(), &painter);
}
