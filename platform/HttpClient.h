#pragma once

#include "platform/Errors.h"

#include <QByteArray>
#include <QObject>
#include <QString>

#include <functional>

class QIODevice;
class QNetworkAccessManager;
class QNetworkReply;

/// A transfer that did not succeed: a network failure, a status other than 2xx (redirects included), a
/// refused address, or a sink that could not take the bytes. The message is the text the user sees.
class HttpError : public AppError {
public:
    using AppError::AppError;
};

/// A transfer ended by Abort().
class HttpAborted : public HttpError {
public:
    using HttpError::HttpError;
};

/// Blocking HTTP GET on the calling (user-interface) thread: a local event loop runs until the transfer
/// ends, so windows stay live meanwhile. Redirects are not followed, no proxy, no time-out. Every request
/// carries the user agent "Mozilla/3.0 (compatible; Indy Library)", accept "text/html, */*" and content type
/// "text/html". Only http and https addresses are fetched.
class HttpClient : public QObject {
    Q_OBJECT
public:
    explicit HttpClient(QObject* parent = nullptr);
    ~HttpClient() override;

    /// Fired on this thread: once the answer's size is known (0 when the server gives none), as bytes
    /// arrive (bytes so far), and when a transfer that began ends, successful or not.
    std::function<void(qint64 expected)> OnWorkBegin;
    std::function<void(qint64 done)> OnWork;
    std::function<void()> OnWorkEnd;

    /// The body of `url`, refused (HttpError) once it grows past `maxBytes`.
    QByteArray Get(const QString& url, qint64 maxBytes);
    /// Streams the body of `url` into `sink` as it arrives; nothing is written for an unsuccessful status.
    void Get(const QString& url, QIODevice& sink);

    /// True while a Get runs.
    bool Busy() const { return m_reply != nullptr; }
    /// Ends the running transfer; its Get raises HttpAborted.
    void Abort();

private:
    /// `take` gives "" when it took the chunk, otherwise why it could not.
    void run(const QString& url, const std::function<QString(const QByteArray&)>& take, qint64 maxBytes);

    QNetworkAccessManager* m_manager;
    QNetworkReply* m_reply = nullptr;
    bool m_aborted = false;
};

/// True when a network interface other than loopback is up (or what a test set).
bool InternetGetConnectedState();
/// Makes InternetGetConnectedState answer `state` (tests); -1 asks the system again.
void SetInternetConnectedForTests(int state);
