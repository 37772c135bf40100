#include "mainwindow/form1.h"
#include "mainwindow/qt_translations.h"
#include "platform/termination_signals.h"

#include <QApplication>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QtTranslations::Install(app);
    Form1 form;
    if (!form.Load())
        return 1;
    CloseOnTermination(form);
    form.show();
    return app.exec();
}
