#include "mainwindow/qt_translations.h"
#include "mainwindow/window_program.h"

#include <QApplication>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QtTranslations::Install(app);
    return RunWindowProgram(app);
}
