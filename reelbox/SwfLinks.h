#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

/// The address one level up: without its final "/" when it ends in one; otherwise up to its last "/" when
/// that stands after the scheme's "//" (after the first character when there is none); otherwise "".
QString ParentUrl(const QString& address);

/// Everything after the last "/" of the address (the whole address when it holds none).
QString UrlFileName(const QString& address);

/// The text without leading and trailing blanks and control characters.
QString TrimBlanks(const QString& text);

/// The page address the user typed: trimmed, with "http://" put in front unless it begins with "http:".
QString PageAddress(const QString& typed);

/// The absolute address of the raw link `link` (ending in ".swf") found on the page at `pageUrl`.
QString ResolveSwfLink(const QString& pageUrl, const QString& link);

/// The ".swf" links of a page's text, made absolute against `pageUrl`, in page order, repeats included.
QStringList FindSwfLinks(const QByteArray& text, const QString& pageUrl);

/// Keeps the first occurrence of every link (compared exactly), in order.
QStringList WithoutRepeatedLinks(const QStringList& links);
