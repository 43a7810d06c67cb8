/*
 * Lays an empty child window that takes no input over another program's X11 window, then blocks
 * until that child goes away or the caller's stop descriptor signals. It opens its own xcb
 * connection and checks that the parent exists and is not a root. It then creates the child at the
 * parent's full size, names it and maps it. After that it alternates between emptying xcb's event
 * queue and calling poll() on the connection and the stop descriptor. The connection and every
 * reply are held in unique_ptrs, so each early return disconnects and frees them.
 */
#include "platform/ForeignWindow.h"

#include <xcb/xcb.h>

#include <cerrno>
#include <cstdlib>
#include <memory>
#include <poll.h>

namespace {

// xcb replies and errors are malloc'd blocks that the caller must free(); Reply<T> frees them on
// any return.
struct FreeReply {
    void operator()(void* p) const { std::free(p); }
};
template <class T> using Reply = std::unique_ptr<T, FreeReply>;

struct Disconnect {
    void operator()(xcb_connection_t* c) const { xcb_disconnect(c); }
};

void setText(xcb_connection_t* c, xcb_window_t window, xcb_atom_t property, const QByteArray& text) {
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, property, XCB_ATOM_STRING, 8, quint32(text.size()),
                        text.constData());
}

// Checks the root of every screen, since one display may have several.
bool isRoot(xcb_connection_t* c, xcb_window_t window) {
    for (auto screens = xcb_setup_roots_iterator(xcb_get_setup(c)); screens.rem; xcb_screen_next(&screens))
        if (screens.data->root == window)
            return true;
    return false;
}

// The top bit of response_type marks an event sent by another client; masking it off lets such a
// notice count as well. The window field is read only once the type has matched.
bool destroyedNow(const xcb_generic_event_t* event, xcb_window_t child) {
    const auto* destroyed = reinterpret_cast<const xcb_destroy_notify_event_t*>(event);
    return (event->response_type & ~0x80) == XCB_DESTROY_NOTIFY && destroyed->window == child;
}

} // namespace

ChildWindowResult RunEmptyChildWindow(quint32 parent, const QString& className, const QString& title,
                                      int stop) {
    const std::unique_ptr<xcb_connection_t, Disconnect> connection(xcb_connect(nullptr, nullptr));
    xcb_connection_t* c = connection.get();
    if (xcb_connection_has_error(c))
        return ChildWindowResult::NoDisplay;

    const Reply<xcb_get_window_attributes_reply_t> attributes(
        xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, parent), nullptr));
    const Reply<xcb_get_geometry_reply_t> geometry(
        xcb_get_geometry_reply(c, xcb_get_geometry(c, parent), nullptr));
    // Both queries give null for an id that names no window; a root exists too, so it is tested
    // only after this.
    if (!attributes || !geometry)
        return ChildWindowResult::NoSuchWindow;
    if (isRoot(c, parent))
        return ChildWindowResult::RootWindow;

    const xcb_window_t child = xcb_generate_id(c);
    // No background: the parent's area is left as it is. Only the child's own destruction is listened to.
    const quint32 values[] = {XCB_BACK_PIXMAP_NONE, XCB_EVENT_MASK_STRUCTURE_NOTIFY};
    // xcb_request_check waits for the server's answer, so a parent that vanished since the queries
    // shows up here as an XCB_WINDOW error.
    const Reply<xcb_generic_error_t> failed(xcb_request_check(
        c, xcb_create_window_checked(c, XCB_COPY_FROM_PARENT, child, parent, 0, 0, geometry->width,
                                     geometry->height, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT,
                                     XCB_CW_BACK_PIXMAP | XCB_CW_EVENT_MASK, values)));
    if (failed)
        return failed->error_code == XCB_WINDOW ? ChildWindowResult::NoSuchWindow
                                                : ChildWindowResult::NotCreated;

    // For a class name "viewer", WM_CLASS becomes "viewer\0viewer\0", 14 bytes.
    const QByteArray name = className.toUtf8();
    setText(c, child, XCB_ATOM_WM_NAME, title.toUtf8());
    // WM_CLASS holds the instance and the class name, each ending in a zero byte.
    setText(c, child, XCB_ATOM_WM_CLASS, name + '\0' + name + '\0');
    xcb_map_window(c, child);
    xcb_flush(c);

    // A lost connection ends the wait too: the server that held the parent is gone.
    pollfd fds[2] = {{xcb_get_file_descriptor(c), POLLIN, 0}, {stop, POLLIN, 0}};
    // With stop at -1, only the X connection is polled.
    const nfds_t count = stop >= 0 ? 2 : 1;
    while (!xcb_connection_has_error(c)) {
        // xcb may already have read events into its own queue, and poll() on the socket would not
        // report those, so the queue is emptied before every sleep.
        while (const Reply<xcb_generic_event_t> event{xcb_poll_for_event(c)})
            if (destroyedNow(event.get(), child))
                return ChildWindowResult::Destroyed;
        if (xcb_connection_has_error(c))
            break;
        // A signal that interrupts poll() only repeats the loop; any other failure ends the wait.
        if (::poll(fds, count, -1) < 0 && errno != EINTR)
            break;
        // POLLHUP counts too: a closed writing end of a pipe stops the child just as a written
        // byte does.
        if (count == 2 && (fds[1].revents & (POLLIN | POLLHUP))) {
            xcb_destroy_window(c, child);
            xcb_flush(c);
            return ChildWindowResult::Stopped;
        }
    }
    // Reached when the connection broke or poll() failed; this is reported as Destroyed, the same
    // as a destroyed parent.
    return ChildWindowResult::Destroyed;
}
