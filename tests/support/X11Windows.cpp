/*
 * Lets tests see and drive the X display through XCB: topWindows lists viewable windows under the
 * root and looks inside untitled ones, as window manager frames, for the titled clients they hold.
 * Other functions read names, ask windows to close, make and destroy plain windows, fake key
 * presses through XTEST and move the pointer. All share the one connection display() keeps, and
 * give an empty or zero result when no display can be reached. WindowManager starts openbox and
 * waits until it names itself on the root window.
 */
#include "tests/support/X11Windows.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QStandardPaths>
#include <QThread>

#include <cstdlib>
#include <cstring>
#include <xcb/xtest.h>

namespace {

// Asks for at most 1024 32-bit units, so a value past 4096 bytes comes back cut; the property is
// left in place. A window that is gone gives an empty array.
QByteArray property(xcb_connection_t* c, xcb_window_t w, xcb_atom_t atom) {
    xcb_get_property_reply_t* reply = xcb_get_property_reply(
        c, xcb_get_property(c, 0, w, atom, XCB_GET_PROPERTY_TYPE_ANY, 0, 1024), nullptr);
    if (!reply)
        return {};
    const QByteArray value(static_cast<const char*>(xcb_get_property_value(reply)),
                           xcb_get_property_value_length(reply));
    free(reply);
    return value;
}

// Atoms are created on the server when missing; a failed request gives XCB_ATOM_NONE. Each call is
// one round trip.
xcb_atom_t atom(xcb_connection_t* c, const char* name) {
    xcb_intern_atom_reply_t* reply =
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(strlen(name)), name), nullptr);
    const xcb_atom_t a = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    free(reply);
    return a;
}

// One connection for the whole test: polling with a new connection each time floods the server with
// connections, and a busy server then turns the program under test away.
xcb_connection_t* display() {
    // Kept for the process and reopened after it breaks; xcb_connect with no name uses $DISPLAY,
    // and null comes back when that fails.
    static xcb_connection_t* c = nullptr;
    if (c && xcb_connection_has_error(c)) {
        xcb_disconnect(c);
        c = nullptr;
    }
    if (!c)
        c = xcb_connect(nullptr, nullptr);
    return xcb_connection_has_error(c) ? nullptr : c;
}

// A window that is gone gives an empty list; the X protocol lists children bottom to top in
// stacking order.
QList<xcb_window_t> children(xcb_connection_t* c, xcb_window_t parent) {
    QList<xcb_window_t> list;
    if (xcb_query_tree_reply_t* tree = xcb_query_tree_reply(c, xcb_query_tree(c, parent), nullptr)) {
        const xcb_window_t* ids = xcb_query_tree_children(tree);
        list = QList<xcb_window_t>(ids, ids + xcb_query_tree_children_length(tree));
        free(tree);
    }
    return list;
}

// Fills `w` for a mapped window; false for one that is not viewable (or gone).
bool describe(xcb_connection_t* c, xcb_window_t root, xcb_window_t window, TopWindow* w) {
    xcb_get_window_attributes_reply_t* attrs =
        xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, window), nullptr);
    const bool viewable = attrs && attrs->map_state == XCB_MAP_STATE_VIEWABLE;
    free(attrs);
    if (!viewable)
        return false;
    w->id = window;
    // _NET_WM_NAME is read as UTF-8; only when it is empty does the older WM_NAME count, in the
    // local encoding.
    w->title = QString::fromUtf8(property(c, window, atom(c, "_NET_WM_NAME")));
    if (w->title.isEmpty())
        w->title = QString::fromLocal8Bit(property(c, window, XCB_ATOM_WM_NAME));
    if (xcb_get_geometry_reply_t* g = xcb_get_geometry_reply(c, xcb_get_geometry(c, window), nullptr)) {
        w->size = QSize(g->width, g->height);
        free(g);
    }
    // Geometry's own position is relative to the parent, so the origin is translated into root
    // coordinates to get the place on screen.
    if (xcb_translate_coordinates_reply_t* t =
            xcb_translate_coordinates_reply(c, xcb_translate_coordinates(c, window, root, 0, 0), nullptr)) {
        w->position = QPoint(t->dst_x, t->dst_y);
        free(t);
    }
    return true;
}

// The titled windows inside a window manager's frame, a few levels down.
void addFramed(xcb_connection_t* c, xcb_window_t root, xcb_window_t frame, QPoint framePosition, int depth,
               QList<TopWindow>* found) {
    // A titled window ends the descent on its branch; untitled ones go down while depth allows.
    // With depth 3 the frame's children, grandchildren and great-grandchildren are looked at, and
    // framePosition stays that of the outer frame.
    for (const xcb_window_t child : children(c, frame)) {
        TopWindow w;
        if (!describe(c, root, child, &w))
            continue;
        if (!w.title.isEmpty()) {
            w.framed = true;
            w.framePosition = framePosition;
            found->append(w);
        } else if (depth > 1) {
            addFramed(c, root, child, framePosition, depth - 1, found);
        }
    }
}

} // namespace

QList<TopWindow> topWindows() {
    QList<TopWindow> found;
    xcb_connection_t* c = display();
    if (!c)
        return found;
    // Errors about windows that went away in the meantime arrive as events; nobody needs them.
    while (xcb_generic_event_t* event = xcb_poll_for_event(c))
        free(event);
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    for (const xcb_window_t child : children(c, root)) {
        TopWindow w;
        if (!describe(c, root, child, &w))
            continue;
        // A top-level window is its own frame, so both positions match.
        w.framePosition = w.position;
        found.append(w);
        // An untitled top-level window is kept itself and also searched as a frame, so framed
        // clients follow their frame in the list.
        if (w.title.isEmpty())
            addFramed(c, root, child, w.position, 3, &found);
    }
    return found;
}

QSize screenSize() {
    xcb_connection_t* c = display();
    if (!c)
        return {};
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    return QSize(screen->width_in_pixels, screen->height_in_pixels);
}

// Queries afresh each call and returns the first window with exactly that title, in topWindows()
// order.
std::optional<TopWindow> windowTitled(const QString& title) {
    for (const TopWindow& w : topWindows())
        if (w.title == title)
            return w;
    return std::nullopt;
}

// Both names are read separately so a test can compare them; without a display both are empty.
WindowNames windowNames(xcb_window_t window) {
    xcb_connection_t* c = display();
    if (!c)
        return {};
    return {QString::fromLocal8Bit(property(c, window, XCB_ATOM_WM_NAME)),
            QString::fromUtf8(property(c, window, atom(c, "_NET_WM_NAME")))};
}

void askToClose(xcb_window_t window) {
    xcb_connection_t* c = display();
    if (!c)
        return;
    // The ICCCM close request: a WM_PROTOCOLS client message carrying WM_DELETE_WINDOW. With no
    // event mask the server delivers it to the client that made the window.
    xcb_client_message_event_t event = {};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = window;
    event.type = atom(c, "WM_PROTOCOLS");
    event.data.data32[0] = atom(c, "WM_DELETE_WINDOW");
    event.data.data32[1] = XCB_CURRENT_TIME;
    xcb_send_event(c, 0, window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&event));
    xcb_flush(c);
}

// The request is sent again every half second until the process ends, for a program not ready for
// the first; with msecs 2000 about four go out. Afterwards, true only if the process is no longer
// running.
bool closeAndWaitForExit(xcb_window_t window, QProcess& process, int msecs) {
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < msecs) {
        askToClose(window);
        if (process.waitForFinished(500))
            return true;
    }
    return process.state() == QProcess::NotRunning;
}

namespace {
xcb_screen_t* firstScreen(xcb_connection_t* c) {
    return xcb_setup_roots_iterator(xcb_get_setup(c)).data;
}
} // namespace

// Makes a borderless window at 100,100 on the root with a white background and maps it, without
// waiting for the map to take effect; 0 when no display.
xcb_window_t makeWindow(QSize size) {
    xcb_connection_t* c = display();
    if (!c)
        return 0;
    const xcb_screen_t* screen = firstScreen(c);
    const xcb_window_t w = xcb_generate_id(c);
    const uint32_t values[] = {screen->white_pixel};
    xcb_create_window(c, XCB_COPY_FROM_PARENT, w, screen->root, 100, 100, uint16_t(size.width()),
                      uint16_t(size.height()), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual,
                      XCB_CW_BACK_PIXEL, values);
    xcb_map_window(c, w);
    xcb_flush(c);
    return w;
}

void destroyWindow(xcb_window_t window) {
    if (xcb_connection_t* c = display()) {
        xcb_destroy_window(c, window);
        xcb_flush(c);
    }
}

// A fresh id from this connection's range that names no window on the server.
xcb_window_t unusedWindowId() {
    xcb_connection_t* c = display();
    return c ? xcb_generate_id(c) : 0;
}

QList<ChildWindow> childWindows(xcb_window_t parent) {
    QList<ChildWindow> found;
    xcb_connection_t* c = display();
    if (!c)
        return found;
    xcb_query_tree_reply_t* tree = xcb_query_tree_reply(c, xcb_query_tree(c, parent), nullptr);
    if (!tree)
        return found;
    const xcb_window_t* children = xcb_query_tree_children(tree);
    for (int i = 0; i < xcb_query_tree_children_length(tree); ++i) {
        ChildWindow child;
        child.name = QString::fromUtf8(property(c, children[i], XCB_ATOM_WM_NAME));
        // WM_CLASS holds two NUL-terminated strings, instance then class; value(1) takes the
        // second, or empty when there is none.
        child.className = QString::fromUtf8(property(c, children[i], XCB_ATOM_WM_CLASS).split('\0').value(1));
        if (xcb_get_geometry_reply_t* g =
                xcb_get_geometry_reply(c, xcb_get_geometry(c, children[i]), nullptr)) {
            // Relative to the parent, unlike TopWindow's position.
            child.geometry = QRect(g->x, g->y, g->width, g->height);
            free(g);
        }
        if (xcb_get_window_attributes_reply_t* a =
                xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, children[i]), nullptr)) {
            child.viewable = a->map_state == XCB_MAP_STATE_VIEWABLE;
            free(a);
        }
        found << child;
    }
    free(tree);
    return found;
}

xcb_window_t rootWindow() {
    xcb_connection_t* c = display();
    return c ? firstScreen(c)->root : 0;
}

bool pressKey(quint32 keysym) {
    xcb_connection_t* c = display();
    if (!c)
        return false;
    const xcb_setup_t* setup = xcb_get_setup(c);
    const int count = setup->max_keycode - setup->min_keycode + 1;
    xcb_get_keyboard_mapping_reply_t* map = xcb_get_keyboard_mapping_reply(
        c, xcb_get_keyboard_mapping(c, setup->min_keycode, uint8_t(count)), nullptr);
    if (!map)
        return false;
    const xcb_keysym_t* syms = xcb_get_keyboard_mapping_keysyms(map);
    xcb_keycode_t code = 0;
    // The mapping holds keysyms_per_keycode entries per keycode. Example: min_keycode 8 and 4 per
    // keycode, a match at index 10 gives keycode 8 + 10 / 4 = 10. The lowest keycode carrying the
    // keysym wins.
    for (int i = 0; i < count * map->keysyms_per_keycode && !code; ++i)
        if (syms[i] == keysym)
            code = xcb_keycode_t(setup->min_keycode + i / map->keysyms_per_keycode);
    free(map);
    if (!code)
        return false;
    // XTEST injects a press and then a release, so no key stays down.
    xcb_test_fake_input(c, XCB_KEY_PRESS, code, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    xcb_test_fake_input(c, XCB_KEY_RELEASE, code, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    xcb_flush(c);
    return true;
}

// Root coordinates; 0,0 when no display or the query fails.
QPoint pointerPosition() {
    QPoint at;
    xcb_connection_t* c = display();
    if (!c)
        return at;
    if (xcb_query_pointer_reply_t* p =
            xcb_query_pointer_reply(c, xcb_query_pointer(c, firstScreen(c)->root), nullptr)) {
        at = QPoint(p->root_x, p->root_y);
        free(p);
    }
    return at;
}

void movePointer(QPoint to) {
    if (xcb_connection_t* c = display()) {
        // With no source window the pointer jumps to the given root coordinates wherever it is.
        xcb_warp_pointer(c, XCB_NONE, firstScreen(c)->root, 0, 0, 0, 0, int16_t(to.x()), int16_t(to.y()));
        xcb_flush(c);
    }
}

WindowManager::WindowManager() : m_process(std::make_unique<QProcess>()) {
    // m_running stays false when openbox is not on PATH, no display is open, or it fails to start.
    const QString openbox = QStandardPaths::findExecutable(QStringLiteral("openbox"));
    xcb_connection_t* c = display();
    if (openbox.isEmpty() || !c)
        return;
    m_process->setStandardOutputFile(QProcess::nullDevice());
    m_process->setStandardErrorFile(QProcess::nullDevice());
    m_process->start(openbox, {QStringLiteral("--sm-disable")});
    if (!m_process->waitForStarted())
        return;
    // It manages the display once the root window names a check window that exists.
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    QElapsedTimer clock;
    clock.start();
    // Polls every 50 ms for up to 10 s, stopping early if openbox exits.
    while (clock.elapsed() < 10000 && m_process->state() == QProcess::Running) {
        const QByteArray check = property(c, root, atom(c, "_NET_SUPPORTING_WM_CHECK"));
        // The property must be one 32-bit window id, and that window must answer a geometry query,
        // before the manager counts as running.
        if (check.size() == 4) {
            const xcb_window_t id = *reinterpret_cast<const xcb_window_t*>(check.constData());
            if (xcb_get_geometry_reply_t* g = xcb_get_geometry_reply(c, xcb_get_geometry(c, id), nullptr)) {
                free(g);
                m_running = true;
                return;
            }
        }
        QThread::msleep(50);
    }
}

// Asks openbox to end with terminate first, and kills it when it has not exited within 5 s.
WindowManager::~WindowManager() {
    if (m_process->state() == QProcess::NotRunning)
        return;
    m_process->terminate();
    if (!m_process->waitForFinished(5000))
        m_process->kill();
    m_process->waitForFinished(5000);
}
