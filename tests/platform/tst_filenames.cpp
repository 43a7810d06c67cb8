/*
 * Table-driven tests of the path helpers: splitting a path into folder, name and extension,
 * swapping the extension, testing for ".swf", trimming one trailing slash, finding the first
 * unused numbered name in a folder, and telling a bare file name from anything that points
 * elsewhere. Each _data slot builds rows that its matching slot fetches and compares; only
 * entriesAndFreeNumberedNames touches the disk, in a folder made by TestEnvironment.
 */
#include "platform/FileNames.h"
#include "tests/support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QTest>

class TestFileNames : public QObject {
    Q_OBJECT

private slots:
    void parts_data();
    void parts();
    void withoutTrailingSlash_data();
    void withoutTrailingSlash();
    void entriesAndFreeNumberedNames();
    void bareFileNames_data();
    void bareFileNames();
};

void TestFileNames::parts_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("extension");
    QTest::addColumn<QString>("asScr"); // the path with the extension ".scr"
    QTest::addColumn<bool>("swf");      // the extension is ".swf" in some letter case
    QTest::newRow("plain") << "/m/clip.swf"
                           << "/m/"
                           << "clip.swf"
                           << ".swf"
                           << "/m/clip.scr" << true;
    QTest::newRow("two dots") << "/m/a.swf.exe"
                              << "/m/"
                              << "a.swf.exe"
                              << ".exe"
                              << "/m/a.swf.scr" << false;
    // The extension comes only from the last path part, so the dot in "a.b" gives none and ".scr"
    // is appended to "movie".
    QTest::newRow("dot in a folder only") << "/a.b/movie"
                                          << "/a.b/"
                                          << "movie"
                                          << ""
                                          << "/a.b/movie.scr" << false;
    QTest::newRow("name alone, mixed case") << "Clip.SwF"
                                            << ""
                                            << "Clip.SwF"
                                            << ".SwF"
                                            << "Clip.scr" << true;
    // A name that is all extension still has one: ".swf" is both name and extension, and swapping
    // leaves the bare "/m/.scr".
    QTest::newRow("hidden file") << "/m/.swf"
                                 << "/m/"
                                 << ".swf"
                                 << ".swf"
                                 << "/m/.scr" << true;
    // ".swfx" is not ".swf": the whole extension must match, not a prefix of it.
    QTest::newRow("longer extension") << "/m/a.swfx"
                                      << "/m/"
                                      << "a.swfx"
                                      << ".swfx"
                                      << "/m/a.scr" << false;
    QTest::newRow("web address") << "http://host/a/b.SWF"
                                 << "http://host/a/"
                                 << "b.SWF"
                                 << ".SWF"
                                 << "http://host/a/b.scr" << true;
    QTest::newRow("host only") << "http://host.example"
                               << "http://"
                               << "host.example"
                               << ".example"
                               << "http://host.scr" << false;
    // The blank stays in the extension ".swf ", so the ".swf" test fails, yet swapping still
    // replaces all of ".swf ".
    QTest::newRow("trailing blank") << "/m/a.swf "
                                    << "/m/"
                                    << "a.swf "
                                    << ".swf "
                                    << "/m/a.scr" << false;
    // A path ending in a slash has an empty name and no extension; the new extension goes straight
    // after the slash.
    QTest::newRow("folder") << "/m/"
                            << "/m/"
                            << ""
                            << ""
                            << "/m/.scr" << false;
}

void TestFileNames::parts() {
    QFETCH(QString, path);
    QFETCH(QString, folder);
    QFETCH(QString, name);
    QFETCH(QString, extension);
    QFETCH(QString, asScr);
    QFETCH(bool, swf);
    QCOMPARE(FolderOf(path), folder);
    QCOMPARE(FileNameOf(path), name);
    QCOMPARE(FileExtension(path), extension);
    QCOMPARE(ChangeFileExtension(path, ".scr"), asScr);
    QCOMPARE(HasExtension(path, QLatin1StringView(".swf")), swf);
}

void TestFileNames::withoutTrailingSlash_data() {
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("trimmed");
    QTest::newRow("one slash") << "/m/"
                               << "/m";
    QTest::newRow("none") << "/m"
                          << "/m";
    // Only one slash goes per call; "/m//" keeps its first.
    QTest::newRow("only one of two") << "/m//"
                                     << "/m/";
    // The root is no special case: trimming its one slash leaves an empty string.
    QTest::newRow("root") << "/"
                          << "";
}

void TestFileNames::withoutTrailingSlash() {
    QFETCH(QString, folder);
    QFETCH(QString, trimmed);
    QCOMPARE(WithoutTrailingSlash(folder), trimmed);
}

void TestFileNames::entriesAndFreeNumberedNames() {
    TestEnvironment env;
    const QString dir = env.newFolder("names");
    // The first three numbers are taken by three kinds of entry: a regular file, a folder and a
    // symbolic link to a name that does not exist.
    QVERIFY(writeAll(dir + "/clip_1.swf", "x"));
    QVERIFY(QDir().mkdir(dir + "/clip_2.swf"));
    QVERIFY(QFile::link(dir + "/missing", dir + "/clip_3.swf"));
    for (const char* taken : {"clip_1.swf", "clip_2.swf", "clip_3.swf"})
        QVERIFY2(EntryExists(dir + "/" + taken), taken);
    QVERIFY(!EntryExists(dir + "/clip_4.swf"));
    // A file, a folder and a dangling link all hold their number; numbering starts afresh at 1 each time.
    QCOMPARE(FreeNumberedName(dir, "clip", ".swf"), dir + "/clip_4.swf");
    // No ".exe" name is taken, so the count starts at 1 again rather than after the ".swf" names.
    QCOMPARE(FreeNumberedName(dir, "clip", ".exe"), dir + "/clip_1.exe");
    // Empty stem and extension still give a name: the separator and number alone.
    QCOMPARE(FreeNumberedName(dir, "", ""), dir + "/_1");
    // Any numbering: the first name need not carry a number.
    QCOMPARE(FirstFreeName(
                 dir, [](qint64 n) { return n == 1 ? QString("clip_1.swf") : QString("clip (%1)").arg(n); }),
             dir + "/clip (2)");
}

void TestFileNames::bareFileNames_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("bare");
    QTest::newRow("plain") << "Fun.scr" << true;
    // Leading blanks, dots and inner dots are allowed as long as the whole is not "." or "..".
    QTest::newRow("blanks and dots") << " .. a.b " << true;
    QTest::newRow("hidden") << ".scr" << true;
    QTest::newRow("empty") << "" << false;
    QTest::newRow("this folder") << "." << false;
    QTest::newRow("the folder above") << ".." << false;
    // Any slash rules a name out, whether it leads, sits inside or trails.
    QTest::newRow("a path") << "../x.scr" << false;
    QTest::newRow("a folder of it") << "x/" << false;
    QTest::newRow("absolute") << "/etc/passwd" << false;
}

void TestFileNames::bareFileNames() {
    QFETCH(QString, name);
    QFETCH(bool, bare);
    QCOMPARE(IsBareFileName(name), bare);
}

QTEST_GUILESS_MAIN(TestFileNames)
#include "tst_filenames.moc"
