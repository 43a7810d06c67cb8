/*
 * Makes the program the opener of .swf movies. It writes the file type's keys under
 * HKEY_CLASSES_ROOT through Registry, then the desktop entry through DesktopAssociation. It also
 * gives the help page's path beside the program.
 */
#include "reelbox/FileAssociation.h"

#include "platform/DesktopAssociation.h"
#include "platform/Registry.h"
#include "platform/UiSeam.h"

#include <QCoreApplication>

bool RegisterFileType(const QString& Ext, const QString& ProgId, const QString& Description,
                      const QString& ContentType, const QString& Command, QWidget* owner) {
    // An empty extension or command returns false before the registry is touched, and shows no
    // message.
    if (Ext.isEmpty() || Command.isEmpty())
        return false;
    try {
        Registry registry(Registry::Root::ClassesRoot);
        // A key that cannot be opened returns false without a message; values written before it
        // stay.
        if (!registry.OpenKey(Ext, true))
            return false;
        registry.WriteString(QString(), ProgId);
        if (!ContentType.isEmpty())
            registry.WriteString(QStringLiteral("Content Type"), ContentType);
        registry.CloseKey();
        if (!registry.OpenKey(ProgId, true))
            return false;
        registry.WriteString(QString(), Description);
        if (!registry.OpenKey(ProgId + QStringLiteral("\\shell\\open\\command"), true))
            return false;
        registry.WriteString(QString(), Command);
        registry.CloseKey();
        return true;
    } catch (const std::exception&) {
        ui().MessageBox(
            owner,
            QStringLiteral("Velmora Can not modify registry data. Please log in as an administrator "
                           "and try it again."),
            QStringLiteral("Error"), MsgStyle::Stop);
        return false;
    }
}

QString AssociationCommand(const QString& programPath) {
    // For "/opt/app/reelbox" the command is "/opt/app/reelbox" "%1", each part in double quotes.
    // The two-argument arg fills %1 and %2 in one pass, so the inserted %1 stays for the desktop
    // to replace.
    return QStringLiteral("\"%1\" \"%2\"").arg(programPath, QStringLiteral("%1"));
}

QString MovieEntryFileName() {
    return QStringLiteral("velmora-reelbox.desktop");
}

bool AssociateMovieFiles(const QString& programPath, QWidget* owner) {
    // When the registry part fails, the desktop entry is not written.
    if (!RegisterFileType(QStringLiteral(".swf"), QStringLiteral("ShockwaveFlash.ShockwaveFlash"),
                          QStringLiteral("Shockwave Flash Object"),
                          QStringLiteral("application/x-shockwave-flash"), AssociationCommand(programPath),
                          owner))
        return false;
    // The result is then whatever DesktopAssociation::Register returns.
    return DesktopAssociation::Register(MovieEntryFileName(), programPath, QStringLiteral("Velmora"),
                                        QStringLiteral("Play Shockwave Flash movies"),
                                        {QStringLiteral("application/vnd.adobe.flash.movie"),
                                         QStringLiteral("application/x-shockwave-flash")});
}

QString HelpFilePath() {
    return QCoreApplication::applicationDirPath() + QStringLiteral("/help.html");
}
