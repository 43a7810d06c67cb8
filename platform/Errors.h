#pragma once

#include <QObject>
#include <QString>
#include <stdexcept>
#include <utility>

/// The error that handlers raise and the default error box shows. Its message is the text the user sees.
class AppError : public std::runtime_error {
public:
    explicit AppError(const QString& message)
        : std::runtime_error(message.toStdString()), m_message(message) {}
    const QString& message() const { return m_message; }

private:
    QString m_message;
};

/// The system's own text for an error number ("No space left on device", "File name too long", ...): the one
/// place where a failed call's reason becomes what the user reads.
QString SystemErrorText(int error);

/// The text the default error box shows for an escaped exception.
QString errorText(const std::exception& e);
/// Shows the default error box through the UI seam.
void showDefaultErrorBox(const QString& text);

/// Runs one event handler; an escaped exception ends in the default error box instead of crossing the
/// Qt event loop. Returns false when the handler raised.
template <class F> bool guarded(F&& handler) {
    try {
        std::forward<F>(handler)();
        return true;
    } catch (const std::exception& e) {
        showDefaultErrorBox(errorText(e));
    } catch (...) {
        showDefaultErrorBox(QStringLiteral("Unknown error"));
    }
    return false;
}

/// Connects a signal to a handler that runs through guarded().
template <class Sender, class Signal, class Context, class F>
auto connectGuarded(Sender* sender, Signal signal, Context* context, F handler) {
    return QObject::connect(sender, signal, context,
                            [handler](auto&&... args) { guarded([&] { handler(args...); }); });
}
