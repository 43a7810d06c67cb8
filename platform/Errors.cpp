#include "platform/Errors.h"

#include "platform/UiSeam.h"

#include <cstring>

namespace {

// strerror shares one buffer between threads; strerror_r comes in two forms. The GNU one gives the text
// (a fixed string, or `buffer` filled), the POSIX one fills `buffer` and gives 0.
[[maybe_unused]] const char* textOf(const char* result, const char*) {
    return result;
}
[[maybe_unused]] const char* textOf(int result, const char* buffer) {
    return result == 0 ? buffer : nullptr;
}

} // namespace

QString SystemErrorText(int error) {
    char buffer[256] = {};
    const char* text = textOf(strerror_r(error, buffer, sizeof buffer), buffer);
    return text ? QString::fromLocal8Bit(text) : QStringLiteral("Unknown error %1").arg(error);
}

QString errorText(const std::exception& e) {
    if (const auto* app = dynamic_cast<const AppError*>(&e))
        return app->message();
    return QString::fromLocal8Bit(e.what());
}

void showDefaultErrorBox(const QString& text) {
    ui().ErrorBox(text);
}
