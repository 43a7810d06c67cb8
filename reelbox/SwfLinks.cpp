#include "reelbox/SwfLinks.h"

#include "platform/FileNames.h"

#include <QSet>

namespace {
bool beginsWithScheme(const QString& address, QLatin1StringView scheme) {
    return address.left(scheme.size()).toLower() == scheme;
}

bool isAbsoluteLink(const QString& link) {
    return beginsWithScheme(link, QLatin1StringView("http:")) ||
           beginsWithScheme(link, QLatin1StringView("https:"));
}

// A page's address names a folder unless it ends in one of these file suffixes.
bool endsInPageFile(const QString& address) {
    const int dot = address.lastIndexOf(u'.');
    const QString suffix = dot < 0 ? address : address.mid(dot);
    return suffix == u".htm" || suffix == u".php" || suffix == u".asp" || suffix == u".html";
}
} // namespace

QString ParentUrl(const QString& address) {
    if (address.endsWith(u'/'))
        return address.chopped(1);
    const int scheme = address.indexOf(QLatin1StringView("//"));
    const int from = scheme < 0 ? 1 : scheme + 2;
    const int slash = address.lastIndexOf(u'/');
    return slash >= from ? address.left(slash) : QString();
}

QString UrlFileName(const QString& address) {
    return FileNameOf(address);
}

QString TrimBlanks(const QString& text) {
    qsizetype first = 0, end = text.size();
    while (first < end && text[first].unicode() <= u' ')
        ++first;
    while (end > first && text[end - 1].unicode() <= u' ')
        --end;
    return text.mid(first, end - first);
}

QString PageAddress(const QString& typed) {
    const QString address = TrimBlanks(typed);
    return isAbsoluteLink(address) ? address : QStringLiteral("http://") + address;
}

QString ResolveSwfLink(const QString& pageUrl, const QString& link) {
    if (isAbsoluteLink(link))
        return link;
    QString base = pageUrl;
    QString rest = link;
    if (!endsInPageFile(base) && !base.endsWith(u'/'))
        base += u'/';
    // The first step up makes the page its folder, so k leading "../" climb k - 1 levels above it.
    if (!rest.startsWith(QLatin1StringView("../")))
        base = ParentUrl(base);
    while (rest.startsWith(QLatin1StringView("../"))) {
        base = ParentUrl(base);
        rest.remove(0, 3);
    }
    if (base.endsWith(u'/'))
        base.chop(1);
    if (rest.startsWith(u'/'))
        rest.remove(0, 1);
    return base + u'/' + rest;
}

namespace {

enum class Step { Link, NoLink, End };

// One occurrence of ".swf" from `*start` on: its link, an occurrence with no delimiter before it (the scan
// goes on behind it), or the end of the scan (no further occurrence, or a tag between the delimiter and
// ".swf"). The scan never looks before the text that follows the previous ".swf".
Step NextSwfLink(const QByteArray& text, const QString& base, qsizetype* start, QByteArray* link) {
    const qsizetype p = text.indexOf(".swf", *start);
    if (p < 0)
        return Step::End;
    qsizetype d = p - 1;
    while (d >= *start && text[d] != '"' && text[d] != '\'' && text[d] != '=')
        --d;
    Step step = Step::NoLink;
    if (d >= *start) {
        const QByteArrayView stretch(text.constData() + d, p - d);
        if (stretch.contains('<') || stretch.contains('>'))
            return Step::End;
        const QString raw = QString::fromLatin1(text.constData() + d + 1, p + 4 - (d + 1));
        *link = ResolveSwfLink(base, raw).toLatin1();
        step = Step::Link;
    }
    *start = p + 4;
    return step;
}

// Resolving looks only at ASCII, and Latin-1 gives every byte a character of its own, so the link's bytes
// come back unchanged whatever the page's encoding.
QString LatinBase(const QString& pageUrl) {
    return QString::fromLatin1(pageUrl.toUtf8());
}

} // namespace

QByteArrayList FindSwfLinks(const QByteArray& text, const QString& pageUrl) {
    const QString base = LatinBase(pageUrl);
    QByteArrayList links;
    qsizetype start = 0;
    QByteArray link;
    for (Step step; (step = NextSwfLink(text, base, &start, &link)) != Step::End;)
        if (step == Step::Link)
            links.append(link);
    return links;
}

SwfLinkScanner::SwfLinkScanner(const QByteArray& text, const QString& pageUrl, qsizetype maxKept)
    : m_text(text), m_base(LatinBase(pageUrl)), m_maxKept(maxKept) {}

bool SwfLinkScanner::ScanSome(qsizetype occurrences) {
    QByteArray link;
    for (qsizetype i = 0; i < occurrences && !m_done; ++i) {
        const Step step = NextSwfLink(m_text, m_base, &m_start, &link);
        if (step == Step::End)
            m_done = true;
        else if (step == Step::NoLink || m_kept.contains(link))
            continue;
        else if (m_links.size() < m_maxKept) {
            m_kept.insert(link);
            m_links.append(link);
        } else {
            const size_t hash = qHash(link);
            QSet<size_t>& set = m_beyond[hash >> (8 * sizeof(size_t) - 8)];
            const qsizetype before = set.size();
            set.insert(hash);
            m_leftOut += set.size() - before;
        }
    }
    return m_done;
}

QString LinkText(const QByteArray& link) {
    return QByteArrayView(link).isValidUtf8() ? QString::fromUtf8(link) : QString::fromLatin1(link);
}

QString LinkAddress(const QByteArray& link) {
    if (QByteArrayView(link).isValidUtf8())
        return QString::fromUtf8(link);
    static constexpr char Hex[] = "0123456789ABCDEF";
    QString address;
    address.reserve(link.size());
    for (const char c : link) {
        const auto byte = uchar(c);
        if (byte < 0x80) {
            address += QLatin1Char(c);
        } else {
            address += u'%';
            address += QLatin1Char(Hex[byte >> 4]);
            address += QLatin1Char(Hex[byte & 0xF]);
        }
    }
    return address;
}

QByteArrayList WithoutRepeatedLinks(const QByteArrayList& links) {
    QByteArrayList kept;
    QSet<QByteArray> seen;
    for (const QByteArray& link : links)
        if (!seen.contains(link)) {
            seen.insert(link);
            kept.append(link);
        }
    return kept;
}
