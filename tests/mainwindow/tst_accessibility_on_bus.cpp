// The main window as a screen reader meets it: on a real display with the desktop's accessibility bus
// (started for this test by tests/scripts/on_accessibility_bus), Qt's bridge to it switched on. The
// events the bridge would send, and the tree another process reads over the bus.
#include "document/cp1251.h"
#include "document/status_bar.h"
#include "document/text_view.h"
#include "mainwindow/form1.h"
#include "mainwindow/start_in_advance.h"
#include "platform/message_box.h"
#include "platform/power_off.h"
#include "platform/program_starter.h"
#include "platform/registry_backend.h"
#include "reading/end_of_text.h"
#include "reading/reading_chain.h"
#include "reading/voice_controls.h"
#include "support/program_folder.h"
#include "support/temporary_config.h"
#include "support/wait_for_text.h"

#include "controls/brisko_cool_button.h"

#include <QAccessible>
#include <QAccessibleValueInterface>
#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QMessageBox>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

namespace {

const QString LongText = QStringLiteral("Первое предложение читается долго, не за миг. Второе. Третье.");

// One event as the bridge would get it.
struct Seen {
    QAccessible::Event type;
    QObject* object;
    QAccessible::State changed;
};
QList<Seen>* g_seen = nullptr;

void record(QAccessibleEvent* event) {
    if (!g_seen)
        return;
    QAccessible::State changed;
    if (event->type() == QAccessible::StateChanged)
        changed = static_cast<QAccessibleStateChangeEvent*>(event)->changedStates();
    g_seen->append({event->type(), event->object(), changed});
}

// The accessibility events of the program while it lives, in g_seen.
struct Recording {
    QList<Seen> seen;
    Recording() {
        g_seen = &seen;
        QAccessible::installUpdateHandler(record);
    }
    ~Recording() {
        QAccessible::installUpdateHandler(nullptr);
        g_seen = nullptr;
    }
    Recording(const Recording&) = delete;
    Recording& operator=(const Recording&) = delete;
};

// The real message box (its alert is what is under test), doubles for the rest; no greeting.
struct BusForm {
    BusForm() {
        Form1Platform platform;
        platform.powerOff = &powerOff;
        platform.registry = &registry;
        platform.programStarter = &starter;
        platform.programFolder = folder.path();
        platform.agentOptions.output = AgentOptions::Output::Null;
        platform.agentOptions.nullPace = 25.0;
        form = std::make_unique<Form1>(platform);
        loaded = form->Load();
        if (!loaded)
            return;
        form->show();
        form->activateWindow();
        active = QTest::qWaitForWindowActive(form.get());
        form->RTB1->setFocus();
    }
    Form1* operator->() { return form.get(); }

    TemporaryConfig config;
    ProgramFolder folder;
    RecordingPowerOff powerOff;
    MemoryRegistryBackend registry;
    RecordingProgramStarter starter;
    std::unique_ptr<Form1> form;
    bool loaded = false;
    bool active = false;
};

bool has(const QList<Seen>& seen, QAccessible::Event type, const QObject* object,
         bool (*state)(const QAccessible::State&) = nullptr) {
    for (const Seen& s : seen) {
        if (s.type == type && s.object == object && (!state || state(s.changed)))
            return true;
    }
    return false;
}

// A gdbus call on the accessibility bus, answered by this process while the test waits with its event
// loop running.
QString gdbus(const QStringList& arguments) {
    QProcess gdbus;
    gdbus.setProcessChannelMode(QProcess::MergedChannels);
    gdbus.start(QStringLiteral("gdbus"), arguments);
    if (!gdbus.waitForStarted(30000))
        return {};
    if (!QTest::qWaitFor([&] { return gdbus.state() == QProcess::NotRunning; }, 60000))
        return {};
    return QString::fromUtf8(gdbus.readAll());
}

} // namespace

class TestAccessibilityOnBus : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void eventsOfAReading();
    void eventsOfTheControls();
    void fileComingInIsNotToldPieceByPiece();
    void treeReadOverTheBus();

private:
    QString busAddress_;
};

void TestAccessibilityOnBus::initTestCase() {
    // As at the program's start, the session bus is connected on a thread of its own while the first
    // window comes up. The bridge switches itself on once it has found the bus.
    const SessionBusInAdvance sessionBus;
    QWidget probe;
    probe.show();
    if (!QTest::qWaitFor([] { return QAccessible::isActive(); }, 30000))
        QSKIP("No accessibility bus here (tests/scripts/on_accessibility_bus starts one)");
    const QString answer = gdbus({QStringLiteral("call"), QStringLiteral("--session"),
                                  QStringLiteral("--dest"), QStringLiteral("org.a11y.Bus"),
                                  QStringLiteral("--object-path"), QStringLiteral("/org/a11y/bus"),
                                  QStringLiteral("--method"), QStringLiteral("org.a11y.Bus.GetAddress")});
    const QRegularExpressionMatch address = QRegularExpression(QStringLiteral("'([^']+)'")).match(answer);
    QVERIFY2(address.hasMatch(), qPrintable(answer));
    busAddress_ = address.captured(1);
}

void TestAccessibilityOnBus::eventsOfAReading() {
    BusForm form;
    QVERIFY(form.loaded && form.active);
    Recording recording;
    QList<Seen>& seen = recording.seen;
    QWidget* window = form.form.get();
    const auto busy = [](const QAccessible::State& s) -> bool {
        return s.busy;
    };
    const auto disabled = [](const QAccessible::State& s) -> bool {
        return s.disabled;
    };

    form->RTB1->setText(LongText);
    QTest::keyClick(form->RTB1, Qt::Key_F5);
    // Reading: the window is busy, the commands that change the text go.
    QVERIFY(has(seen, QAccessible::StateChanged, window, busy));
    QVERIFY(has(seen, QAccessible::DescriptionChanged, window));
    QVERIFY(has(seen, QAccessible::StateChanged, form->CB1(2), disabled));
    QVERIFY(!has(seen, QAccessible::StateChanged, form->CB1(3), disabled));

    seen.clear();
    QTest::keyClick(form->RTB1, Qt::Key_Escape);
    QVERIFY(has(seen, QAccessible::StateChanged, window, busy));
    QVERIFY(has(seen, QAccessible::DescriptionChanged, window));
    QVERIFY(has(seen, QAccessible::StateChanged, form->CB1(2), disabled));

    // To the end: the box that says so is an alert, then the user answers it.
    seen.clear();
    bool alerted = false;
    QString alertText;
    QTimer answer;
    answer.setInterval(10);
    connect(&answer, &QTimer::timeout, &answer, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || !box->isVisible() || !has(seen, QAccessible::Alert, box))
            return;
        alerted = true;
        alertText = box->text();
        answer.stop();
        box->accept();
    });
    answer.start();
    form->RTB1->setSelStart(0);
    QTest::keyClick(form->RTB1, Qt::Key_F5);
    QTRY_VERIFY_WITH_TIMEOUT(alerted, 60000);
    QCOMPARE(alertText, EndOfText::Message);
    QVERIFY(has(seen, QAccessible::StateChanged, window, busy));
    QCOMPARE(window->accessibleDescription(), QStringLiteral("Текст дочитан до конца"));
}

void TestAccessibilityOnBus::fileComingInIsNotToldPieceByPiece() {
    BusForm form;
    QVERIFY(form.loaded && form.active);
    QTemporaryDir books;
    const QString path = books.filePath(QStringLiteral("книга.txt"));
    QString text;
    for (int i = 0; i < 20000; ++i)
        text += QStringLiteral("Строка номер %1 из книги.\r\n").arg(i);
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(cp1251Encode(text));
    file.close();
    Recording recording;
    QList<Seen>& seen = recording.seen;
    form->openFiles({path});
    QVERIFY(waitForText(*form.form));
    QCOMPARE(form->RTB1->textLength(), int(text.size()));
    // The text goes into the view in many pieces; a screen reader told of each would read them out.
    int told = 0;
    for (const Seen& s : seen)
        told += s.object == form->RTB1 &&
                (s.type == QAccessible::TextInserted || s.type == QAccessible::TextUpdated);
    QVERIFY2(told <= 2, qPrintable(QString::number(told)));
}

void TestAccessibilityOnBus::eventsOfTheControls() {
    BusForm form;
    QVERIFY(form.loaded && form.active);
    Recording recording;
    QList<Seen>& seen = recording.seen;

    // A toolbar button pressed with Space, and let go.
    BriskoCoolButton* find = form->CB1(4);
    find->setFocus();
    QVERIFY(has(seen, QAccessible::Focus, find));
    QTest::keyPress(find, Qt::Key_Space);
    QVERIFY(has(seen, QAccessible::StateChanged, find,
                [](const QAccessible::State& s) -> bool { return s.pressed; }));
    seen.clear();
    QTest::keyRelease(find, Qt::Key_Space);
    QVERIFY(has(seen, QAccessible::StateChanged, find,
                [](const QAccessible::State& s) -> bool { return s.pressed; }));

    // A slider's value set from outside is announced as changed.
    seen.clear();
    VoiceSlider* speed = form->voice().HScroll1;
    QAccessible::queryAccessibleInterface(speed)->valueInterface()->setCurrentValue(120);
    QVERIFY(has(seen, QAccessible::ValueChanged, speed));
    // The status bar's caret field follows the caret, as a label whose name changes.
    seen.clear();
    form->RTB1->setText(LongText);
    form->RTB1->setSelStart(5);
    QVERIFY(has(seen, QAccessible::NameChanged, form->Picture2->Label1(1)));
}

void TestAccessibilityOnBus::treeReadOverTheBus() {
    BusForm form;
    QVERIFY(form.loaded && form.active);
    const auto call = [this](const QString& name, const QString& path, const QString& method,
                             const QStringList& arguments = {}) {
        return gdbus(QStringList{QStringLiteral("call"), QStringLiteral("--address"), busAddress_,
                                 QStringLiteral("--dest"), name, QStringLiteral("--object-path"), path,
                                 QStringLiteral("--method"), method} +
                     arguments);
    };
    const QRegularExpression reference(QStringLiteral("\\('([^']+)', (?:objectpath )?'([^']+)'\\)"));
    const QRegularExpression quoted(QStringLiteral("'((?:[^'\\\\]|\\\\.)*)'"));
    const auto children = [&](const QString& name, const QString& path) {
        QList<QPair<QString, QString>> found;
        const QString answer = call(name, path, QStringLiteral("org.a11y.atspi.Accessible.GetChildren"));
        for (const QRegularExpressionMatch& m : reference.globalMatch(answer))
            found.append({m.captured(1), m.captured(2)});
        return found;
    };
    const auto text = [&](const QString& answer) {
        return quoted.match(answer).captured(1);
    };

    // The desktop's registry lists the program among its applications.
    QString application;
    for (const auto& [name, path] : children(QStringLiteral("org.a11y.atspi.Registry"),
                                             QStringLiteral("/org/a11y/atspi/accessible/root"))) {
        const QString appName =
            text(call(name, path, QStringLiteral("org.freedesktop.DBus.Properties.Get"),
                      {QStringLiteral("org.a11y.atspi.Accessible"), QStringLiteral("Name")}));
        if (appName == QCoreApplication::applicationName())
            application = name;
    }
    QVERIFY2(!application.isEmpty(), "the program is not on the accessibility bus");

    // Everything under the main window, by role name and name, as a screen reader lists it.
    QStringList seen;
    std::function<void(const QString&, int)> walk = [&](const QString& path, int depth) {
        if (depth > 8)
            return;
        const QString role =
            text(call(application, path, QStringLiteral("org.a11y.atspi.Accessible.GetRoleName")));
        const QString name =
            text(call(application, path, QStringLiteral("org.freedesktop.DBus.Properties.Get"),
                      {QStringLiteral("org.a11y.atspi.Accessible"), QStringLiteral("Name")}));
        seen << role + QStringLiteral(": ") + name;
        // The text view's own parts and the menus' items are the toolkit's.
        if (role == QLatin1String("text") || role == QLatin1String("menu bar"))
            return;
        for (const auto& child : children(application, path))
            walk(child.second, depth + 1);
    };
    for (const auto& window : children(application, QStringLiteral("/org/a11y/atspi/accessible/root")))
        walk(window.second, 0);

    for (const QString& expected :
         {QStringLiteral("frame: Vocalibrum 2.0"), QStringLiteral("tool bar: Панель инструментов"),
          QStringLiteral("push button: Открыть"), QStringLiteral("push button: Говорить"),
          QStringLiteral("push button: Остановить"), QStringLiteral("push button: Шрифт"),
          QStringLiteral("slider: Скорость"), QStringLiteral("slider: Тембр"),
          QStringLiteral("status bar: Строка состояния"), QStringLiteral("text: Текст")})
        QVERIFY2(seen.contains(expected),
                 qPrintable(expected + QStringLiteral(" not in ") + seen.join(", ")));
    QVERIFY2(!seen.join(QLatin1Char('\n')).contains(QStringLiteral("filler")), qPrintable(seen.join(", ")));
}

QTEST_MAIN(TestAccessibilityOnBus)
#include "tst_accessibility_on_bus.moc"
