#pragma once

#include "player/SwfStroker.h"

#include <QImage>
#include <QPointF>
#include <QRect>
#include <algorithm>
#include <vector>

/// How much of a run of pixels one style covers (0..255).
struct SwfStyleCover {
    int style;
    int alpha;
};

/// The engine's anti-aliased scan converter. Polygons in device pixels go in, clipped to a rectangle;
/// out come runs of pixels with their coverage, the exact area of each pixel inside the polygons as QPainter
/// computes it. Polygons may carry styles (the fills of one shape): each pixel's coverage is then kept per
/// style, so that where two fills meet along an edge their coverages add up to the whole pixel. One per
/// thread of drawing (it keeps its working memory between calls).
class SwfScanConverter : public SwfPolygonSink {
public:
    /// Polygons count only within `clip` from now on.
    void setClip(const QRect& clip) { m_clip = clip; }
    const QRect& clip() const { return m_clip; }
    /// The style (0, 1, ...) that edges added from now on belong to.
    void setStyle(int style) { m_style = style; }

    void moveTo(const QPointF& p) override;
    void lineTo(const QPointF& p) override;
    void closeSubpath() override;

    /// Hands every run of pixels of the polygons added since the last sweep, with the same coverage, to
    /// `span(y, from, to, alpha)`, row by row from the top; alpha is the covered part of a pixel as QPainter
    /// takes it (0..255) by the non-zero or the even-odd rule. Forgets the polygons.
    template <typename Span> void sweep(bool evenOdd, Span&& span);
    /// As sweep(), with the coverage kept per style, for styles 0..styles-1: hands every run of pixels that
    /// the same styles cover alike to `run(y, from, to, covers, count)`, with the `count` (1 or more) styles
    /// that cover them and how much. Forgets the polygons.
    template <typename Run> void sweepStyles(bool evenOdd, int styles, Run&& run);
    /// As sweep() by the non-zero rule, but where polygons overlap their coverage adds up instead of uniting:
    /// `span(y, from, to, coverage)` gets the covered part of a pixel times how often it is covered, 256 for
    /// each whole layer, up to `maxCoverage`. A line drawn over itself is blended once for each layer.
    template <typename Span> void sweepSummed(int maxCoverage, Span&& span);

private:
    struct Cell {
        qint32 x, y;
        qint32 cover, area; // summed in 64 bits when swept
        qint32 style;
    };
    static constexpr int kShift = 8;
    static constexpr qint64 kOne = 1 << kShift;

    /// A pixel's alpha from its covered area in the units of the sweep (full coverage is 256 << 9).
    static int alphaOf(qint64 total, bool evenOdd) {
        qint64 t = (total < 0 ? -total : total) >> 9;
        if (evenOdd) {
            t &= 511;
            if (t > 256)
                t = 512 - t;
        }
        return int(std::min<qint64>(t, 255));
    }

    void addClippedLine(QPointF a, QPointF b);
    void addLine(qint64 x0, qint64 y0, qint64 x1, qint64 y1);
    void addRowPiece(int row, qint64 xa, qint64 ya, qint64 xb, qint64 yb, int sign);
    void addCell(int x, int y, qint64 cover, qint64 area);
    void flushCell();
    /// Sorts the cells by row, then each row's cells by column; returns the first row.
    int sortCells(int* rows);
    /// The walk of sweep(): `coverageOf` turns a pixel's covered area (full coverage is 256 << 9) into what
    /// `span` gets.
    template <typename Coverage, typename Span> void sweepWith(Coverage&& coverageOf, Span&& span);

    QRect m_clip;
    QPointF m_start, m_last;
    bool m_open = false;
    std::vector<Cell> m_cells, m_sorted;
    std::vector<int> m_rowStarts, m_rowNext, m_columnStarts;
    std::vector<Cell> m_rowCells;
    Cell m_cell{};
    bool m_hasCell = false;
    int m_style = 0;
    // Per style while sweeping: the covers left of the current column, and the cells in it.
    std::vector<qint64> m_styleCover, m_columnCover, m_columnArea;
    std::vector<char> m_inColumn, m_isActive;
    std::vector<int> m_column, m_active;
    std::vector<SwfStyleCover> m_covers;
};

template <typename Coverage, typename Span>
void SwfScanConverter::sweepWith(Coverage&& coverageOf, Span&& span) {
    int rows = 0;
    const int firstRow = sortCells(&rows);
    const int left = m_clip.left(), right = m_clip.left() + m_clip.width();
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

template <typename Span> void SwfScanConverter::sweep(bool evenOdd, Span&& span) {
    sweepWith([evenOdd](qint64 total) { return alphaOf(total, evenOdd); }, span);
}

template <typename Span> void SwfScanConverter::sweepSummed(int maxCoverage, Span&& span) {
    sweepWith(
        [maxCoverage](qint64 total) {
            const qint64 t = (total < 0 ? -total : total) >> 9;
            return int(std::min<qint64>(t, maxCoverage));
        },
        span);
}

template <typename Run> void SwfScanConverter::sweepStyles(bool evenOdd, int styles, Run&& run) {
    int rows = 0;
    const int firstRow = sortCells(&rows);
    const int left = m_clip.left(), right = m_clip.left() + m_clip.width();
    const size_t count = size_t(std::max(styles, 0));
    m_styleCover.assign(count, 0);
    m_columnCover.assign(count, 0);
    m_columnArea.assign(count, 0);
    m_inColumn.assign(count, 0);
    m_isActive.assign(count, 0);
    m_active.clear();
    // Runs between columns with cells: each style that covers them covers them alike.
    auto between = [&](int y, int from, int to) {
        if (from >= to || m_active.empty())
            return;
        m_covers.clear();
        for (const int s : m_active)
            if (const int alpha = alphaOf(m_styleCover[size_t(s)] << (kShift + 1), evenOdd))
                m_covers.push_back({s, alpha});
        if (!m_covers.empty())
            run(y, from, to, m_covers.data(), int(m_covers.size()));
    };
    for (int r = 0; r < rows; ++r) {
        const Cell* c = m_sorted.data() + m_rowStarts[size_t(r)];
        const Cell* end = m_sorted.data() + m_rowStarts[size_t(r) + 1];
        const int y = firstRow + r;
        int x = left;
        while (c < end) {
            const int cx = c->x;
            if (cx >= right)
                break;
            // Most columns hold cells of one style, the only one that covers pixels left of them: as sweep().
            const Cell* const column = c;
            const int style = c->style;
            qint64 cover = 0, area = 0;
            bool alone = size_t(style) < count;
            for (; c < end && c->x == cx; ++c) {
                alone = alone && c->style == style;
                cover += c->cover;
                area += c->area;
            }
            if (alone && (m_active.empty() || (m_active.size() == 1 && m_active[0] == style))) {
                const size_t i = size_t(style);
                SwfStyleCover covers{style, 0};
                if (m_styleCover[i] != 0 && cx > x) {
                    covers.alpha = alphaOf(m_styleCover[i] << (kShift + 1), evenOdd);
                    if (covers.alpha)
                        run(y, x, cx, &covers, 1);
                }
                covers.alpha = alphaOf(((m_styleCover[i] + cover) << (kShift + 1)) - area, evenOdd);
                if (covers.alpha)
                    run(y, cx, cx + 1, &covers, 1);
                m_styleCover[i] += cover;
                if ((m_styleCover[i] != 0) != bool(m_isActive[i])) {
                    m_isActive[i] = m_styleCover[i] != 0;
                    if (m_isActive[i])
                        m_active.push_back(style);
                    else
                        m_active.clear();
                }
                x = cx + 1;
                continue;
            }
            c = column;
            m_column.clear();
            for (; c < end && c->x == cx; ++c) {
                const size_t s = size_t(c->style);
                if (s >= count)
                    continue;
                if (!m_inColumn[s]) {
                    m_inColumn[s] = 1;
                    m_column.push_back(int(s));
                    m_columnCover[s] = m_columnArea[s] = 0;
                }
                m_columnCover[s] += c->cover;
                m_columnArea[s] += c->area;
            }
            between(y, x, cx);
            // The pixel itself: styles with cells here, and those that cover it from cells to its left.
            m_covers.clear();
            for (const int s : m_active)
                if (!m_inColumn[size_t(s)])
                    if (const int alpha = alphaOf(m_styleCover[size_t(s)] << (kShift + 1), evenOdd))
                        m_covers.push_back({s, alpha});
            for (const int s : m_column) {
                const size_t i = size_t(s);
                m_inColumn[i] = 0;
                if (const int alpha = alphaOf(
                        ((m_styleCover[i] + m_columnCover[i]) << (kShift + 1)) - m_columnArea[i], evenOdd))
                    m_covers.push_back({s, alpha});
                m_styleCover[i] += m_columnCover[i];
                if (m_styleCover[i] != 0 && !m_isActive[i]) {
                    m_isActive[i] = 1;
                    m_active.push_back(s);
                }
            }
            if (!m_covers.empty())
                run(y, cx, cx + 1, m_covers.data(), int(m_covers.size()));
            // Styles whose edges so far in the row cancel out cover nothing further right.
            for (size_t k = 0; k < m_active.size();) {
                const size_t i = size_t(m_active[k]);
                if (m_styleCover[i] == 0) {
                    m_isActive[i] = 0;
                    m_active[k] = m_active.back();
                    m_active.pop_back();
                } else {
                    ++k;
                }
            }
            x = cx + 1;
        }
        between(y, x, right);
        for (const int s : m_active) {
            m_styleCover[size_t(s)] = 0;
            m_isActive[size_t(s)] = 0;
        }
        m_active.clear();
    }
}
