#pragma once

#include "player/SwfStroker.h"

#include <QImage>
#include <QPointF>
#include <QRect>
#include <algorithm>
#include <vector>

/// The engine's anti-aliased scan converter. Polygons in device pixels go in, clipped to a rectangle;
/// out come runs of pixels with their coverage, the exact area of each pixel inside the polygons as QPainter
/// computes it. One per thread of drawing (it keeps its working memory between calls).
class SwfScanConverter : public SwfPolygonSink {
public:
    /// Polygons count only within `clip` from now on.
    void setClip(const QRect& clip) { m_clip = clip; }
    const QRect& clip() const { return m_clip; }

    void moveTo(const QPointF& p) override;
    void lineTo(const QPointF& p) override;
    void closeSubpath() override;

    /// Hands every run of pixels of the polygons added since the last sweep, with the same coverage, to
    /// `span(y, from, to, alpha)`, row by row from the top; alpha is the covered part of a pixel as QPainter
    /// takes it (0..255) by the non-zero or the even-odd rule. Forgets the polygons.
    template <typename Span> void sweep(bool evenOdd, Span&& span);
    /// As sweep() by the non-zero rule, but where polygons overlap their coverage adds up instead of uniting:
    /// `span(y, from, to, coverage)` gets the covered part of a pixel times how often it is covered, 256 for
    /// each whole layer, up to `maxCoverage`. A line drawn over itself is blended once for each layer.
    template <typename Span> void sweepSummed(int maxCoverage, Span&& span);

private:
    struct Cell {
        qint32 x, y;
        qint32 cover, area; // summed in 64 bits when swept
    };
    static constexpr int kShift = 8;
    static constexpr qint64 kOne = 1 << kShift;

    void addClippedLine(QPointF a, QPointF b);
    void addLine(qint64 x0, qint64 y0, qint64 x1, qint64 y1);
    void addRowPiece(int row, qint64 xa, qint64 ya, qint64 xb, qint64 yb, int sign);
    void addCell(int x, int y, qint64 cover, qint64 area);
    void flushCell();
    /// Sorts the cells by row, then each row's cells by column; returns the first row.
    int sortCells(int* rows);

    QRect m_clip;
    QPointF m_start, m_last;
    bool m_open = false;
    std::vector<Cell> m_cells, m_sorted;
    std::vector<int> m_rowStarts, m_rowNext, m_columnStarts;
    std::vector<Cell> m_rowCells;
    Cell m_cell{};
    bool m_hasCell = false;
};

template <typename Span> void SwfScanConverter::sweep(bool evenOdd, Span&& span) {
    int rows = 0;
    const int firstRow = sortCells(&rows);
    const int left = m_clip.left(), right = m_clip.left() + m_clip.width();
    // Full coverage is 256 << 9 in the units below; the alpha is its top 8 bits.
    auto alphaOf = [evenOdd](qint64 total) {
        qint64 t = (total < 0 ? -total : total) >> 9;
        if (evenOdd) {
            t &= 511;
            if (t > 256)
                t = 512 - t;
        }
        return int(std::min<qint64>(t, 255));
    };
    for (int r = 0; r < rows; ++r) {
        const Cell* c = m_sorted.data() + m_rowStarts[size_t(r)];
        const Cell* end = m_sorted.data() + m_rowStarts[size_t(r) + 1];
        const int y = firstRow + r;
        qint64 acc = 0; // covers of the cells left of x
        int x = left;
        while (c < end) {
            const int cx = c->x;
            qint64 cover = 0, area = 0;
            for (; c < end && c->x == cx; ++c) {
                cover += c->cover;
                area += c->area;
            }
            if (cx >= right)
                break;
            if (acc != 0 && cx > x)
                span(y, x, cx, alphaOf(acc << (kShift + 1)));
            if (const int alpha = alphaOf(((acc + cover) << (kShift + 1)) - area))
                span(y, cx, cx + 1, alpha);
            acc += cover;
            x = cx + 1;
        }
        if (acc != 0 && x < right)
            span(y, x, right, alphaOf(acc << (kShift + 1)));
    }
}

template <typename Span> void SwfScanConverter::sweepSummed(int maxCoverage, Span&& span) {
    int rows = 0;
    const int firstRow = sortCells(&rows);
    const int left = m_clip.left(), right = m_clip.left() + m_clip.width();
    auto coverageOf = [maxCoverage](qint64 total) {
        const qint64 t = (total < 0 ? -total : total) >> 9;
        return int(std::min<qint64>(t, maxCoverage));
    };
    for (int r = 0; r < rows; ++r) {
        const Cell* c = m_sorted.data() + m_rowStarts[size_t(r)];
        const Cell* end = m_sorted.data() + m_rowStarts[size_t(r) + 1];
        const int y = firstRow + r;
        qint64 acc = 0;
        int x = left;
        while (c < end) {
            const int cx = c->x;
            qint64 cover = 0, area = 0;
            for (; c < end && c->x == cx; ++c) {
                cover += c->cover;
                area += c->area;
            }
            if (cx >= right)
                break;
            if (acc != 0 && cx > x)
                span(y, x, cx, coverageOf(acc << (kShift + 1)));
            if (const int coverage = coverageOf(((acc + cover) << (kShift + 1)) - area))
                span(y, cx, cx + 1, coverage);
            acc += cover;
            x = cx + 1;
        }
        if (acc != 0 && x < right)
            span(y, x, right, coverageOf(acc << (kShift + 1)));
    }
}
