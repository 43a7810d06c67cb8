#pragma once

#include <QByteArray>
#include <QString>

/// The program's own resources, by type and name, matched without regard to letter case
/// (":/<type>/<name>" in the Qt resource system). "" when there is none.
QString FindResource(const QString& type, const QString& name);
/// The resource's bytes; raises AppError "Resource <name> not found" when it is missing.
QByteArray LoadResource(const QString& type, const QString& name);
