#include "app/ToolkitPlatform.h"

#include "platform/DisplaySession.h"

#include <QCoreApplication>
#include <QDir>
#include <QJsonArray>
#include <QJsonObject>
#include <QPluginLoader>

bool ToolkitPlatformInstalled(const std::string& name)
{
    QStringList folders;
    const QString ownPath = qEnvironmentVariable("QT_QPA_PLATFORM_PLUGIN_PATH");
    if (!ownPath.isEmpty())
        folders << ownPath;
    for (const QString& path : QCoreApplication::libraryPaths())
        folders << path + QStringLiteral("/platforms");
    const QString wanted = QString::fromStdString(name);
    for (const QString& folder : folders) {
        const QDir dir(folder);
        for (const QString& file : dir.entryList(QDir::Files)) {
            // The plugin's keys are read from its metadata; the library is not loaded.
            const QPluginLoader plugin(dir.filePath(file));
            const QJsonArray keys = plugin.metaData()
                                        .value(QStringLiteral("MetaData"))
                                        .toObject()
                                        .value(QStringLiteral("Keys"))
                                        .toArray();
            for (const auto& key : keys)
                if (key.toString().compare(wanted, Qt::CaseInsensitive) == 0)
                    return true;
        }
    }
    return false;
}

std::optional<std::string> ChooseToolkitPlatform()
{
    QString chosen = qEnvironmentVariable("QT_QPA_PLATFORM");
    if (chosen.isEmpty()) {
        if (!platform::OnlyWaylandSession())
            return std::nullopt;
        chosen = QStringLiteral("wayland");
        qputenv("QT_QPA_PLATFORM", chosen.toUtf8());
    }
    // A list of platforms to try in turn, each perhaps with options after a colon.
    for (const QString& entry : chosen.split(u';', Qt::SkipEmptyParts))
        if (ToolkitPlatformInstalled(entry.section(u':', 0, 0).trimmed().toStdString()))
            return std::nullopt;
    const std::string names = chosen.toStdString();
    std::string problem = "cannot start: Qt's platform plugin \"" + names + "\" is not installed.";
    if (chosen.contains(QStringLiteral("wayland")))
        problem += " Install the package qt6-wayland to run on Wayland.";
    return problem;
}
