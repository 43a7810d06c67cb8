#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QMutex>
#include <QPair>
#include <QString>
#include <QThread>

/// One answer of the server.
struct HttpRoute {
    HttpRoute() = default;
    HttpRoute(int status, const QByteArray& reason, const QByteArray& body = {})
        : status(status), reason(reason), body(body) {}

    int status = 200;
    QByteArray reason = "OK";
    QByteArray body;
    QString file;                                 // streamed from disk instead of body when set
    QList<QPair<QByteArray, QByteArray>> headers; // extra header lines
    bool sendLength = true;                       // Content-Length, or the end marked by closing
    int chunkBytes = 0;                           // with chunkDelayMs: the body comes in slow pieces
    int chunkDelayMs = 0;
};

/// What the server received for one request: its line and headers (names lower-cased).
struct HttpRequestSeen {
    QByteArray method, path;
    QMap<QByteArray, QByteArray> headers;
};

/// An HTTP/1.1 server on 127.0.0.1 running in a thread of its own, for tests and benchmarks. Every answer
/// closes its connection. Paths without a route answer 404.
class HttpTestServer {
public:
    HttpTestServer();
    ~HttpTestServer();

    quint16 port() const { return m_port; }
    /// "127.0.0.1:port".
    QString hostPort() const;
    /// "http://127.0.0.1:port" + path.
    QString url(const QString& path) const;

    void route(const QByteArray& path, const HttpRoute& answer);
    QList<HttpRequestSeen> requests() const;

private:
    friend class HttpTestServerWorker;
    QThread m_thread;
    QObject* m_worker = nullptr;
    quint16 m_port = 0;
    mutable QMutex m_mutex;
    QMap<QByteArray, HttpRoute> m_routes;
    QList<HttpRequestSeen> m_requests;
};
