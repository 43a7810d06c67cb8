/*
 * Data-driven Qt tests of the helpers that find and resolve .swf links in page bytes.
 * ResolveSwfLink joins a link to a page address, and ParentUrl, UrlFileName and PageAddress split
 * or tidy addresses. FindSwfLinks scans page text in one pass, while SwfLinkScanner scans it in
 * slices and keeps a capped set of distinct links. LinkText and LinkAddress turn a found link into
 * a display name and a request address without losing its raw bytes, and WithoutRepeatedLinks
 * drops repeats. Each *_data slot fills rows that its matching slot fetches and compares.
 */
#include "reelbox/SwfLinks.h"

#include <QTest>
#include <QUrl>

#include <functional>

// QTEST_APPLESS_MAIN at the end runs this suite without an application object, so no test here may
// need widgets or an event loop.
class TestSwfLinks : public QObject {
    Q_OBJECT
private slots:
    void resolve_data();
    void resolve();
    void addresses_data();
    void addresses();
    void scan_data();
    void scan();
    void scanKeepsABoundedNumber();
    void linkBytesKept_data();
    void linkBytesKept();
    void repeatsRemoved();
};

void TestSwfLinks::resolve_data() {
    QTest::addColumn<QString>("page");
    QTest::addColumn<QString>("link");
    QTest::addColumn<QString>("stored");
    const QString page = "http://host/dir/page.html";
    QTest::newRow("beside the page") << page << "movie.swf"
                                     << "http://host/dir/movie.swf";
    // "../" is counted from the page file itself, so one step up lands in the page's own folder
    // and only "../../" reaches the host root.
    QTest::newRow("one up is the page's folder") << page << "../movie.swf"
                                                 << "http://host/dir/movie.swf";
    QTest::newRow("two up") << page << "../../movie.swf"
                            << "http://host/movie.swf";
    // A leading slash does not go to the host root: the row expects the link under the page's
    // folder, just like a bare name.
    QTest::newRow("leading slash joins the folder") << page << "/movie.swf"
                                                    << "http://host/dir/movie.swf";
    // Climbing past the host leaves no scheme or host at all, only the link's last part with its
    // slash.
    QTest::newRow("above the host") << "http://host/page.html"
                                    << "../../movie.swf"
                                    << "/movie.swf";
    // Unlike page.html, a last part such as "dir", "list.php?id=3" or "PAGE.HTM" is taken as a
    // folder, and the link is appended after it.
    QTest::newRow("folder without slash") << "http://host/dir"
                                          << "a/movie.swf"
                                          << "http://host/dir/a/movie.swf";
    QTest::newRow("folder with slash") << "http://host/dir/"
                                       << "movie.swf"
                                       << "http://host/dir/movie.swf";
    QTest::newRow("host only") << "http://host"
                               << "movie.swf"
                               << "http://host/movie.swf";
    QTest::newRow("page with a query") << "http://host/list.php?id=3"
                                       << "movie.swf"
                                       << "http://host/list.php?id=3/movie.swf";
    QTest::newRow("capital suffix counts as a folder") << "http://host/dir/PAGE.HTM"
                                                       << "m.swf"
                                                       << "http://host/dir/PAGE.HTM/m.swf";
    // A link with an http or https scheme in any letter case comes back exactly as written,
    // capitals in the path included.
    QTest::newRow("https is absolute") << page << "https://cdn/movie.swf"
                                       << "https://cdn/movie.swf";
    QTest::newRow("HTTPS is absolute") << page << "HTTPS://cdn/Movie.swf"
                                       << "HTTPS://cdn/Movie.swf";
    QTest::newRow("HTTP keeps its capitals") << page << "HTTP://other/X.swf"
                                             << "HTTP://other/X.swf";
}

void TestSwfLinks::resolve() {
    QFETCH(QString, page);
    QFETCH(QString, link);
    QFETCH(QString, stored);
    QCOMPARE(ResolveSwfLink(page, link), stored);
}

// The function column indexes the array built in addresses(): 0 for ParentUrl, 1 for UrlFileName
// and 2 for PageAddress.
void TestSwfLinks::addresses_data() {
    QTest::addColumn<int>("function");
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("result");
    // ParentUrl
    QTest::newRow("parent of a page") << 0 << "http://host/dir/page.html"
                                      << "http://host/dir";
    QTest::newRow("parent of a folder with slash") << 0 << "http://host/dir/"
                                                   << "http://host/dir";
    QTest::newRow("parent of a folder") << 0 << "http://host/dir"
                                        << "http://host";
    // The "//" after the scheme is not a folder boundary, so a bare host has no parent and yields
    // an empty string.
    QTest::newRow("parent of a host") << 0 << "http://host"
                                      << "";
    QTest::newRow("parent of nothing") << 0 << ""
                                       << "";
    QTest::newRow("parent: only the final slash goes") << 0 << "http://host/"
                                                       << "http://host";
    QTest::newRow("parent without scheme") << 0 << "a/b"
                                           << "a";
    // With the only slash at the start there is nothing before it, so the parent is empty.
    QTest::newRow("parent: slash first, no scheme") << 0 << "/b"
                                                    << "";
    // UrlFileName
    QTest::newRow("name of an address") << 1 << "http://host/a/b.swf"
                                        << "b.swf";
    QTest::newRow("name of a bare name") << 1 << "b.swf"
                                         << "b.swf";
    QTest::newRow("name of a folder") << 1 << "http://host/a/"
                                      << "";
    // The file name is whatever follows the last slash, so a query string stays part of it.
    QTest::newRow("name keeps the query") << 1 << "http://host/get?f=a.swf"
                                          << "get?f=a.swf";
    // The typed page address
    QTest::newRow("scheme put in front") << 2 << "host/page.html"
                                         << "http://host/page.html";
    QTest::newRow("capital scheme kept") << 2 << "HTTP://host/"
                                         << "HTTP://host/";
    QTest::newRow("https kept") << 2 << "https://host/page.html"
                                << "https://host/page.html";
    QTest::newRow("capital https kept") << 2 << "HTTPS://host/"
                                        << "HTTPS://host/";
    QTest::newRow("mixed-case https kept") << 2 << " hTtPs://host/p.html "
                                           << "hTtPs://host/p.html";
    QTest::newRow("https without its colon is a host") << 2 << "https.example/p.html"
                                                       << "http://https.example/p.html";
    QTest::newRow("another scheme gets http in front") << 2 << "ftp://host/"
                                                       << "http://ftp://host/";
    // Control characters such as \x01 and the \r\n line end are trimmed along with blanks.
    QTest::newRow("blanks and control characters trimmed") << 2 << " \t\x01host/\r\n"
                                                           << "http://host/";
}

void TestSwfLinks::addresses() {
    QFETCH(int, function);
    QFETCH(QString, address);
    QFETCH(QString, result);
    // The order of this array must match the numbers used in addresses_data.
    const std::function<QString(const QString&)> functions[] = {ParentUrl, UrlFileName, PageAddress};
    QCOMPARE(functions[function](address), result);
}

void TestSwfLinks::scan_data() {
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QByteArrayList>("links");
    // The folder of the page address passed in scan(); every relative link is expected under it.
    const QByteArray dir = "http://host/dir/";
    QTest::newRow("embed src") << QByteArray(R"(<embed src="movies/a.swf" width="400">)")
                               << QByteArrayList{dir + "movies/a.swf"};
    QTest::newRow("param without quotes")
        << QByteArray(R"(<param name=movie value=a.swf>)") << QByteArrayList{dir + "a.swf"};
    // Every occurrence comes back in page order, repeats included; de-duplication happens only in
    // the scanner and in WithoutRepeatedLinks.
    QTest::newRow("param then embed, in page order")
        << QByteArray(R"(<param name="movie" value="a.swf"><embed src='b.swf'><embed src="a.swf">)")
        << QByteArrayList{dir + "a.swf", dir + "b.swf", dir + "a.swf"};
    // The row expects no links at all, not even the quoted c.swf that follows the link text.
    QTest::newRow("link text stops the scan")
        << QByteArray(R"(<a href="x.html">see b.swf</a><embed src="c.swf">)") << QByteArrayList{};
    // Only a lower-case ".swf" suffix is found.
    QTest::newRow("capital suffixes not found")
        << QByteArray(R"(<embed src="A.SWF"><embed src="a.Swf">)") << QByteArrayList{};
    QTest::newRow("query dropped") << QByteArray(R"(<embed src="a.swf?v=2">)")
                                   << QByteArrayList{dir + "a.swf"};
    QTest::newRow("absolute kept") << QByteArray(R"(<embed src="HTTP://other/x.swf">)")
                                   << QByteArrayList{"HTTP://other/x.swf"};
    // The unquoted a.swf and b.swf are skipped, and only c.swf, with a quote before it, is
    // returned.
    QTest::newRow("no delimiter at the start")
        << QByteArray("a.swf b.swf \"c.swf") << QByteArrayList{dir + "c.swf"};
    // a.swf is taken from its quote up to the suffix, while b.swf, with only a blank before it, is
    // not found.
    QTest::newRow("no delimiter after a link")
        << QByteArray("src=\"a.swf b.swf") << QByteArrayList{dir + "a.swf"};
    // A delimiter directly before the suffix still yields a link, here one whose name is just
    // ".swf".
    QTest::newRow("delimiter right before") << QByteArray("=.swf") << QByteArrayList{dir + ".swf"};
    QTest::newRow("nothing") << QByteArray("<html></html>") << QByteArrayList{};
}

void TestSwfLinks::scan() {
    QFETCH(QByteArray, text);
    QFETCH(QByteArrayList, links);
    QCOMPARE(FindSwfLinks(text, "http://host/dir/index.html"), links);
    // Scanned a slice at a time, down to one occurrence per slice, a page gives the same distinct links.
    SwfLinkScanner scanner(text, "http://host/dir/index.html", 1000);
    while (!scanner.ScanSome(1)) {
    }
    // The scanner keeps each link once, in first-seen order, so its result equals the one-shot
    // list with repeats removed.
    QCOMPARE(scanner.Links(), WithoutRepeatedLinks(links));
    QCOMPARE(scanner.LeftOut(), 0);
}

// Past the links it keeps, the scanner only counts the distinct ones; a repeat of a kept link counts not.
void TestSwfLinks::scanKeepsABoundedNumber() {
    // Order of occurrences: a, b, c, a, d, c, b, which gives four distinct links.
    const QByteArray text = R"(<embed src="a.swf"><embed src="b.swf"><embed src="c.swf"><embed src="a.swf">)"
                            R"(<embed src="d.swf"><embed src="c.swf"><embed src="b.swf">)";
    // With a cap of 2, a and b are kept and the distinct c and d are counted as left out (2); the
    // repeats of a, c and b add nothing.
    SwfLinkScanner scanner(text, "http://host/", 2);
    // One call of up to 100 occurrences covers all seven, so it reports the text as finished.
    QVERIFY(scanner.ScanSome(100));
    QCOMPARE(scanner.Links(), (QByteArrayList{"http://host/a.swf", "http://host/b.swf"}));
    QCOMPARE(scanner.LeftOut(), 2);
}

// Link bytes that are not valid UTF-8 must reach the request unchanged, while the shown name
// decodes them for display.
void TestSwfLinks::linkBytesKept_data() {
    QTest::addColumn<QString>("page");
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("request");
    const QString page = "http://host/dir/index.html";
    // The single Latin-1 byte 0xE9 shows as é in the name and is sent as the same one byte, %E9.
    QTest::newRow("Latin-1") << page << QByteArray("<embed src=\"caf\xe9.swf\">") << QString("café.swf")
                             << QByteArray("http://host/dir/caf%E9.swf");
    // The two UTF-8 bytes C3 A9 also show as é, yet are sent as their two bytes, %C3%A9, so equal
    // names can stand for different requests.
    QTest::newRow("UTF-8") << page << QByteArray("<embed src=\"caf\xc3\xa9.swf\">") << QString("café.swf")
                           << QByteArray("http://host/dir/caf%C3%A9.swf");
    QTest::newRow("Latin-1 in an absolute link")
        << page << QByteArray("src='http://other/d\xe9j\xe0/x\xff.swf'") << QString("xÿ.swf")
        << QByteArray("http://other/d%E9j%E0/x%FF.swf");
    // A UTF-8 lead byte with no continuation is shown byte by byte as Latin-1 ("Ã") and is still
    // sent as the single byte %C3.
    QTest::newRow("a UTF-8 sequence cut short")
        << page << QByteArray("src=\"caf\xc3.swf\"") << QString("cafÃ.swf")
        << QByteArray("http://host/dir/caf%C3.swf");
    QTest::newRow("a lone continuation byte")
        << page << QByteArray("src=\"\x80.swf\"") << QString(QChar(0x80)) + ".swf"
        << QByteArray("http://host/dir/%80.swf");
    // An escape already in the page is not escaped again: %E9 stays %E9 rather than becoming
    // %25E9.
    QTest::newRow("an escape the page wrote stays as written")
        << page << QByteArray("src=\"caf%E9.swf\"") << QString("caf%E9.swf")
        << QByteArray("http://host/dir/caf%E9.swf");
    // The typed page address is text, so its ü is UTF-8 encoded (%C3%BC), while the link beside it
    // keeps its one Latin-1 byte (%E9).
    QTest::newRow("typed page address beside a Latin-1 link")
        << QString("http://host/grün/index.html") << QByteArray("src=\"caf\xe9.swf\"") << QString("café.swf")
        << QByteArray("http://host/gr%C3%BCn/caf%E9.swf");
}

void TestSwfLinks::linkBytesKept() {
    QFETCH(QString, page);
    QFETCH(QByteArray, text);
    QFETCH(QString, name);
    QFETCH(QByteArray, request);
    const QByteArrayList links = FindSwfLinks(text, page);
    // Each row holds exactly one link, so index 0 is the one under test.
    QCOMPARE(links.size(), 1);
    QCOMPARE(UrlFileName(LinkText(links[0])), name);
    // toEncoded() shows the exact bytes a request for this address would carry.
    QCOMPARE(QUrl(LinkAddress(links[0])).toEncoded(), request);
}

void TestSwfLinks::repeatsRemoved() {
    // The first occurrence of each link is kept, in its original order.
    QCOMPARE(WithoutRepeatedLinks({"A", "B", "A", "B", "A"}), (QByteArrayList{"A", "B"}));
    // Links are compared byte for byte, so "b" and "B" both stay.
    QCOMPARE(WithoutRepeatedLinks({"b", "a", "B", "a"}), (QByteArrayList{"b", "a", "B"}));
}

QTEST_APPLESS_MAIN(TestSwfLinks)
#include "tst_swflinks.moc"
