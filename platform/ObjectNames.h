#pragma once

#include <QLatin1StringView>

/// `object` with the object name `name`, so that a component is made and named in one expression.
template <class T> T* named(T* object, const char* name) {
    object->setObjectName(QLatin1StringView(name));
    return object;
}
