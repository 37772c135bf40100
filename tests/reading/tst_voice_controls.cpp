/*
 * Drives VoiceControls, two sliders with caption boxes, through startup, user changes and
 * accessibility, and checks the speech tags, captions, stored settings and focus that follow. A
 * test builds a fixture, mostly calls startupStep() to load the stored values, then sets Frun,
 * after which a slider move counts as a user change. Such a move passes through the callbacks
 * given to VoiceControls: one saves the value, another returns the focus to the text view. The
 * settings live in a temporary folder renewed around each test run, so they outlast a window but
 * not a test. The caption tests instead compare rendered pixels at fixed box sizes.
 */
#include "core/runtime_error.h"
#include "core/vb_conversions.h"
#include "mainwindow/settings_store.h"
#include "reading/voice_controls.h"
#include "support/temporary_config.h"

#include <QAccessible>
#include <QAccessibleValueInterface>
#include <QApplication>
#include <QFile>
#include <QHBoxLayout>
#include <QPainter>
#include <QPlainTextEdit>
#include <QTest>
#include <memory>

namespace {

// Also the name of the entry under the temporary settings path that failedWriteIgnored() occupies
// with a plain file; changing it here alone would let the writes of that test succeed.
const QString App = QStringLiteral("Vocalibrum");
const QString Section = QStringLiteral("Options");

// A window with a toolbar and a text view, and voice controls wired to the real settings store the way
// the main window wires them.
struct Window {
    QWidget window;
    QWidget* toolbar = new QWidget(&window);
    QPlainTextEdit* textView = new QPlainTextEdit(&window);
    // Declared after the window so that it is destroyed first, while the toolbar and text view it
    // works with still exist.
    std::unique_ptr<VoiceControls> voice;

    // The controls must exist before the layouts, which take the caption boxes and sliders that
    // VoiceControls has put on the toolbar. The focus callback captures this, so a Window has to
    // stay where it was built. startupStep() is left to the test, because some tests look at the
    // state before it or store settings first.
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

    // Qt reports hasFocus() only for a widget in the active window, so tests that check focus call
    // this first. It returns false if activation does not come within Qt's waiting time, and
    // callers verify the result.
    bool showActive() {
        window.show();
        QApplication::setActiveWindow(&window);
        return QTest::qWaitForWindowActive(&window);
    }
};

// The toolbar as the window lays it out: the caption boxes at their design sizes (975 x 195 and
// 1215 x 285 twips at 15 twips a pixel), the toolbar's font as given.
struct DesignToolbar {
    QWidget toolbar;
    std::unique_ptr<VoiceControls> voice;

    // Gives the controls no settings store: the reader returns an empty string for any key, so
    // startup yields speed 70 and pitch 80, and writes and focus requests are dropped. Frun goes
    // up last, since without it a slider move would leave the caption text unchanged and the
    // caption test would measure the same text again and again.
    explicit DesignToolbar(const QFont& font) {
        toolbar.setFont(font);
        toolbar.resize(600, 27);
        voice = std::make_unique<VoiceControls>(
            &toolbar, [](const QString&) { return QString(); }, [](const QString&, const QString&) {}, [] {});
        voice->Text3->setGeometry(288, 7, 65, 13);
        voice->HScroll2->setGeometry(360, 8, 73, 11);
        voice->Text2->setGeometry(456, 7, 81, 19);
        voice->HScroll1->setGeometry(544, 8, 73, 11);
        voice->startupStep();
        voice->Frun = true;
    }
};

// Rows and columns that hold ink, anything other than the background.
QRect inkOf(const QImage& image, const QColor& background) {
    // Starts as a null rectangle, for which |= simply yields the other operand, so the first ink
    // pixel sets the bounds. An image without ink returns it unchanged, with width 0 and left 0,
    // which the edge check in captionsReadWhole() refuses.
    QRect ink;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            // Compares exact colours, so the faint edge pixels of smoothed glyphs count as ink
            // too, as would a frame or a text cursor.
            if (image.pixelColor(x, y).rgb() != background.rgb())
                ink |= QRect(x, y, 1, 1);
        }
    }
    return ink;
}

// The ink of the whole caption, drawn freely with the box's font and colours.
QRect inkOfWholeCaption(const QLineEdit* box) {
    const QFontMetrics metrics(box->font());
    // Leaves 20 pixels at the sides and 10 above and below, so strokes that reach past the font's
    // nominal advance or height are still inside the image.
    QImage image(metrics.horizontalAdvance(box->text()) + 40, metrics.height() + 20, QImage::Format_RGB32);
    const QColor background = box->palette().color(QPalette::Base);
    image.fill(background);
    QPainter painter(&image);
    painter.setFont(box->font());
    painter.setPen(box->palette().color(QPalette::Text));
    // The point given to drawText() is the baseline, hence the ascent added to the 10 pixel top
    // margin.
    painter.drawText(QPoint(20, 10 + metrics.ascent()), box->text());
    painter.end();
    return inkOf(image, background);
}

} // namespace

class TestVoiceControls : public QObject {
    Q_OBJECT
private slots:
    // Qt Test calls init() and cleanup() around each data row, not just each function. A row
    // therefore starts with no stored keys, which the "absent" row and the checks for an unwritten
    // setting depend on.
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
    void accessibleSliders_data();
    void accessibleSliders();
    void captionsReadWhole_data();
    void captionsReadWhole();

private:
    std::unique_ptr<TemporaryConfig> config_;
};

// Looks at the controls before startupStep(). The speed slider stands at 80 while its tag already
// says 70; the two agree only once startup has run. The captions carry no number yet.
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
    // Had setValue() thrown nothing, the number would still be 0 and fail here. The refused 191
    // also leaves the slider at its earlier 80.
    QCOMPARE(number, 380);
    QCOMPARE(voice.HScroll1->value(), 80);
}

// Expected numbers are slider positions after startup; storedValues() derives the tags and
// captions from them. An absent or empty setting gives 70 and 80, while a refused one leaves both
// sliders at 80, so for speed the two cases differ.
void TestVoiceControls::storedValues_data() {
    QTest::addColumn<QString>("storedSpeed"); // "-" leaves the key absent
    QTest::addColumn<QString>("storedPitch");
    QTest::addColumn<int>("speed");
    QTest::addColumn<int>("pitch");

    QTest::newRow("absent") << "-"
                            << "-" << 70 << 80;
    QTest::newRow("empty") << ""
                           << "" << 70 << 80;
    // Both limits belong to the range: 70 is the lowest speed and 190 the highest pitch.
    QTest::newRow("in range") << "150"
                              << "120" << 150 << 120;
    QTest::newRow("range ends") << "70"
                                << "190" << 70 << 190;
    // Surrounding spaces are ignored. 100.5 becoming 100 fits both truncation and rounding a half
    // to the even neighbour; rounding halves up would give 101 and fail.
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
    // The sliders are loaded independently: a bad speed must not stop the stored pitch of 150 from
    // being applied.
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
    w.voice->startupStep();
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

// Makes one page step with Frun down or up. The slider moves either way, but only with Frun up do
// the tag, caption, setting and focus follow.
void TestVoiceControls::change() {
    QFETCH(bool, speed);
    QFETCH(bool, frun);

    Window w;
    VoiceControls& voice = *w.voice;
    voice.startupStep();
    QVERIFY(w.showActive());
    VoiceSlider* slider = speed ? voice.HScroll1 : voice.HScroll2;
    QLineEdit* caption = speed ? voice.Text2 : voice.Text3;
    const QString key = speed ? QStringLiteral("Speed") : QStringLiteral("Pit");
    const QString tagBefore = speed ? voice.Speed : voice.Pitch;
    const QString captionBefore = caption->text();
    // Takes the focus off the text view first, so that finding it there later shows the change
    // handed it over, and not finding it there shows that nothing did.
    w.toolbar->setFocus();

    voice.Frun = frun;
    // As the user does: one page to the right.
    slider->triggerAction(QAbstractSlider::SliderPageStepAdd);
    // Startup left 70 and 80, and a page is 10, hence 80 and 90.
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

// A save that fails must not undo or interrupt the change: the tag, the caption and the focus
// follow as usual, and reading the key afterwards gives an empty string.
void TestVoiceControls::failedWriteIgnored() {
    // A plain file where the settings folder should be: every write fails.
    QFile blocker(config_->path() + QStringLiteral("/Vocalibrum"));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    // Closing leaves the file on disk, where it keeps a folder of the same name from being
    // created.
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

// Focus that reaches a slider by mouse or by Tab goes straight back to the text view, with no
// value change needed.
void TestVoiceControls::sliderHandsFocusBack() {
    Window w;
    w.voice->startupStep();
    QVERIFY(w.showActive());
    w.toolbar->setFocus();
    // Even while startup runs: the focus handler does not look at Frun.
    w.voice->HScroll2->setFocus(Qt::MouseFocusReason);
    QVERIFY(w.textView->hasFocus());
    w.voice->HScroll1->setFocus(Qt::TabFocusReason);
    QVERIFY(w.textView->hasFocus());
}

// The inner block destroys the first window before the second is built, so the values can reach
// the second one only through the settings store.
void TestVoiceControls::restartRoundTrip() {
    {
        Window first;
        first.voice->startupStep();
        first.voice->Frun = true;
        first.voice->HScroll1->setValue(175);
        first.voice->HScroll2->setValue(95);
        first.voice->HScroll1->setValue(165); // the last value survives
    }
    Window second;
    second.voice->startupStep();
    QCOMPARE(second.voice->HScroll1->value(), 165);
    QCOMPARE(second.voice->HScroll2->value(), 95);
    QCOMPARE(second.voice->Speed, QStringLiteral("\\Spd=165\\"));
    QCOMPARE(second.voice->Pitch, QStringLiteral("\\Pit=95\\"));
}

void TestVoiceControls::accessibleSliders_data() {
    QTest::addColumn<bool>("speed");
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("minimum");
    QTest::addColumn<QString>("key");
    QTest::newRow("speed") << true << "Скорость" << 70 << "Speed";
    QTest::newRow("pitch") << false << "Тембр" << 80 << "Pit";
}

// Works the sliders through Qt's accessibility interfaces, as a screen reader would. Frun is up,
// so values set this way must reach the caption, tag and setting just as a drag does.
void TestVoiceControls::accessibleSliders() {
    QFETCH(bool, speed);
    QFETCH(QString, name);
    QFETCH(int, minimum);
    QFETCH(QString, key);

    Window w;
    w.voice->startupStep();
    QVERIFY(w.showActive());
    w.voice->Frun = true;
    VoiceSlider* slider = speed ? w.voice->HScroll1 : w.voice->HScroll2;
    QLineEdit* caption = speed ? w.voice->Text2 : w.voice->Text3;

    // Qt keeps ownership of the interface, so the test does not delete it.
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(slider);
    QCOMPARE(iface->role(), QAccessible::Slider);
    QCOMPARE(iface->text(QAccessible::Name), name);
    QVERIFY(iface->text(QAccessible::Description).startsWith(speed ? "Скорость речи" : "Высота голоса"));
    QCOMPARE(iface->text(QAccessible::Value), QString::number(slider->value()));
    QAccessibleValueInterface* value = iface->valueInterface();
    QVERIFY(value);
    QCOMPARE(value->minimumValue().toInt(), minimum);
    QCOMPARE(value->maximumValue().toInt(), 190);
    QCOMPARE(value->minimumStepSize().toInt(), 1);
    QCOMPARE(value->currentValue().toInt(), slider->value());
    QVERIFY(!iface->state().focusable); // the focus stays with the text view

    // A value set from outside is the user's change: tag, caption, setting.
    value->setCurrentValue(150);
    QCOMPARE(slider->value(), 150);
    QCOMPARE(caption->text(), name + QStringLiteral(" 150"));
    QCOMPARE(GetSetting(App, Section, key), QStringLiteral("150"));
    QCOMPARE(speed ? w.voice->Speed : w.voice->Pitch,
             (speed ? QStringLiteral("\\Spd=150\\") : QStringLiteral("\\Pit=150\\")));
    // Here an excessive value is clamped, 500 to 190, whereas setValue(191) on the slider throws.
    // Text that is not a number leaves the value alone.
    value->setCurrentValue(500);
    QCOMPARE(slider->value(), 190);
    value->setCurrentValue(QStringLiteral("быстро"));
    QCOMPARE(slider->value(), 190);

    QAccessibleActionInterface* actions = iface->actionInterface();
    QVERIFY(actions->actionNames().contains(QAccessibleActionInterface::decreaseAction()));
    // The actions move by the minimum step of 1, not by a page: 190 goes to 189, the first
    // increase returns to 190, and the second stays at the limit without an error.
    actions->doAction(QAccessibleActionInterface::decreaseAction());
    QCOMPARE(slider->value(), 189);
    actions->doAction(QAccessibleActionInterface::increaseAction());
    actions->doAction(QAccessibleActionInterface::increaseAction());
    QCOMPARE(slider->value(), 190);
    QCOMPARE(GetSetting(App, Section, key), QStringLiteral("190"));

    // The caption box beside it says whose caption it is and shows the value.
    QAccessibleInterface* captionIface = QAccessible::queryAccessibleInterface(caption);
    // The box's accessible name need only contain the caption word, while its value is the full
    // text with the number.
    QVERIFY(captionIface->text(QAccessible::Name).contains(name));
    QCOMPARE(captionIface->text(QAccessible::Value), name + QStringLiteral(" 190"));
    QVERIFY(captionIface->state().readOnly);
}

void TestVoiceControls::captionsReadWhole_data() {
    QTest::addColumn<double>("points");
    QTest::newRow("desktop default") << QApplication::font().pointSizeF();
    QTest::newRow("large desktop font") << 14.0;
    QTest::newRow("small desktop font") << 6.0;
}

// Renders the captions for values from each slider's minimum up to 190 and compares the ink in the
// box with the same text drawn without bounds. Sizes are compared rather than positions, because
// the box places the text itself.
void TestVoiceControls::captionsReadWhole() {
    QFETCH(double, points);
    QFont font = QApplication::font();
    font.setPointSizeF(points);
    DesignToolbar bar(font);
    bar.toolbar.show();
    QVERIFY(QTest::qWaitForWindowExposed(&bar.toolbar));
    // One font must serve both boxes, although they are 13 and 19 pixels high.
    QCOMPARE(bar.voice->Text2->font(), bar.voice->Text3->font());

    struct Range {
        VoiceSlider* slider;
        QLineEdit* box;
        int minimum;
    };
    for (const Range& range : {Range{bar.voice->HScroll1, bar.voice->Text2, VoiceControls::SpeedMin},
                               Range{bar.voice->HScroll2, bar.voice->Text3, VoiceControls::PitchMin}}) {
        for (int value = range.minimum; value <= 190; ++value) {
            // Has to come first in the loop: it changes the caption text that both measurements
            // below then read.
            range.slider->setValue(value);
            const QRect whole = inkOfWholeCaption(range.box);
            const QRect shown =
                inkOf(range.box->grab().toImage(), range.box->palette().color(QPalette::Base));
            // Glyphs may land half a pixel apart; a letter cut off is several pixels.
            const QString what = QStringLiteral("%1: shown %2x%3, whole %4x%5")
                                     .arg(range.box->text())
                                     .arg(shown.width())
                                     .arg(shown.height())
                                     .arg(whole.width())
                                     .arg(whole.height());
            QVERIFY2(qAbs(shown.width() - whole.width()) <= 1, qPrintable(what));
            QVERIFY2(qAbs(shown.height() - whole.height()) <= 1, qPrintable(what));
            // Requires a clear column at either edge, since ink touching it could be a letter cut
            // off there. In the 81 pixel wide speed box, with columns 0 to 80, ink may cover 1 to
            // 79.
            QVERIFY2(shown.left() > 0 && shown.right() < range.box->width() - 1, qPrintable(what));
        }
    }
    // A font small enough for the boxes is kept as it is.
    if (points <= 6.0)
        QCOMPARE(bar.voice->Text2->font().pointSizeF(), points);
}

QTEST_MAIN(TestVoiceControls)
#include "tst_voice_controls.moc"
