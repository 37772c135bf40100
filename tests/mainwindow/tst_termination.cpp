/*
 * Checks that ending the program from outside, by SIGTERM, SIGHUP or the end of the desktop
 * session, closes the main window so that the pasted text and the caret are kept. One test signals
 * a helper process and reads what it left behind; the others build the window in this process.
 * Both ways share the temporary configuration made before each test, which the helper receives
 * through its environment. Who owns the handlers is followed by reading the process's signal table
 * while windows come and go.
 */
#include "document/text_view.h"
#include "mainwindow/form1.h"
#include "mainwindow/settings_store.h"
#include "platform/message_box.h"
#include "platform/power_off.h"
#include "platform/registry_backend.h"
#include "platform/termination_signals.h"
#include "support/program_folder.h"
#include "support/started_form.h"
#include "support/temporary_config.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QMetaMethod>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>
#include <memory>

namespace {

const QString App = QStringLiteral("Vocalibrum");
const QString Section = QStringLiteral("Options");

QString setting(const QString& key) {
    return GetSetting(App, Section, key);
}

// A started Form1 in this process holding a pasted text, handed to closeOnTermination.
struct PastedForm : StartedForm {
    // The caret is set after the paste, because pasting may move it and the tests expect exactly
    // this number under Zkl. Termination handling is attached last, once there is something to
    // keep.
    PastedForm(const QString& programFolder, const QString& text, int caret)
        : StartedForm(programFolder) {
        load();
        form->show();
        paste(text);
        form->RTB1->setSelStart(caret);
        closeOnTermination(*form);
    }
};

// What the session manager does when the desktop session ends. No session manager exists here, and
// none can be made; the receiver takes no arguments, so the missing one is never read.
void endSession() {
    // methodIndex counts from the root of the inheritance chain, but this activate overload wants
    // an index local to QGuiApplication, so the offset is taken off.
    const QMetaMethod signal = QMetaMethod::fromSignal(&QGuiApplication::commitDataRequest);
    const int localIndex = signal.methodIndex() - QGuiApplication::staticMetaObject.methodOffset();
    // Entry 0 is the place for a return value and entry 1 the place for the signal's argument.
    void* arguments[] = {nullptr, nullptr};
    QMetaObject::activate(qApp, &QGuiApplication::staticMetaObject, localIndex, arguments);
}

void (*currentHandler(int number))(int) {
    // With a null new action, sigaction reports the installed handler and leaves it in place.
    struct sigaction action = {};
    sigaction(number, nullptr, &action);
    return action.sa_handler;
}

} // namespace

class TestTermination : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { startFolder_ = QDir::currentPath(); }
    void init() { config_ = std::make_unique<TemporaryConfig>(); }
    // Returns to the folder recorded before the first test, then drops the configuration so that
    // the next init starts from a fresh one.
    void cleanup() {
        QDir::setCurrent(startFolder_);
        config_.reset();
    }

    void signalToProcess_data();
    void signalToProcess();
    void sessionEnd();
    void windowGoneGivesSignalsBack();
    // Last: the handled signal quits the application, which a later event loop in this process would
    // still see.
    void secondSignalTakesDefaultAction();

private:
    std::unique_ptr<TemporaryConfig> config_;
    QString startFolder_;
};

void TestTermination::signalToProcess_data() {
    QTest::addColumn<int>("number");
    QTest::newRow("SIGTERM") << int(SIGTERM);
    QTest::newRow("SIGHUP") << int(SIGHUP);
}

// A separate process is used so that its exit status can be judged and this test program survives
// the signal.
void TestTermination::signalToProcess() {
    QFETCH(int, number);
    ProgramFolder folder;
    const QString text = QStringLiteral("Вставлено перед выходом из сеанса € — ✓");

    QProcess child;
    // The child must write to the same temporary configuration that setting() reads here
    // afterwards.
    QProcessEnvironment environment = config_->environment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    child.setProcessEnvironment(environment);
    const QString helper =
        QCoreApplication::applicationDirPath() + QStringLiteral("/vocalibrum_paste_and_wait");
    QVERIFY2(QFile::exists(helper), "the helper program is built by the target vocalibrum_paste_and_wait");
    // The last argument is the caret position, found again below as the stored Zkl value.
    child.start(helper, {folder.path(), text, QStringLiteral("9")});
    QVERIFY2(child.waitForStarted(10000), qPrintable(child.errorString()));
    QByteArray output;
    // Output may arrive in pieces, so it is gathered until the word is complete. A child that
    // exits early also ends the loop, and the check below then prints its errors.
    while (!output.contains("ready\n") && child.state() == QProcess::Running) {
        child.waitForReadyRead(30000);
        output += child.readAllStandardOutput();
    }
    QVERIFY2(output.contains("ready\n"), child.readAllStandardError().constData());

    QCOMPARE(::kill(pid_t(child.processId()), number), 0);
    QVERIFY(child.waitForFinished(30000));
    const QByteArray errors = child.readAllStandardError();
    // A child killed by the signal's default action would report CrashExit instead, so this shows
    // that the signal was handled.
    QCOMPARE(child.exitStatus(), QProcess::NormalExit);
    QCOMPARE(child.exitCode(), 0);
    QVERIFY2(!errors.contains("message:"), errors.constData());

    QCOMPARE(readWholeFile(folder.clipboardFile()), text.toUtf8());
    QCOMPARE(setting(QStringLiteral("Full")), folder.clipboardFile());
    QCOMPARE(setting(QStringLiteral("Zkl")), QStringLiteral("9"));
}

void TestTermination::sessionEnd() {
    ProgramFolder folder;
    PastedForm pasted(folder.path(), QStringLiteral("Текст до конца сеанса"), 6);
    QVERIFY(pasted.loaded);

    // No event loop runs between this call and the checks, so the window must be closed and its
    // text written before the call returns.
    endSession();
    QVERIFY(!pasted.form->isVisible());
    QVERIFY(pasted.messages.shown.empty());
    QCOMPARE(readWholeFile(folder.clipboardFile()), QStringLiteral("Текст до конца сеанса").toUtf8());
    QCOMPARE(setting(QStringLiteral("Zkl")), QStringLiteral("6"));
}

void TestTermination::windowGoneGivesSignalsBack() {
    ProgramFolder folder;
    // The handlers found at the start are kept for comparison, not assumed to be the default,
    // since the test framework may have installed its own.
    const auto termBefore = currentHandler(SIGTERM), hupBefore = currentHandler(SIGHUP);
    auto pasted = std::make_unique<PastedForm>(folder.path(), QStringLiteral("x"), 0);
    QVERIFY(currentHandler(SIGTERM) != termBefore);
    QVERIFY(currentHandler(SIGHUP) != hupBefore);
    // A second window takes the handling over; when it goes, nothing is left to close, and the signals
    // must do again what they did before rather than be swallowed.
    auto second = std::make_unique<PastedForm>(folder.path(), QStringLiteral("y"), 0);
    // Destroying the earlier window must not undo the handling that the later one has taken over.
    pasted.reset();
    QVERIFY(currentHandler(SIGTERM) != termBefore);
    second.reset();
    QVERIFY(currentHandler(SIGTERM) == termBefore);
    QVERIFY(currentHandler(SIGHUP) == hupBefore);
}

void TestTermination::secondSignalTakesDefaultAction() {
    ProgramFolder folder;
    PastedForm pasted(folder.path(), QStringLiteral("Текст до сигнала"), 4);
    QVERIFY(pasted.loaded);

    // raise returns after the handler has run, but the window may close later from the event loop,
    // hence the polling below.
    QCOMPARE(std::raise(SIGHUP), 0);
    QTRY_VERIFY_WITH_TIMEOUT(!pasted.form->isVisible(), 10000);
    QCOMPARE(readWholeFile(folder.clipboardFile()), QStringLiteral("Текст до сигнала").toUtf8());
    QCOMPARE(setting(QStringLiteral("Zkl")), QStringLiteral("4"));
    // A close that hangs can still be ended by sending the signal again.
    QVERIFY(currentHandler(SIGHUP) == SIG_DFL);
    // Just the signal that arrived goes back to the default action; the other one is still
    // handled.
    QVERIFY(currentHandler(SIGTERM) != SIG_DFL);
}

QTEST_MAIN(TestTermination)
#include "tst_termination.moc"
