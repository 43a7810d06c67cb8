/*
 * Serves canned HTTP answers from a worker object that lives on the server's own thread. The
 * constructor moves the worker there and blocks until it listens on a free local port. Each
 * accepted socket gets a shared Connection that collects request bytes up to the blank line,
 * records the request, picks its route under the owner's mutex and writes the status line and
 * headers. The body then streams from memory or from a file, either in large pieces topped up on
 * bytesWritten or in small timed pieces. Once the last piece has drained, the server closes the
 * socket.
 */
#include "tests/reelbox/HttpTestServer.h"

#include <QFile>
#include <QHostAddress>
#include <QMutexLocker>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <memory>

namespace {
// Size of one piece in the normal feed; the write buffer is topped up to four times this, 1 MiB,
// before waiting for bytesWritten.
constexpr qint64 FeedBytes = 256 * 1024;

// State of one connection, kept alive by the shared copies captured in the socket's and timer's
// lambdas.
struct Connection {
    QTcpSocket* socket = nullptr;
    QByteArray request;
    bool answered = false;
    HttpRoute route;
    std::unique_ptr<QFile> file;
    qint64 sent = 0;
    // Set only for routes with a positive chunkDelayMs; while set, feed sends one small piece per
    // tick and bytesWritten no longer calls feed.
    QTimer* slowTimer = nullptr;
};
} // namespace

class HttpTestServerWorker : public QObject {
public:
    explicit HttpTestServerWorker(HttpTestServer& owner) : m_owner(owner) {}

    quint16 listen() {
        m_server = new QTcpServer(this);
        // Port 0 lets the system pick a free port, which serverPort reads back.
        m_server->listen(QHostAddress::LocalHost, 0);
        connect(m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = m_server->nextPendingConnection())
                accept(socket);
        });
        return m_server->serverPort();
    }

private:
    void accept(QTcpSocket* socket) {
        auto c = std::make_shared<Connection>();
        c->socket = socket;
        // Deleting the socket also deletes its slow timer, which is the socket's child.
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QTcpSocket::readyRead, this, [this, c] { readRequest(c); });
        connect(socket, &QTcpSocket::bytesWritten, this, [this, c] {
            if (!c->slowTimer)
                feed(c);
        });
    }

    void readRequest(const std::shared_ptr<Connection>& c) {
        c->request += c->socket->readAll();
        // The headers end at the first blank line; until it arrives, each readyRead only appends.
        const qsizetype end = c->request.indexOf("\r\n\r\n");
        if (c->answered || end < 0)
            return;
        c->answered = true;
        const QList<QByteArray> lines = c->request.left(end).split('\n');
        HttpRequestSeen seen;
        // For "GET /a?x=1 HTTP/1.1" the method is GET and the path is "/a?x=1", so a route must
        // match the query string too.
        const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
        seen.method = first.value(0);
        seen.path = first.value(1);
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const qsizetype colon = lines[i].indexOf(':');
            if (colon > 0)
                seen.headers.insert(lines[i].left(colon).trimmed().toLower(),
                                    lines[i].mid(colon + 1).trimmed());
        }
        {
            QMutexLocker lock(&m_owner.m_mutex);
            m_owner.m_requests.append(seen);
            // Routes are read under the mutex because the test thread adds them; an unknown path
            // gets a 404 with a small HTML body.
            c->route = m_owner.m_routes.value(seen.path, HttpRoute{404, "Not Found", "<html>missing</html>"});
        }
        qint64 size = c->route.body.size();
        if (!c->route.file.isEmpty()) {
            c->file = std::make_unique<QFile>(c->route.file);
            c->file->open(QIODevice::ReadOnly);
            size = c->file->size();
        }
        QByteArray head = "HTTP/1.1 " + QByteArray::number(c->route.status) + ' ' + c->route.reason + "\r\n";
        if (c->route.sendLength)
            head += "Content-Length: " + QByteArray::number(size) + "\r\n";
        for (const auto& [name, value] : std::as_const(c->route.headers))
            head += name + ": " + value + "\r\n";
        // Every answer closes its connection, so a client given no Content-Length reads the body
        // until the connection ends.
        head += "Connection: close\r\n\r\n";
        c->socket->write(head);
        if (c->route.chunkDelayMs > 0) {
            c->slowTimer = new QTimer(c->socket);
            connect(c->slowTimer, &QTimer::timeout, this, [this, c] { feed(c); });
            c->slowTimer->start(c->route.chunkDelayMs);
        } else {
            feed(c);
        }
    }

    // Keeps a little ahead of the socket; at the end of the body closes the connection.
    void feed(const std::shared_ptr<Connection>& c) {
        // bytesWritten and timer ticks can arrive before the head is written or after the peer has
        // left; both cases do nothing.
        if (!c->answered || c->socket->state() != QAbstractSocket::ConnectedState)
            return;
        const qint64 step = c->slowTimer ? c->route.chunkBytes : FeedBytes;
        // Stops at 1 MiB queued, so a large file is never read whole; the next bytesWritten
        // resumes the loop.
        while (c->socket->bytesToWrite() < 4 * FeedBytes) {
            QByteArray piece = c->file ? c->file->read(step) : c->route.body.mid(c->sent, step);
            // An empty piece ends the body, but the socket is closed only once nothing is left to
            // write; otherwise a later bytesWritten or tick gets here again.
            if (piece.isEmpty()) {
                if (c->socket->bytesToWrite() == 0)
                    c->socket->disconnectFromHost();
                return;
            }
            c->sent += piece.size();
            c->socket->write(piece);
            if (c->slowTimer)
                return;
        }
    }

    HttpTestServer& m_owner;
    QTcpServer* m_server = nullptr;
};

HttpTestServer::HttpTestServer() {
    // The worker is created without a parent so it can be moved to the thread, and it is deleted
    // there when the thread finishes.
    auto* worker = new HttpTestServerWorker(*this);
    worker->moveToThread(&m_thread);
    QObject::connect(&m_thread, &QThread::finished, worker, &QObject::deleteLater);
    m_worker = worker;
    m_thread.start();
    // Blocks until listen has run on the worker thread, so m_port is set before the constructor
    // returns.
    QMetaObject::invokeMethod(
        worker, [this, worker] { m_port = worker->listen(); }, Qt::BlockingQueuedConnection);
}

HttpTestServer::~HttpTestServer() {
    // Waiting ensures the worker thread has stopped before the routes and requests it reads are
    // destroyed.
    m_thread.quit();
    m_thread.wait();
}

QString HttpTestServer::hostPort() const {
    return QStringLiteral("127.0.0.1:%1").arg(m_port);
}

QString HttpTestServer::url(const QString& path) const {
    return QStringLiteral("http://") + hostPort() + path;
}

void HttpTestServer::route(const QByteArray& path, const HttpRoute& answer) {
    QMutexLocker lock(&m_mutex);
    m_routes.insert(path, answer);
}

// Returns a copy taken under the mutex, since the worker appends from its own thread.
QList<HttpRequestSeen> HttpTestServer::requests() const {
    QMutexLocker lock(&m_mutex);
    return m_requests;
}
