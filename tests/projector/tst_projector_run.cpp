#include "common/Trailers.h"
#include "tests/player/SwfWriter.h"
#include "tests/support/TestSupport.h"

#include <QFile>
#include <QProcess>
#include <QTest>
#include <xcb/xcb.h>

namespace {

struct TopWindow {
    QString title;
    QSize size;
};

QByteArray property(xcb_connection_t* c, xcb_window_t w, xcb_atom_t atom) {
    xcb_get_property_reply_t* reply =
        xcb_get_property_reply(c, xcb_get_property(c, 0, w, atom, XCB_GET_PROPERTY_TYPE_ANY, 0, 1024), nullptr);
    if (!reply)
        return {};
    const QByteArray value(static_cast<const char*>(xcb_get_property_value(reply)),
                           xcb_get_property_value_length(reply));
    free(reply);
    return value;
}

xcb_atom_t atom(xcb_connection_t* c, const char* name) {
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(strlen(name)), name), nullptr);
    const xcb_atom_t a = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    free(reply);
    return a;
}

// The mapped windows right under the root of the display (there is no window manager under xvfb-run).
QList<TopWindow> topWindows() {
    QList<TopWindow> found;
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(c)) {
        xcb_disconnect(c);
        return found;
    }
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    const xcb_atom_t netName = atom(c, "_NET_WM_NAME");
    if (xcb_query_tree_reply_t* tree = xcb_query_tree_reply(c, xcb_query_tree(c, root), nullptr)) {
        const xcb_window_t* children = xcb_query_tree_children(tree);
        for (int i = 0; i < xcb_query_tree_children_length(tree); ++i) {
            xcb_get_window_attributes_reply_t* attrs =
                xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, children[i]), nullptr);
            const bool viewable = attrs && attrs->map_state == XCB_MAP_STATE_VIEWABLE;
            free(attrs);
            if (!viewable)
                continue;
            TopWindow w;
            w.title = QString::fromUtf8(property(c, children[i], netName));
            if (w.title.isEmpty())
                w.title = QString::fromLocal8Bit(property(c, children[i], XCB_ATOM_WM_NAME));
            if (xcb_get_geometry_reply_t* g = xcb_get_geometry_reply(c, xcb_get_geometry(c, children[i]), nullptr)) {
                w.size = QSize(g->width, g->height);
                free(g);
            }
            found.append(w);
        }
        free(tree);
    }
    xcb_disconnect(c);
    return found;
}

const TopWindow* windowTitled(const QList<TopWindow>& windows, const QString& title) {
    for (const TopWindow& w : windows)
        if (w.title == title)
            return &w;
    return nullptr;
}

QByteArray projectorTail(quint32 length) {
    QByteArray t(8, '\0');
    PutUInt32LE(t.data(), ProjectorMagic);
    PutUInt32LE(t.data() + 4, length);
    return t;
}

} // namespace

// Runs the built projector program as the converter would ship it: the program, the movie and the tail.
class TestProjectorRun : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<TestEnvironment> env;
    QByteArray program;

    QString makeExecutable(const QString& name, const QByteArray& bytes) {
        const QString path = env->root() + "/" + name;
        if (!writeAll(path, bytes))
            return {};
        QFile::setPermissions(path, QFile::permissions(path) | QFile::ExeOwner);
        return path;
    }

    static void end(QProcess& process) {
        process.kill();
        process.waitForFinished(5000);
    }

private slots:
    void initTestCase() {
        if (qEnvironmentVariableIsEmpty("DISPLAY"))
            QSKIP("needs an X display (run under xvfb-run)");
        env = std::make_unique<TestEnvironment>();
        program = readAll(QStringLiteral(PROJECTOR_BINARY));
        QVERIFY(!program.isEmpty());
    }

    void playsItsMovieInAWindow() {
        swfw::Movie m(320, 240, 20);
        m.background(Qt::white);
        swfw::Shape box;
        box.fills = {swfw::Fill::solid(Qt::red)};
        box.fill1(1).rect(QRect(800, 800, 4800, 3200));
        m.place(1, m.defineShape(box));
        for (int i = 0; i < 30; ++i)
            m.showFrame();
        const QByteArray movie = m.bytes(swfw::Movie::Cws);
        const QString path = makeExecutable("Sunset show.exe", program + movie + projectorTail(quint32(movie.size())));

        QProcess process;
        process.setProcessChannelMode(QProcess::ForwardedChannels);
        process.start(path, {});
        QVERIFY(process.waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT(windowTitled(topWindows(), "Sunset show.exe"), 15000);
        QTest::qWait(1500);
        QCOMPARE(process.state(), QProcess::Running);
        const QList<TopWindow> windows = topWindows();
        const TopWindow* window = windowTitled(windows, "Sunset show.exe");
        QVERIFY(window);
        QCOMPARE(window->size, QSize(320, 240));
        end(process);
    }

    // The bare program carries no movie: it says so and waits for the box to be closed.
    void bareProgramReportsNoMovie() {
        const QString path = makeExecutable("bare-projector", program);
        QProcess process;
        process.setProcessChannelMode(QProcess::ForwardedChannels);
        process.start(path, {});
        QVERIFY(process.waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT(windowTitled(topWindows(), "Velmora"), 15000);
        QCOMPARE(process.state(), QProcess::Running);
        QVERIFY(!windowTitled(topWindows(), "bare-projector"));
        end(process);
    }
};

QTEST_MAIN(TestProjectorRun)
#include "tst_projector_run.moc"
