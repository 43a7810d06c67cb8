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

QByteArrayList FindSwfLinks(const QByteArray& text, const QString& pageUrl) {
    // Resolving looks only at ASCII, and Latin-1 gives every byte a character of its own, so the link's
    // bytes come back unchanged whatever the page's encoding.
    const QString base = QString::fromLatin1(pageUrl.toUtf8());
    QByteArrayList links;
    qsizetype start = 0; // the scan never looks before the text that follows the previous ".swf"
    for (;;) {
        const qsizetype p = text.indexOf(".swf", start);
        if (p < 0)
            break;
        qsizetype d = p - 1;
        while (d >= start && text[d] != '"' && text[d] != '\'' && text[d] != '=')
            --d;
        if (d >= start) {
            const QByteArrayView stretch(text.constData() + d, p - d);
            if (stretch.contains('<') || stretch.contains('>'))
                break;
            const QString raw = QString::fromLatin1(text.constData() + d + 1, p + 4 - (d + 1));
            links.append(ResolveSwfLink(base, raw).toLatin1());
        }
        // An occurrence with no delimiter before it gives no link; the scan goes on behind it.
        start = p + 4;
    }
    return links;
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
