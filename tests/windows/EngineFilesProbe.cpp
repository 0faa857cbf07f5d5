// Where Qt WebEngine would find its files for a program in this folder. Put beside the program,
// the probe has Qt read the same qt.conf as the program does, and prints, for the engine's
// process, its resources and its locales, the first folder of the engine's search that holds
// them, or "missing". The search is the engine's (the same from Qt 6.4 to 6.8, each overridable by
// an environment variable that a player does not set):
//   process    library executables, binaries, the program's folder
//   resources  data\resources, data, the program's folder
//   locales    translations\qtwebengine_locales
// Each ends with a folder in the user's home, which no installer fills, left out here.
//   EngineFilesProbe [locale.pak]
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLibraryInfo>
#include <cstdio>

namespace {

QString FirstHolding(const QStringList& folders, const QString& file) {
    for (const QString& folder : folders)
        if (QFileInfo::exists(folder + QLatin1Char('/') + file))
            return QDir::cleanPath(folder);
    return QStringLiteral("missing");
}

void Print(const char* what, const QString& folder) {
    std::printf("%s %s\n", what, folder.toUtf8().constData());
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QString locale = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("en-US.pak");
    const QString program = QCoreApplication::applicationDirPath();
    const QString data = QLibraryInfo::path(QLibraryInfo::DataPath);
    Print("process", FirstHolding({QLibraryInfo::path(QLibraryInfo::LibraryExecutablesPath),
                                   QLibraryInfo::path(QLibraryInfo::BinariesPath), program},
                                  QStringLiteral("QtWebEngineProcess.exe")));
    Print("resources", FirstHolding({data + QStringLiteral("/resources"), data, program},
                                    QStringLiteral("qtwebengine_resources.pak")));
    Print("locales",
          FirstHolding({QLibraryInfo::path(QLibraryInfo::TranslationsPath) +
                        QStringLiteral("/qtwebengine_locales")},
                       locale));
    Print("translations", QLibraryInfo::path(QLibraryInfo::TranslationsPath));
    Print("plugins", QLibraryInfo::path(QLibraryInfo::PluginsPath));
    return 0;
}
