#include "core/runtime_error.h"
#include "core/vb_conversions.h"
#include "mainwindow/settings_store.h"
#include "reading/voice_controls.h"
#include "support/temporary_config.h"

#include <QApplication>
#include <QFile>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QTest>
#include <memory>

namespace {

const QString App = QStringLiteral("Vocalibrum");
const QString Section = QStringLiteral("Options");

// A window with a toolbar and a text view, and voice controls wired to the real settings store the way
// the main window wires them.
struct Window {
    QWidget window;
    QWidget* toolbar = new QWidget(&window);
    QPlainTextEdit* textView = new QPlainTextEdit(&window);
    std::unique_ptr<VoiceControls> voice;

    Window() {
        voice = std::make_unique<VoiceControls>(
            toolbar, [](const QString& key) { return GetSetting(App, Section, key); },
            [](const QString& key, const QString& value) { SaveSetting(App, Section, key, value); },
            [this] { textView->setFocus(); });
        auto* bar = new QHBoxLayout(toolbar);
        bar->addWidget(voice->Text2);
        bar->addWidget(voice->HScroll1);
        bar->addWidget(voice->Text3);
        bar->addWidget(voice->HScroll2);
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(toolbar);
        layout->addWidget(textView);
    }

    bool showActive() {
        window.show();
        QApplication::setActiveWindow(&window);
        return QTest::qWaitForWindowActive(&window);
    }
};

} // namespace

class TestVoiceControls : public QObject {
    Q_OBJECT
private slots:
    void init() { config_ = std::make_unique<TemporaryConfig>(); }
    void cleanup() { config_.reset(); }

    void designState();
    void storedValues_data();
    void storedValues();
    void change_data();
    void change();
    void failedWriteIgnored();
    void sliderHandsFocusBack();
    void restartRoundTrip();

private:
    std::unique_ptr<TemporaryConfig> config_;
};

void TestVoiceControls::designState() {
    Window w;
    VoiceControls& voice = *w.voice;
    QCOMPARE(voice.HScroll1->parent(), w.toolbar);
    QCOMPARE(w.toolbar->findChild<VoiceSlider*>(QStringLiteral("HScroll2")), voice.HScroll2);
    QCOMPARE(w.toolbar->findChild<QLineEdit*>(QStringLiteral("Text2")), voice.Text2);
    QCOMPARE(voice.HScroll1->orientation(), Qt::Horizontal);
    QCOMPARE(voice.HScroll1->minimum(), 70);
    QCOMPARE(voice.HScroll1->maximum(), 190);
    QCOMPARE(voice.HScroll2->minimum(), 80);
    QCOMPARE(voice.HScroll2->maximum(), 190);
    QCOMPARE(voice.HScroll1->value(), 80);
    QCOMPARE(voice.HScroll2->value(), 80);
    QCOMPARE(voice.Text2->text(), QStringLiteral("Скорость"));
    QCOMPARE(voice.Text3->text(), QStringLiteral("Тембр"));
    QVERIFY(voice.Text2->isReadOnly());
    QVERIFY(!voice.Text3->hasFrame());
    QCOMPARE(voice.Speed, QStringLiteral("\\Spd=70\\"));
    QCOMPARE(voice.Pitch, QStringLiteral("\\Pit=80\\"));
    QVERIFY(!voice.Frun);

    // Out of range is refused, not clamped.
    int number = 0;
    try {
        voice.HScroll1->setValue(191);
    } catch (const RuntimeError& e) {
        number = e.number();
    }
    QCOMPARE(number, 380);
    QCOMPARE(voice.HScroll1->value(), 80);
}

void TestVoiceControls::storedValues_data() {
    QTest::addColumn<QString>("storedSpeed"); // "-" leaves the key absent
    QTest::addColumn<QString>("storedPitch");
    QTest::addColumn<int>("speed");
    QTest::addColumn<int>("pitch");

    QTest::newRow("absent") << "-"
                            << "-" << 70 << 80;
    QTest::newRow("empty") << ""
                           << "" << 70 << 80;
    QTest::newRow("in range") << "150"
                              << "120" << 150 << 120;
    QTest::newRow("range ends") << "70"
                                << "190" << 70 << 190;
    QTest::newRow("spaces and fraction") << " 100 "
                                         << "100.5" << 100 << 100;
    // A value the slider refuses leaves its design value 80, not the absent-key default.
    QTest::newRow("below range") << "50"
                                 << "79" << 80 << 80;
    QTest::newRow("above range") << "191"
                                 << "200" << 80 << 80;
    QTest::newRow("not a number") << "abc"
                                  << "высоко" << 80 << 80;
    QTest::newRow("overflows a 16-bit integer") << "70000"
                                                << "-70000" << 80 << 80;
    QTest::newRow("one refused, other kept") << "abc"
                                             << "150" << 80 << 150;
}

void TestVoiceControls::storedValues() {
    QFETCH(QString, storedSpeed);
    QFETCH(QString, storedPitch);
    QFETCH(int, speed);
    QFETCH(int, pitch);

    if (storedSpeed != QStringLiteral("-"))
        SaveSetting(App, Section, QStringLiteral("Speed"), storedSpeed);
    if (storedPitch != QStringLiteral("-"))
        SaveSetting(App, Section, QStringLiteral("Pit"), storedPitch);

    Window w;
    w.voice->StartupStep();
    QCOMPARE(w.voice->HScroll1->value(), speed);
    QCOMPARE(w.voice->HScroll2->value(), pitch);
    QCOMPARE(w.voice->Speed, QStringLiteral("\\Spd=%1\\").arg(speed));
    QCOMPARE(w.voice->Pitch, QStringLiteral("\\Pit=%1\\").arg(pitch));
    QCOMPARE(w.voice->Text2->text(), QStringLiteral("Скорость %1").arg(speed));
    QCOMPARE(w.voice->Text3->text(), QStringLiteral("Тембр %1").arg(pitch));
    // Startup moves the sliders while Frun is false: nothing is written back.
    QCOMPARE(GetSetting(App, Section, QStringLiteral("Speed")),
             storedSpeed == QStringLiteral("-") ? QString() : storedSpeed);
    QCOMPARE(GetSetting(App, Section, QStringLiteral("Pit")),
             storedPitch == QStringLiteral("-") ? QString() : storedPitch);
}

void TestVoiceControls::change_data() {
    QTest::addColumn<bool>("speed");
    QTest::addColumn<bool>("frun");
    QTest::newRow("speed before startup ends") << true << false;
    QTest::newRow("speed after startup") << true << true;
    QTest::newRow("pitch before startup ends") << false << false;
    QTest::newRow("pitch after startup") << false << true;
}

void TestVoiceControls::change() {
    QFETCH(bool, speed);
    QFETCH(bool, frun);

    Window w;
    VoiceControls& voice = *w.voice;
    voice.StartupStep();
    QVERIFY(w.showActive());
    VoiceSlider* slider = speed ? voice.HScroll1 : voice.HScroll2;
    QLineEdit* caption = speed ? voice.Text2 : voice.Text3;
    const QString key = speed ? QStringLiteral("Speed") : QStringLiteral("Pit");
    const QString tagBefore = speed ? voice.Speed : voice.Pitch;
    const QString captionBefore = caption->text();
    w.toolbar->setFocus();

    voice.Frun = frun;
    // As the user does: one page to the right.
    slider->triggerAction(QAbstractSlider::SliderPageStepAdd);
    QCOMPARE(slider->value(), speed ? 80 : 90);
    const QString value = Str(slider->value());

    const QString tag = speed ? voice.Speed : voice.Pitch;
    if (!frun) {
        QCOMPARE(tag, tagBefore);
        QCOMPARE(caption->text(), captionBefore);
        QCOMPARE(GetSetting(App, Section, key), QString());
        QVERIFY(!w.textView->hasFocus());
        return;
    }
    QCOMPARE(tag,
             (speed ? QStringLiteral("\\Spd=") : QStringLiteral("\\Pit=")) + value + QStringLiteral("\\"));
    QCOMPARE(caption->text(), (speed ? QStringLiteral("Скорость ") : QStringLiteral("Тембр ")) + value);
    QCOMPARE(GetSetting(App, Section, key), value);
    QVERIFY(w.textView->hasFocus());
    // The other slider's tag stays as it was.
    QCOMPARE(speed ? voice.Pitch : voice.Speed,
             speed ? QStringLiteral("\\Pit=80\\") : QStringLiteral("\\Spd=70\\"));
}

void TestVoiceControls::failedWriteIgnored() {
    // A plain file where the settings folder should be: every write fails.
    QFile blocker(config_->path() + QStringLiteral("/Vocalibrum"));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();

    Window w;
    QVERIFY(w.showActive());
    w.voice->Frun = true;
    w.voice->HScroll1->setValue(140);
    QCOMPARE(w.voice->Speed, QStringLiteral("\\Spd=140\\"));
    QCOMPARE(w.voice->Text2->text(), QStringLiteral("Скорость 140"));
    QVERIFY(w.textView->hasFocus());
    QCOMPARE(GetSetting(App, Section, QStringLiteral("Speed")), QString());
}

void TestVoiceControls::sliderHandsFocusBack() {
    Window w;
    w.voice->StartupStep();
    QVERIFY(w.showActive());
    w.toolbar->setFocus();
    // Even while startup runs: the focus handler does not look at Frun.
    w.voice->HScroll2->setFocus(Qt::MouseFocusReason);
    QVERIFY(w.textView->hasFocus());
    w.voice->HScroll1->setFocus(Qt::TabFocusReason);
    QVERIFY(w.textView->hasFocus());
}

void TestVoiceControls::restartRoundTrip() {
    {
        Window first;
        first.voice->StartupStep();
        first.voice->Frun = true;
        first.voice->HScroll1->setValue(175);
        first.voice->HScroll2->setValue(95);
        first.voice->HScroll1->setValue(165); // the last value survives
    }
    Window second;
    second.voice->StartupStep();
    QCOMPARE(second.voice->HScroll1->value(), 165);
    QCOMPARE(second.voice->HScroll2->value(), 95);
    QCOMPARE(second.voice->Speed, QStringLiteral("\\Spd=165\\"));
    QCOMPARE(second.voice->Pitch, QStringLiteral("\\Pit=95\\"));
}

QTEST_MAIN(TestVoiceControls)
#include "tst_voice_controls.moc"
