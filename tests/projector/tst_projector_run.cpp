#include "common/Trailers.h"
#include "tests/player/SwfWriter.h"
#include "tests/support/TestSupport.h"

#include <QFile>
#include <QProcess>
#include <QTest>
#include <optional>
#include <xcb/xcb.h>

namespace {

struct TopWindow {
    xcb_window_t id = 0;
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
            w.id = children[i];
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

std::optional<TopWindow> windowTitled(const QString& title) {
    for (const TopWindow& w : topWindows())
        if (w.title == title)
            return w;
    return std::nullopt;
}

// What the close button of a window manager does: asks the program to close the window.
void askToClose(xcb_window_t window) {
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    xcb_client_message_event_t event = {};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = window;
    event.type = atom(c, "WM_PROTOCOLS");
    event.data.data32[0] = atom(c, "WM_DELETE_WINDOW");
    event.data.data32[1] = XCB_CURRENT_TIME;
    xcb_send_event(c, 0, window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&event));
    xcb_flush(c);
    xcb_disconnect(c);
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
        QTRY_VERIFY_WITH_TIMEOUT(windowTitled("Sunset show.exe"), 15000);
        QTest::qWait(1500);
        QCOMPARE(process.state(), QProcess::Running);
        const std::optional<TopWindow> window = windowTitled("Sunset show.exe");
        QVERIFY(window);
        QCOMPARE(window->size, QSize(320, 240));

        // Closing the window ends the program.
        askToClose(window->id);
        if (!process.waitForFinished(10000))
            end(process);
        QCOMPARE(process.exitStatus(), QProcess::NormalExit);
        QCOMPARE(process.exitCode(), 0);
    }

    // The bare program carries no movie: it says so, and ends with code 1 once the box is closed.
    void bareProgramReportsNoMovie() {
        const QString path = makeExecutable("bare-projector", program);
        QProcess process;
        process.setProcessChannelMode(QProcess::ForwardedChannels);
        process.start(path, {});
        QVERIFY(process.waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT(windowTitled("Velmora"), 15000);
        QCOMPARE(process.state(), QProcess::Running);
        QVERIFY(!windowTitled("bare-projector"));
        askToClose(windowTitled("Velmora")->id);
        if (!process.waitForFinished(10000))
            end(process);
        QCOMPARE(process.exitStatus(), QProcess::NormalExit);
        QCOMPARE(process.exitCode(), 1);
    }
};

QTEST_MAIN(TestProjectorRun)
#include "tst_projector_run.moc"
