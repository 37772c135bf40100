// A started main window that holds a pasted text and waits to be ended from outside.
//
//   vocalibrum_paste_and_wait PROGRAM_FOLDER TEXT CARET
//
// Builds Form1 on the environment's configuration with PROGRAM_FOLDER as its program folder and the null
// audio output, starts it, pastes TEXT through the paste command, puts the caret at CARET, hands the
// window to closeOnTermination, prints "ready" and runs the event loop. Messages the window would show
// go to standard error as "message: ...".

#include "document/text_view.h"
#include "mainwindow/form1.h"
#include "platform/message_box.h"
#include "platform/power_off.h"
#include "platform/termination_signals.h"

#include <QApplication>
#include <QClipboard>
#include <cstdio>

namespace {

class StderrMessageBox : public MessageBox {
public:
    void show(const QString& text, const QString&, Icon) override {
        std::fprintf(stderr, "message: %s\n", text.toUtf8().constData());
        std::fflush(stderr);
    }
};

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    bool caretOk = false;
    const int caret = arguments.size() == 4 ? arguments.at(3).toInt(&caretOk) : 0;
    if (!caretOk) {
        std::fprintf(stderr, "usage: vocalibrum_paste_and_wait PROGRAM_FOLDER TEXT CARET\n");
        return 2;
    }

    StderrMessageBox messages;
    RecordingPowerOff powerOff;
    Form1Platform platform;
    platform.messageBox = &messages;
    platform.powerOff = &powerOff;
    platform.programFolder = arguments.at(1);
    platform.agentOptions.output = AgentOptions::Output::Null;
    Form1 form(platform);
    if (!form.Load())
        return 3;
    form.show();

    QGuiApplication::clipboard()->setText(arguments.at(2));
    form.CB1_CLICKED(1);
    form.RTB1->setSelStart(caret);
    closeOnTermination(form);

    std::printf("ready\n");
    std::fflush(stdout);
    return app.exec();
}
