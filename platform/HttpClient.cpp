/*
 * Fetches an http or https address with a single GET on the calling thread, running a local
 * QEventLoop until the reply finishes. Each Get overload hands run() a callback that takes every
 * chunk, either into a QByteArray or into a QIODevice. run() reads the reply chunk by chunk as
 * signals arrive, enforces the size limit and reports progress through the OnWork callbacks. Once
 * the loop ends, it turns any failure or abort into an exception. m_reply marks the running
 * transfer, so only one runs per client, and Abort() can reach it from a window event during the
 * loop.
 */
#include "platform/HttpClient.h"

#include "platform/FileSystem.h"

#include <QEventLoop>
#include <QIODevice>
#include <QNetworkAccessManager>
#include <QNetworkInterface>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrl>

namespace {
// -1 asks the system; 0 or 1 is the answer a test has set.
int g_connectedForTests = -1;

// Enough to keep the disk busy without holding much of a large movie in memory.
constexpr qint64 ChunkBytes = 256 * 1024;
// The reply buffers at most four chunks, 1 MiB, until drain reads them.
constexpr qint64 ReadBufferBytes = 4 * ChunkBytes;

QString statusText(QNetworkReply* reply) {
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QString reason = reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString();
    // Status 404 with reason "Not Found" gives "HTTP/1.1 404 Not Found"; trimmed() drops the
    // trailing space when no reason came.
    return QStringLiteral("HTTP/1.1 %1 %2").arg(status).arg(reason).trimmed();
}

bool successful(QNetworkReply* reply) {
    // A missing status, as when no HTTP answer arrived, counts as unsuccessful.
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    return status.isValid() && status.toInt() >= 200 && status.toInt() < 300;
}
} // namespace

HttpClient::HttpClient(QObject* parent) : QObject(parent), m_manager(new QNetworkAccessManager(this)) {
    m_manager->setProxy(QNetworkProxy::NoProxy);
    m_manager->setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
}

HttpClient::~HttpClient() {
    // A Get still running ends here with HttpAborted.
    Abort();
}

void HttpClient::Abort() {
    if (m_reply) {
        // Set before abort(), because abort() emits finished and so quits run()'s loop, which must
        // then know the end was asked for.
        m_aborted = true;
        m_reply->abort();
    }
}

QByteArray HttpClient::Get(const QString& url, qint64 maxBytes) {
    QByteArray body;
    run(
        url,
        [&](const QByteArray& chunk) {
            body.append(chunk);
            // An empty text takes every chunk; on failure run() throws, so a partial body is never
            // returned.
            return QString();
        },
        maxBytes);
    return body;
}

void HttpClient::Get(const QString& url, QIODevice& sink) {
    run(
        url,
        [&](const QByteArray& chunk) {
            // The system's reason, such as a full disk, is what the user is shown.
            if (WriteFully(sink, chunk.constData(), chunk.size()))
                return QString();
            const QString reason = sink.errorString();
            return reason.isEmpty() ? QStringLiteral("The data could not be written.") : reason;
        },
        -1);
}

void HttpClient::run(const QString& url, const std::function<QString(const QByteArray&)>& take,
                     qint64 maxBytes) {
    // The local loop lets window events run, and a second Get from one of them would otherwise
    // overwrite m_reply.
    if (m_reply)
        throw HttpError(QStringLiteral("Another transfer is running."));
    const QUrl address(url);
    const QString scheme = address.scheme().toLower();
    if (!address.isValid() || address.host().isEmpty() || (scheme != u"http" && scheme != u"https"))
        throw HttpError(QStringLiteral("Invalid address: %1").arg(url));

    QNetworkRequest request(address);
    request.setRawHeader("User-Agent", "Mozilla/3.0 (compatible; Indy Library)");
    request.setRawHeader("Accept", "text/html, */*");
    request.setRawHeader("Content-Type", "text/html");
    // The bytes as sent: no compressed answer to inflate, and byte counts that match the server's size.
    request.setRawHeader("Accept-Encoding", "identity");
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    // With HTTP/2 turned off, the answer comes over HTTP/1.1.
    request.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);

    QString failure;
    bool begun = false;
    qint64 received = 0;
    QEventLoop loop;
    m_aborted = false;
    m_reply = m_manager->get(request);
    QNetworkReply* reply = m_reply;
    reply->setReadBufferSize(ReadBufferBytes);

    // Only the first reason is kept; abort() then makes the reply emit finished, which ends the
    // loop.
    auto fail = [&](const QString& text) {
        if (failure.isEmpty())
            failure = text;
        reply->abort();
    };
    // Runs on every metaDataChanged and readyRead, and once more after the loop; each call reads
    // only what is buffered at that moment.
    auto drain = [&] {
        if (m_aborted)
            return;
        if (failure.isEmpty() && !successful(reply))
            failure = statusText(reply);
        // An unsuccessful answer's body is read and dropped; aborting would race the reply's own error.
        if (!failure.isEmpty()) {
            reply->skip(reply->bytesAvailable());
            return;
        }
        if (!begun) {
            begun = true;
            // Without a Content-Length header the invalid value converts to 0, so expected is 0
            // and the limit check passes. A limit of 5242880 shows in the message as 5 MiB.
            const qint64 expected = reply->header(QNetworkRequest::ContentLengthHeader).toLongLong();
            if (maxBytes >= 0 && expected > maxBytes)
                return fail(QStringLiteral("%1 is larger than %2 MiB.").arg(url).arg(maxBytes >> 20));
            if (OnWorkBegin)
                OnWorkBegin(expected);
        }
        while (reply->bytesAvailable() > 0) {
            const QByteArray chunk = reply->read(ChunkBytes);
            received += chunk.size();
            // Counting the bytes received catches a server that sent no size or a wrong one: with
            // a 10 MiB limit, the chunk that takes the count past 10485760 fails the transfer
            // before it is taken.
            if (maxBytes >= 0 && received > maxBytes)
                return fail(QStringLiteral("%1 is larger than %2 MiB.").arg(url).arg(maxBytes >> 20));
            if (const QString refused = take(chunk); !refused.isEmpty())
                return fail(refused);
        }
        if (OnWork)
            OnWork(received);
    };
    connect(reply, &QNetworkReply::metaDataChanged, &loop, drain);
    connect(reply, &QIODevice::readyRead, &loop, drain);
    connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    loop.exec();
    // Bytes still buffered when finished fired are taken here; after an error they are not.
    if (reply->error() == QNetworkReply::NoError)
        drain();
    // A non-2xx status is reported as its status line. With no status at all, or with a 2xx status
    // whose transfer was cut short, the network's own errorString() is used.
    if (failure.isEmpty() && reply->error() != QNetworkReply::NoError && !m_aborted)
        failure = successful(reply) || !reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid()
                      ? reply->errorString()
                      : statusText(reply);
    // Cleared before any throw, so Busy() is false and a new Get may start even after an error.
    m_reply = nullptr;
    reply->deleteLater();
    // Fires whenever begun was set, whether or not the transfer then succeeded.
    if (begun && OnWorkEnd)
        OnWorkEnd();
    // An abort takes precedence over any other failure that came with it.
    if (m_aborted)
        throw HttpAborted(QStringLiteral("The transfer was cancelled."));
    if (!failure.isEmpty())
        throw HttpError(failure);
}

bool InternetGetConnectedState() {
    if (g_connectedForTests >= 0)
        return g_connectedForTests != 0;
    const QList<QNetworkInterface> interfaces = QNetworkInterface::allInterfaces();
    for (const QNetworkInterface& interface : interfaces) {
        const auto flags = interface.flags();
        // Any interface with these flags counts, whether or not it reaches the internet.
        if (flags.testFlag(QNetworkInterface::IsUp) && flags.testFlag(QNetworkInterface::IsRunning) &&
            !flags.testFlag(QNetworkInterface::IsLoopBack))
            return true;
    }
    return false;
}

void SetInternetConnectedForTests(int state) {
    g_connectedForTests = state;
}
