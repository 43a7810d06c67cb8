// Draws the player bar's button pictures and the tool bar pictures of reelbox.
// Built and run by make-button-gifs.sh; writes PNG files into the folder given as argument.
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <functional>

namespace {
// The player bar buttons are painted onto this opaque colour so their antialiased edges blend
// against it; the 32×32 tool bar icons use a transparent canvas instead.
const QColor kPanel(245, 245, 245); // the player bar's colour; the GIFs make it transparent

// Premultiplied ARGB is QPainter's fastest raster format. The fill decides whether an image starts
// see-through (icons) or panel-coloured (buttons).
QImage canvas(int w, int h, bool transparent) {
    QImage img(w, h, QImage::Format_ARGB32_Premultiplied);
    img.fill(transparent ? QColor(Qt::transparent) : kPanel);
    return img;
}

// The file is written as folder/name.png, and QImage picks the PNG encoder from the suffix. Its
// boolean result is not looked at.
void save(const QImage& img, const QString& folder, const QString& name) {
    img.save(folder + "/" + name + ".png");
}

// A glossy rounded button face.
void face(QPainter& p, const QRectF& r, qreal radius, QColor top, QColor bottom) {
    // The body is a vertical gradient with a 1px outline: the bottom colour darkened by 140, i.e.
    // brightness divided by 1.4. The gloss covers the upper half, inset 2 at the sides and 1.5 at
    // the top. For the play face (1.5, 1.5, 51×34) it becomes (3.5, 3, 47×15.5). Its radius is one
    // smaller so its corners stay inside the face's corners.
    QLinearGradient g(r.topLeft(), r.bottomLeft());
    g.setColorAt(0, top);
    g.setColorAt(1, bottom);
    p.setPen(QPen(bottom.darker(140), 1));
    p.setBrush(g);
    p.drawRoundedRect(r, radius, radius);
    QRectF gloss = r.adjusted(2, 1.5, -2, -r.height() / 2);
    QLinearGradient gg(gloss.topLeft(), gloss.bottomLeft());
    gg.setColorAt(0, QColor(255, 255, 255, 150));
    gg.setColorAt(1, QColor(255, 255, 255, 20));
    p.setPen(Qt::NoPen);
    p.setBrush(gg);
    p.drawRoundedRect(gloss, radius - 1, radius - 1);
}

// Coordinates on .5 place a 1px outline on pixel centres, so it stays sharp. The glyphs are
// centred on the 54×37 canvas. The pause bars span 20–25 and 29–34, around x = 27. The triangle
// spans y 9.5–27.5, around y = 18.5.
void playButton(const QString& out, const QString& name, bool pause, bool hover) {
    QImage img = canvas(54, 37, false);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    // Hover only swaps the gradient for a lighter, bluer one; the shape and glyph stay the same.
    const QColor top = hover ? QColor(128, 196, 246) : QColor(96, 156, 214);
    const QColor bottom = hover ? QColor(40, 128, 212) : QColor(36, 90, 156);
    face(p, QRectF(1.5, 1.5, 51, 34), 16, top, bottom);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    if (pause) {
        p.drawRoundedRect(QRectF(20, 10, 5, 17), 1.5, 1.5);
        p.drawRoundedRect(QRectF(29, 10, 5, 17), 1.5, 1.5);
    } else {
        QPainterPath tri;
        tri.moveTo(22, 9.5);
        tri.lineTo(36, 18.5);
        tri.lineTo(22, 27.5);
        tri.closeSubpath();
        p.drawPath(tri);
    }
    p.end();
    save(img, out, name);
}

// A 20×20 face with radius 10 is a full circle. The 8×8 square at 7.5 is centred on 11.5, the
// middle of the 23×23 canvas.
void stopButton(const QString& out, const QString& name, bool hover) {
    QImage img = canvas(23, 23, false);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    face(p, QRectF(1.5, 1.5, 20, 20), 10, hover ? QColor(128, 196, 246) : QColor(120, 132, 148),
         hover ? QColor(40, 128, 212) : QColor(62, 72, 88));
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawRoundedRect(QRectF(7.5, 7.5, 8, 8), 1, 1);
    p.end();
    save(img, out, name);
}

// Backward buttons reuse the forward drawing. translate(w, 0) followed by scale(-1, 1) maps each x
// to w − x, so the mirrored shape fills the same width.
void stepButton(const QString& out, const QString& name, int w, bool forward, bool green) {
    QImage img = canvas(w, 23, false);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    if (!forward) { // draw the forward shape mirrored
        p.translate(w, 0);
        p.scale(-1, 1);
    }
    const QColor c = green ? QColor(46, 160, 64) : QColor(80, 90, 102);
    p.setPen(QPen(c.darker(130), 0.8));
    p.setBrush(c);
    // Two 9-wide triangles offset by 8 overlap by 1 and span 17 in all, so x0 centres them. For w
    // = 20 that gives x0 = 1.5; for w = 21 it gives x0 = 2.
    const qreal x0 = (w - 17) / 2.0;
    for (qreal dx : {0.0, 8.0}) {
        QPainterPath tri;
        tri.moveTo(x0 + dx, 6);
        tri.lineTo(x0 + dx + 9, 11.5);
        tri.lineTo(x0 + dx, 17);
        tri.closeSubpath();
        p.drawPath(tri);
    }
    p.end();
    save(img, out, name);
}

// The speaker is one closed polygon: a box from x 3 to 7, flaring to a cone that reaches x 12. It
// is centred vertically on y 11.5.
void soundButton(const QString& out, const QString& name, bool muted) {
    QImage img = canvas(23, 23, false);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor c(70, 80, 94);
    QPainterPath speaker;
    speaker.moveTo(3, 8.5);
    speaker.lineTo(7, 8.5);
    speaker.lineTo(12, 4);
    speaker.lineTo(12, 19);
    speaker.lineTo(7, 14.5);
    speaker.lineTo(3, 14.5);
    speaker.closeSubpath();
    p.setPen(QPen(c.darker(130), 0.8));
    p.setBrush(c);
    p.drawPath(speaker);
    p.setBrush(Qt::NoBrush);
    // Muted draws a red cross where the sound waves would be, at x 14.5–20.5. Round caps keep the
    // 2.2-wide strokes from ending in square corners.
    if (muted) {
        p.setPen(QPen(QColor(214, 40, 40), 2.2, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(14.5, 8), QPointF(20.5, 15));
        p.drawLine(QPointF(20.5, 8), QPointF(14.5, 15));
    } else {
        p.setPen(QPen(QColor(36, 110, 190), 1.6, Qt::SolidLine, Qt::RoundCap));
        // Arc angles are in sixteenths of a degree. Starting at −50° and sweeping 100° gives a
        // wave symmetric about the rightward direction; the outer wave spans −55° to 55°.
        p.drawArc(QRectF(9, 7.5, 7, 8), -50 * 16, 100 * 16);
        p.drawArc(QRectF(8, 4.5, 12, 14), -55 * 16, 110 * 16);
    }
    p.end();
    save(img, out, name);
}

// `draw` paints in the canvas's 32×32 coordinates. The painter is ended before saving, so every
// stroke is in the image.
void icon(const QString& out, const QString& name, const std::function<void(QPainter&)>& draw) {
    QImage img = canvas(32, 32, true);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    draw(p);
    p.end();
    save(img, out, name);
}

// This is shared by the fullscreen and screensaver icons: a grey bezel, a gradient screen at (4.5,
// 6.5, 23×15), then the stand's neck and foot below it. Callers draw their picture over the screen
// area.
void monitor(QPainter& p, const QColor& screenTop, const QColor& screenBottom) {
    p.setPen(QPen(QColor(60, 66, 76), 1.2));
    p.setBrush(QColor(200, 204, 210));
    p.drawRoundedRect(QRectF(2.5, 4.5, 27, 19), 2, 2);
    QLinearGradient g(0, 6, 0, 21);
    g.setColorAt(0, screenTop);
    g.setColorAt(1, screenBottom);
    p.setPen(Qt::NoPen);
    p.setBrush(g);
    p.drawRect(QRectF(4.5, 6.5, 23, 15));
    p.setBrush(QColor(120, 126, 136));
    p.drawRect(QRectF(13, 23.5, 6, 3));
    p.drawRoundedRect(QRectF(8.5, 26.5, 15, 2.5), 1, 1);
}
} // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    // The output folder is the first argument, or the current directory. The QGuiApplication must
    // exist before any QFont or text painting, as in the help icon.
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(".");

    // Each image is named after the button and state it shows. Hover variants carry the MOUSEON
    // suffix.
    playButton(out, "START", false, false);
    playButton(out, "STARTMOUSEON", false, true);
    playButton(out, "PAUSE", true, false);
    playButton(out, "PAUSEMOUSEON", true, true);
    stopButton(out, "STOP", false);
    stopButton(out, "STOPMOUSEON", true);
    // Backward and forward buttons have different widths: 20 and 21.
    stepButton(out, "BACKWARD", 20, false, false);
    stepButton(out, "BACKWARDGREEN", 20, false, true);
    stepButton(out, "FORWARD", 21, true, false);
    stepButton(out, "FORWARDGREEN", 21, true, true);
    soundButton(out, "SOUND", false);
    soundButton(out, "MUTESOUND", true);

    // The tab and the back of the folder come first, then the white sheet. The slanted front is
    // drawn last so it covers the sheet's lower part.
    icon(out, "toolbar-0-open", [](QPainter& p) {
        p.setPen(QPen(QColor(170, 120, 20), 1));
        p.setBrush(QColor(232, 184, 64));
        p.drawRoundedRect(QRectF(2.5, 6.5, 12, 6), 1.5, 1.5);
        p.drawRoundedRect(QRectF(2.5, 9.5, 25, 18), 1.5, 1.5);
        p.setBrush(Qt::white);
        p.setPen(QPen(QColor(140, 140, 150), 1));
        p.drawRect(QRectF(7.5, 4.5, 15, 12));
        QLinearGradient g(0, 13, 0, 28);
        g.setColorAt(0, QColor(255, 214, 96));
        g.setColorAt(1, QColor(236, 170, 40));
        p.setPen(QPen(QColor(170, 120, 20), 1));
        p.setBrush(g);
        QPainterPath front;
        front.moveTo(6.5, 13.5);
        front.lineTo(30.5, 13.5);
        front.lineTo(26.5, 27.5);
        front.lineTo(2.5, 27.5);
        front.closeSubpath();
        p.drawPath(front);
    });
    icon(out, "toolbar-1-favorites", [](QPainter& p) {
        QPainterPath star;
        // The star has ten points, alternating outer radius 14 and inner radius 6 around (16, 17).
        // The first point is at the top (−π/2), and each step turns 36°. Point 0 starts the path
        // and the rest extend it.
        for (int i = 0; i < 10; ++i) {
            const qreal a = -M_PI / 2 + i * M_PI / 5;
            const qreal r = (i % 2) ? 6.0 : 14.0;
            const QPointF pt(16 + r * std::cos(a), 17 + r * std::sin(a));
            i ? star.lineTo(pt) : star.moveTo(pt);
        }
        star.closeSubpath();
        QRadialGradient g(QPointF(14, 13), 16);
        g.setColorAt(0, QColor(255, 236, 120));
        g.setColorAt(1, QColor(236, 160, 20));
        p.setPen(QPen(QColor(180, 110, 10), 1.2));
        p.setBrush(g);
        p.drawPath(star);
    });
    icon(out, "toolbar-2-convert", [](QPainter& p) {
        // Each arrow is an 11-radius arc around (16, 16). The upper arc sweeps 30°→160° and the
        // lower one 210°→340°. The tip sits at the arc's end angle, with y negated because screen
        // y grows downward. For the upper arc, 160° gives a tip near (5.66, 12.24). s flips the
        // head triangle for the lower arrow.
        auto arrow = [&](bool upper, const QColor& c) {
            p.setPen(QPen(c, 3.2, Qt::SolidLine, Qt::RoundCap));
            p.setBrush(Qt::NoBrush);
            const QRectF r(5, 5, 22, 22);
            p.drawArc(r, upper ? 30 * 16 : 210 * 16, 130 * 16);
            const qreal a = (upper ? 160.0 : 340.0) * M_PI / 180;
            const QPointF tip(16 + 11 * std::cos(a), 16 - 11 * std::sin(a));
            QPainterPath head;
            const qreal s = upper ? 1 : -1;
            head.moveTo(tip + QPointF(-5 * s, -1 * s));
            head.lineTo(tip + QPointF(5 * s, -1 * s));
            head.lineTo(tip + QPointF(0, 6 * s));
            head.closeSubpath();
            p.setPen(Qt::NoPen);
            p.setBrush(c);
            p.drawPath(head);
        };
        arrow(true, QColor(36, 110, 200));
        arrow(false, QColor(46, 160, 64));
    });
    // The camera is drawn back to front: top hump, gradient body, light-rimmed lens, and a yellow
    // flash at the right.
    icon(out, "toolbar-3-capture", [](QPainter& p) {
        p.setPen(QPen(QColor(50, 56, 66), 1.2));
        p.setBrush(QColor(90, 98, 110));
        p.drawRoundedRect(QRectF(11.5, 6.5, 10, 5), 1.5, 1.5);
        QLinearGradient g(0, 9, 0, 27);
        g.setColorAt(0, QColor(120, 128, 140));
        g.setColorAt(1, QColor(60, 66, 76));
        p.setBrush(g);
        p.drawRoundedRect(QRectF(2.5, 9.5, 27, 18), 3, 3);
        QRadialGradient lens(QPointF(15, 17), 8);
        lens.setColorAt(0, QColor(120, 180, 240));
        lens.setColorAt(1, QColor(20, 50, 100));
        p.setPen(QPen(QColor(220, 224, 230), 1.6));
        p.setBrush(lens);
        p.drawEllipse(QPointF(16, 18.5), 6.5, 6.5);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(255, 200, 60));
        p.drawRect(QRectF(23.5, 12, 3, 2));
    });
    icon(out, "toolbar-4-fullscreen", [](QPainter& p) {
        monitor(p, QColor(110, 170, 230), QColor(40, 90, 160));
        p.setPen(QPen(Qt::white, 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.setBrush(Qt::NoBrush);
        const qreal l = 7.5, r = 24.5, t = 9, b = 19;
        // Each tuple is a corner (x, y) plus the inward directions dx, dy. Each bracket runs 4
        // along x and 3 along y from its corner. The four corners sit inside the monitor's screen
        // area.
        for (auto [x, y, dx, dy] : {std::tuple{l, t, 1, 1}, {r, t, -1, 1}, {l, b, 1, -1}, {r, b, -1, -1}}) {
            QPainterPath c;
            c.moveTo(x + 4 * dx, y);
            c.lineTo(x, y);
            c.lineTo(x, y + 3 * dy);
            p.drawPath(c);
        }
    });
    icon(out, "toolbar-5-wallpaper", [](QPainter& p) {
        p.setPen(QPen(QColor(130, 86, 40), 1.2));
        p.setBrush(QColor(196, 140, 76));
        p.drawRect(QRectF(2.5, 4.5, 27, 23));
        QLinearGradient sky(0, 7, 0, 25);
        sky.setColorAt(0, QColor(120, 190, 250));
        sky.setColorAt(1, QColor(200, 230, 255));
        p.setPen(Qt::NoPen);
        p.setBrush(sky);
        p.drawRect(QRectF(5.5, 7.5, 21, 17));
        p.setBrush(QColor(255, 210, 60));
        p.drawEllipse(QPointF(21, 12), 2.6, 2.6);
        QPainterPath hills;
        hills.moveTo(5.5, 24.5);
        hills.lineTo(12, 14);
        hills.lineTo(17, 20);
        hills.lineTo(20, 17);
        hills.lineTo(26.5, 24.5);
        hills.closeSubpath();
        p.setBrush(QColor(60, 150, 70));
        p.drawPath(hills);
    });
    icon(out, "toolbar-6-screensaver", [](QPainter& p) {
        monitor(p, QColor(24, 30, 80), QColor(60, 40, 110));
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(255, 236, 150));
        // The crescent is a circle minus a slightly smaller circle shifted up and to the right.
        QPainterPath moon;
        moon.addEllipse(QPointF(12, 13.5), 4.5, 4.5);
        QPainterPath bite;
        bite.addEllipse(QPointF(14.2, 12), 4.2, 4.2);
        p.drawPath(moon.subtracted(bite));
        p.setBrush(Qt::white);
        for (QPointF s : {QPointF(20, 9.5), QPointF(23.5, 14), QPointF(18.5, 18), QPointF(8, 18.5)})
            p.drawEllipse(s, 0.9, 0.9);
    });
    icon(out, "toolbar-7-help", [](QPainter& p) {
        QRadialGradient g(QPointF(13, 11), 16);
        g.setColorAt(0, QColor(110, 170, 240));
        g.setColorAt(1, QColor(26, 84, 170));
        p.setPen(QPen(QColor(20, 60, 130), 1.2));
        p.setBrush(g);
        p.drawEllipse(QPointF(16, 16), 13.5, 13.5);
        // A bold 20px "?" is centred in a 28×28 box at (2, 2). That box's centre is (16, 16),
        // matching the circle.
        QFont f;
        f.setPixelSize(20);
        f.setBold(true);
        p.setFont(f);
        p.setPen(Qt::white);
        p.drawText(QRectF(2, 2, 28, 28), Qt::AlignCenter, QStringLiteral("?"));
    });
    // No event loop is started. Every image is already written by the time main returns.
    return 0;
}
