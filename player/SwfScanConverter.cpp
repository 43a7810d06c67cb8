#include "player/SwfScanConverter.h"

#include <cmath>

// Positions are fixed point with 8 bits of fraction: a pixel is 256 units wide and high. Every edge adds to
// the pixels (cells) it passes through the height it spans there (cover) and that height times the sum of its
// horizontal positions within the pixel where it enters and leaves (area). A pixel's covered part, counted
// with the edges' directions, is then the covers of all cells to its left, plus its own cover, less half its
// own area over the pixel's width; a row's pixels after its last cell all take the covers summed.

namespace {

qint64 divRound(qint64 n, qint64 d) { // d > 0
    return n >= 0 ? (n + d / 2) / d : -((-n + d / 2) / d);
}

// Where v lies on the way from p to q (p != q, v between them), 0..1. Halved first, so that the difference
// of two huge values stays finite.
double along(double p, double q, double v) {
    const double t = (0.5 * v - 0.5 * p) / (0.5 * q - 0.5 * p);
    return std::isfinite(t) ? std::clamp(t, 0.0, 1.0) : 0.0;
}

// The value `t` (0..1) of the way from p to q: never beyond either.
double between(double p, double q, double t) {
    const double v = 2 * (0.5 * p + t * (0.5 * q - 0.5 * p));
    return std::clamp(v, std::min(p, q), std::max(p, q));
}

bool finite(const QPointF& p) {
    return std::isfinite(p.x()) && std::isfinite(p.y());
}

} // namespace

void SwfScanConverter::moveTo(const QPointF& p) {
    closeSubpath();
    m_start = m_last = p;
    m_open = true;
}

void SwfScanConverter::lineTo(const QPointF& p) {
    if (!m_open)
        moveTo(m_last);
    addClippedLine(m_last, p);
    m_last = p;
}

void SwfScanConverter::closeSubpath() {
    if (m_open && m_last != m_start)
        addClippedLine(m_last, m_start);
    m_last = m_start;
    m_open = false;
}

void SwfScanConverter::addClippedLine(QPointF a, QPointF b) {
    if (!finite(a) || !finite(b))
        return;
    const double left = m_clip.left(), right = m_clip.left() + m_clip.width();
    const double top = m_clip.top(), bottom = m_clip.top() + m_clip.height();
    // Rows outside the clip are never drawn: edges there count for nothing.
    if ((a.y() <= top && b.y() <= top) || (a.y() >= bottom && b.y() >= bottom) || a.y() == b.y())
        return;
    // Points far outside the clip may be huge: no two distances are multiplied, and every point made here
    // lies between the two it comes from.
    auto atY = [](const QPointF& p, const QPointF& q, double y) {
        return QPointF(between(p.x(), q.x(), along(p.y(), q.y(), y)), y);
    };
    if (a.y() < top)
        a = atY(a, b, top);
    else if (b.y() < top)
        b = atY(b, a, top);
    if (a.y() > bottom)
        a = atY(a, b, bottom);
    else if (b.y() > bottom)
        b = atY(b, a, bottom);
    // Left of the clip an edge still counts for every pixel to its right: it runs along the clip's edge.
    // Right of it, it counts for no pixel that is drawn.
    auto fixed = [](double v) { return qint64(std::floor(v * kOne + 0.5)); };
    auto vertical = [&](double x, double y0, double y1) {
        addLine(fixed(x), fixed(y0), fixed(x), fixed(y1));
    };
    auto piece = [&](const QPointF& p, const QPointF& q) {
        const double mid = p.x() / 2 + q.x() / 2;
        if (mid >= right)
            return;
        if (mid <= left)
            vertical(left, p.y(), q.y());
        else
            addLine(fixed(std::clamp(p.x(), left, right)), fixed(p.y()),
                    fixed(std::clamp(q.x(), left, right)), fixed(q.y()));
    };
    if ((a.x() >= left && b.x() >= left && a.x() <= right && b.x() <= right)) {
        addLine(fixed(a.x()), fixed(a.y()), fixed(b.x()), fixed(b.y()));
        return;
    }
    auto atX = [](const QPointF& p, const QPointF& q, double x) {
        return QPointF(x, between(p.y(), q.y(), along(p.x(), q.x(), x)));
    };
    // Split where the edge crosses the clip's left and right sides, in order along the edge.
    QPointF points[4] = {a};
    int count = 1;
    double cuts[2];
    int cutCount = 0;
    for (const double x : {left, right})
        if ((a.x() < x && b.x() > x) || (a.x() > x && b.x() < x))
            cuts[cutCount++] = x;
    if (cutCount == 2 && a.x() > b.x())
        std::swap(cuts[0], cuts[1]);
    for (int i = 0; i < cutCount; ++i)
        points[count++] = atX(a, b, cuts[i]);
    points[count++] = b;
    for (int i = 0; i + 1 < count; ++i)
        piece(points[i], points[i + 1]);
}

void SwfScanConverter::addLine(qint64 x0, qint64 y0, qint64 x1, qint64 y1) {
    if (y0 == y1)
        return;
    int sign = 1;
    if (y0 > y1) {
        std::swap(x0, x1);
        std::swap(y0, y1);
        sign = -1;
    }
    const qint64 dx = x1 - x0, dy = y1 - y0;
    const int lastRow = int((y1 - 1) >> kShift);
    qint64 xa = x0, ya = y0;
    for (int row = int(y0 >> kShift); row <= lastRow; ++row) {
        const qint64 rowTop = qint64(row) << kShift;
        const qint64 rowEnd = std::min(y1, rowTop + kOne);
        const qint64 xb = rowEnd == y1 ? x1 : x0 + divRound(dx * (rowEnd - y0), dy);
        addRowPiece(row, xa, ya - rowTop, xb, rowEnd - rowTop, sign);
        xa = xb;
        ya = rowEnd;
    }
}

// The part of an edge within one row, from (xa, ya) down to (xb, yb), 0 <= ya < yb <= 256 within the row.
void SwfScanConverter::addRowPiece(int row, qint64 xa, qint64 ya, qint64 xb, qint64 yb, int sign) {
    const qint64 height = yb - ya;
    const int ex0 = int(xa >> kShift), ex1 = int(xb >> kShift);
    const qint64 fa = xa & (kOne - 1), fb = xb & (kOne - 1);
    if (ex0 == ex1 || xa == xb) {
        addCell(ex0, row, sign * height, sign * height * (fa + (xa == xb ? fa : fb)));
        return;
    }
    if (xb > xa) {
        const qint64 dx = xb - xa;
        qint64 bx = qint64(ex0 + 1) << kShift;
        qint64 y = ya + divRound((bx - xa) * height, dx);
        addCell(ex0, row, sign * (y - ya), sign * (y - ya) * (fa + kOne));
        for (int e = ex0 + 1; e < ex1; ++e) {
            bx += kOne;
            const qint64 ny = ya + divRound((bx - xa) * height, dx);
            addCell(e, row, sign * (ny - y), sign * (ny - y) * kOne);
            y = ny;
        }
        addCell(ex1, row, sign * (yb - y), sign * (yb - y) * fb);
        return;
    }
    // Moving left: the cells are made left to right all the same, so that a row's cells come mostly in order.
    const qint64 dx = xa - xb;
    auto yAt = [&](qint64 boundary) { return ya + divRound((xa - boundary) * height, dx); };
    qint64 yLeft = yb;
    for (int e = ex1; e <= ex0; ++e) {
        const qint64 cellLeft = qint64(e) << kShift;
        const qint64 yRight = e == ex0 ? ya : yAt(cellLeft + kOne);
        const qint64 fromX = e == ex0 ? fa : kOne, toX = e == ex1 ? fb : 0;
        addCell(e, row, sign * (yLeft - yRight), sign * (yLeft - yRight) * (fromX + toX));
        yLeft = yRight;
    }
}

void SwfScanConverter::addCell(int x, int y, qint64 cover, qint64 area) {
    if (cover == 0 && area == 0)
        return;
    // One piece adds at most 256 and 2 * 256 * 256; a cell that has taken in very many (an edge that zigzags
    // within one pixel) is left as it is and a new one started, so that no sum overflows.
    constexpr qint64 kFull = qint64(1) << 30;
    if (m_hasCell && m_cell.x == x && m_cell.y == y && m_cell.style == m_style &&
        std::abs(m_cell.area + area) < kFull && std::abs(m_cell.cover + cover) < kFull) {
        m_cell.cover += qint32(cover);
        m_cell.area += qint32(area);
        return;
    }
    flushCell();
    m_cell = {x, y, qint32(cover), qint32(area), m_style};
    m_hasCell = true;
}

void SwfScanConverter::flushCell() {
    if (m_hasCell)
        m_cells.push_back(m_cell);
    m_hasCell = false;
}

int SwfScanConverter::sortCells(int* rows) {
    flushCell();
    *rows = 0;
    if (m_cells.empty())
        return 0;
    int firstRow = m_cells[0].y, lastRow = m_cells[0].y;
    for (const Cell& c : m_cells) {
        firstRow = std::min(firstRow, c.y);
        lastRow = std::max(lastRow, c.y);
    }
    *rows = lastRow - firstRow + 1;
    m_rowStarts.assign(size_t(*rows) + 1, 0);
    for (const Cell& c : m_cells)
        ++m_rowStarts[size_t(c.y - firstRow) + 1];
    for (int r = 0; r < *rows; ++r)
        m_rowStarts[size_t(r) + 1] += m_rowStarts[size_t(r)];
    m_sorted.resize(m_cells.size());
    m_rowNext.assign(m_rowStarts.begin(), m_rowStarts.end() - 1);
    for (const Cell& c : m_cells)
        m_sorted[size_t(m_rowNext[size_t(c.y - firstRow)]++)] = c;
    m_cells.clear();

    for (int r = 0; r < *rows; ++r) {
        Cell* begin = m_sorted.data() + m_rowStarts[size_t(r)];
        Cell* end = m_sorted.data() + m_rowStarts[size_t(r) + 1];
        if (end - begin > 64) {
            // Many edges cross this row (a star of thousands of points): counted into place by column.
            int minX = begin->x, maxX = begin->x;
            for (const Cell* c = begin; c < end; ++c) {
                minX = std::min(minX, c->x);
                maxX = std::max(maxX, c->x);
            }
            m_columnStarts.assign(size_t(maxX - minX) + 2, 0);
            for (const Cell* c = begin; c < end; ++c)
                ++m_columnStarts[size_t(c->x - minX) + 1];
            for (size_t i = 1; i < m_columnStarts.size(); ++i)
                m_columnStarts[i] += m_columnStarts[i - 1];
            m_rowCells.assign(begin, end);
            for (const Cell& c : m_rowCells)
                begin[m_columnStarts[size_t(c.x - minX)]++] = c;
        } else {
            for (Cell* i = begin + 1; i < end; ++i) { // mostly in order already
                if ((i - 1)->x <= i->x)
                    continue;
                const Cell c = *i;
                Cell* j = i;
                while (j > begin && (j - 1)->x > c.x) {
                    *j = *(j - 1);
                    --j;
                }
                *j = c;
            }
        }
    }
    return firstRow;
}
