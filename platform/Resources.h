#pragma once

#include <QString>

/// The program's own resources, by type and name, matched without regard to letter case
/// (":/<type>/<name>" in the Qt resource system). "" when there is none.
QString FindResource(const QString& type, const QString& name);
