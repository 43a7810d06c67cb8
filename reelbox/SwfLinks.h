#pragma once

#include <QByteArray>
#include <QByteArrayList>
#include <QSet>

#include <QString>
#include <array>

/// The address one level up: without its final "/" when it ends in one; otherwise up to its last "/" when
/// that stands after the scheme's "//" (after the first character when there is none); otherwise "".
QString ParentUrl(const QString& address);

/// Everything after the last "/" of the address (the whole address when it holds none).
QString UrlFileName(const QString& address);

/// The text without leading and trailing blanks and control characters.
QString TrimBlanks(const QString& text);

/// The page address the user typed: trimmed, with "http://" put in front unless it begins with "http:" or
/// "https:" in any letter case.
QString PageAddress(const QString& typed);

/// The absolute address of the raw link `link` (ending in ".swf") found on the page at `pageUrl`.
QString ResolveSwfLink(const QString& pageUrl, const QString& link);

/// The ".swf" links of a page's text, made absolute against `pageUrl`, in page order, repeats included. A
/// link keeps the page's bytes whatever their encoding; the page address joins it as UTF-8.
QByteArrayList FindSwfLinks(const QByteArray& text, const QString& pageUrl);

/// The same scan a slice at a time, for pages of any size: a window stays live between slices, and memory
/// stays bounded however many links a page holds. Each distinct link is kept once, in page order, up to
/// `maxKept` of them; distinct links past those are only counted.
class SwfLinkScanner {
public:
    SwfLinkScanner(const QByteArray& text, const QString& pageUrl, qsizetype maxKept);
    /// Looks at up to `occurrences` further ".swf" of the text; true once the scan has ended.
    bool ScanSome(qsizetype occurrences);
    const QByteArrayList& Links() const { return m_links; }
    /// The distinct links found past the `maxKept` kept ones.
    qint64 LeftOut() const { return m_leftOut; }

private:
    QByteArray m_text;
    QString m_base;
    qsizetype m_maxKept;
    qsizetype m_start = 0;
    bool m_done = false;
    QByteArrayList m_links;
    QSet<QByteArray> m_kept;
    // A hash of each link past the kept ones (a few bytes each, not the link), spread over many sets so that
    // no single growth of a set holds up a slice.
    std::array<QSet<size_t>, 256> m_beyond;
    qint64 m_leftOut = 0;
};

/// A link's bytes as text: read as UTF-8 when they are UTF-8, otherwise as Latin-1.
QString LinkText(const QByteArray& link);
/// A link's bytes as the address to fetch: LinkText when the bytes are UTF-8 (the request encodes it back
/// to the same bytes), otherwise every byte past ASCII percent-encoded, so that the request carries the
/// page's own bytes.
QString LinkAddress(const QByteArray& link);

/// Keeps the first occurrence of every link (compared exactly), in order.
QByteArrayList WithoutRepeatedLinks(const QByteArrayList& links);
