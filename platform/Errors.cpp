#include "platform/Errors.h"

#include "platform/UiSeam.h"

#include <cstring>

QString SystemErrorText(int error) {
    return QString::fromLocal8Bit(std::strerror(error));
}

QString errorText(const std::exception& e) {
    if (const auto* app = dynamic_cast<const AppError*>(&e))
        return app->message();
    return QString::fromLocal8Bit(e.what());
}

void showDefaultErrorBox(const QString& text) {
    ui().ErrorBox(text);
}
