#include "app/Startup.h"
#include "platform/ProgramDirectory.h"

#include <QApplication>
#include <QIcon>

int main(int argc, char *argv[])
{
    enterProgramDirectory(queryProgramDirectory());
    QApplication application(argc, argv);
    Q_INIT_RESOURCE(kobrant_program_icon);
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/kobrant.png")));
    QApplication::setApplicationName(QStringLiteral("Kobrant"));
    QApplication::setDesktopFileName(QStringLiteral("kobrant"));
    return runKobrant();
}
