#include "app/Startup.h"
#include "platform/ProgramDirectory.h"

#include <QApplication>
#include <QDir>
#include <QIcon>

namespace {

// The program's icon at each size it was drawn at.
QIcon programIcon()
{
    QIcon icon;
    const QDir sizes(QStringLiteral(":/program-icon"));
    for (const QString &file : sizes.entryList(QDir::Files))
        icon.addFile(sizes.filePath(file));
    return icon;
}

} // namespace

int main(int argc, char *argv[])
{
    enterProgramDirectory(queryProgramDirectory());
    QApplication application(argc, argv);
    Q_INIT_RESOURCE(kobrant_program_icon);
    QApplication::setWindowIcon(programIcon());
    QApplication::setApplicationName(QStringLiteral("Kobrant"));
    QApplication::setDesktopFileName(QStringLiteral("kobrant"));
    return runKobrant();
}
