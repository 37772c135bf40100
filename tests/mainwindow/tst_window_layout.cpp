// The main window's layout in twips: design places, the Resize steps, refused steps passed over.
#include "controls/brisko_cool_button.h"
#include "document/status_bar.h"
#include "document/text_view.h"
#include "mainwindow/window_layout.h"
#include "reading/voice_controls.h"
#include "support/loaded_form.h"

#include <QCursor>
#include <QLabel>
#include <QMenuBar>
#include <QScrollBar>
#include <QTest>

// Each test loads its own form, so sizes and focus left by one cannot affect another. Positions
// are mostly compared in twips through WindowLayout, with pixel checks where the rounding matters.
class TestWindowLayout : public QObject {
    Q_OBJECT
private slots:
    void resizeSteps_data();
    void resizeSteps();
    void tooSmallKeepsLastSizes();
    void designPlaces();
    void menuBar();
    void toolbarMouseMoveFocusesView();
};

namespace {
// Shows the window and lets it settle into the frame the window system gives it.
void showFramed(Form1& form) {
    form.show();
    // A failed check in this helper returns from the helper alone; the calling test is marked as
    // failed but carries on.
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QTest::qWait(20);
}

// Resizes the client area to so many twips (15 a pixel on the offscreen screen).
void resizeClient(Form1& form, int widthTwips, int heightTwips) {
    QWidget* client = form.centralWidget();
    // resize() sets the height of the whole window, so what lies outside the client area, such as
    // the menu bar, is added back. For 6000 twips the client area gets exactly 400 pixels.
    const int extraHeight = form.height() - client->height();
    form.resize(widthTwips / 15, heightTwips / 15 + extraHeight);
    // Lets pending events run before returning, so callers can read the new layout at once.
    QCoreApplication::processEvents();
}
} // namespace

// The expected left edges lie at fixed distances from the right side: W less 1145, 2360, 3655 and
// 4630. For 6000 this gives 4855, 3640, 2345 and 1370; for 9000 each is 3000 larger.
void TestWindowLayout::resizeSteps_data() {
    QTest::addColumn<int>("W");
    QTest::addColumn<double>("hscroll1");
    QTest::addColumn<double>("text2");
    QTest::addColumn<double>("hscroll2");
    QTest::addColumn<double>("text3");
    // Narrow windows let the sliders and captions overlap the buttons.
    QTest::newRow("6000") << 6000 << 4855.0 << 3640.0 << 2345.0 << 1370.0;
    QTest::newRow("9000") << 9000 << 7855.0 << 6640.0 << 5345.0 << 4370.0;
}

void TestWindowLayout::resizeSteps() {
    QFETCH(int, W);
    QFETCH(double, hscroll1);
    QFETCH(double, text2);
    QFETCH(double, hscroll2);
    QFETCH(double, text3);
    LoadedForm form;
    showFramed(*form);
    resizeClient(*form, W, 6000);
    WindowLayout& layout = form->layout();
    VoiceControls& voice = form->voice();
    QCOMPARE(layout.left(voice.HScroll1), hscroll1);
    QCOMPARE(layout.left(voice.Text2), text2);
    QCOMPARE(layout.left(voice.HScroll2), hscroll2);
    QCOMPARE(layout.left(voice.Text3), text3);
    // Only left edges move.
    QCOMPARE(layout.width(voice.HScroll1), 1095.0);
    QCOMPARE(layout.twips(voice.Text2).y(), 100.0);
    // The view starts 420 twips down and is 840 shorter than the client area: 6000 - 840 = 5160
    // twips, or 344 pixels.
    QCOMPARE(layout.twips(form->RTB1), QRectF(0, 420, W, 6000 - 840));
    // Twips keep the exact place while the widget gets the nearest pixel: 4855 / 15 is 323.67, so
    // x is 324.
    QCOMPARE(voice.HScroll1->x(), int(hscroll1 / 15 + 0.5));
    QCOMPARE(form->RTB1->geometry(), QRect(0, 28, W / 15, (6000 - 840) / 15));
    // For 6000 this is 2410 / 15 = 160.67, rounded to 161 pixels.
    QCOMPARE(form->Picture2->Label1(2)->width(), qRound((W - 3570 - 20) / 15.0));
}

// At 3000 x 600 the view's height would be 600 - 840 = -240 and the file label's width 3000 - 3590
// = -590. Both keep their last values, while the slider still moves to 1855, so one refused step
// must not end the whole resize.
void TestWindowLayout::tooSmallKeepsLastSizes() {
    LoadedForm form;
    showFramed(*form);
    // A workable size comes first, to give the view and label known sizes to hold on to.
    resizeClient(*form, 6000, 6000);
    const QRect view = form->RTB1->geometry();
    const int fileLabel = form->Picture2->fileLabelWidth();
    // Less than 840 twips high and narrower than the file label's left edge: those steps are refused.
    resizeClient(*form, 3000, 600);
    QCOMPARE(form->RTB1->geometry(), view);
    QCOMPARE(form->Picture2->fileLabelWidth(), fileLabel);
    // The following steps still ran.
    QCOMPARE(form->layout().left(form->voice().HScroll1), 3000.0 - 1095 - 50);
}

// The form is neither shown nor resized by this test, so the places are those it has after
// loading.
void TestWindowLayout::designPlaces() {
    LoadedForm form;
    const WindowLayout& layout = form->layout();
    QCOMPARE(form->CB1(0)->geometry(), QRect(8, 0, 23, 23));
    QCOMPARE(form->CB1(6)->geometry(), QRect(171, 0, 23, 23));
    QCOMPARE(form->CB1(2)->toolTip(), QStringLiteral("Говорить"));
    QCOMPARE(layout.Line1().size(), size_t(10));
    // These are twips and need not be whole pixels, such as 65 / 15 = 4.33, so they are read
    // through the layout; y and height below are pixels.
    const double xs[] = {65, 80, 870, 890, 1680, 1695, 2140, 2160, 2950, 2970};
    for (int i = 0; i < 10; ++i) {
        QCOMPARE(layout.Line1()[i]->objectName(), QStringLiteral("Line1(%1)").arg(i));
        QCOMPARE(layout.left(layout.Line1()[i]), xs[i]);
        QCOMPARE(layout.Line1()[i]->y(), 2);
        QCOMPARE(layout.Line1()[i]->height(), 20);
    }
    QCOMPARE(layout.Line1()[0]->palette().color(QPalette::Window), QColor(0x80, 0x80, 0x80));
    QCOMPARE(form->windowTitle(), QStringLiteral("Vocalibrum 2.0"));
    QCOMPARE(form->centralWidget()->palette().color(QPalette::Window), QColor(Qt::black));
}

void TestWindowLayout::menuBar() {
    LoadedForm form;
    // Caption and, after a tab, the keys the item shows.
    QStringList items;
    // A lambda cannot name itself, so it receives itself as the second argument in order to
    // descend into submenus.
    const auto describe = [&items](const QMenu* menu, const auto& self) -> void {
        for (QAction* item : menu->actions()) {
            if (item->isSeparator()) {
                items << QStringLiteral("-");
                continue;
            }
            // The portable form keeps the key names the same on every platform and in every
            // language.
            const QString keys = item->shortcut().toString(QKeySequence::PortableText);
            items << (keys.isEmpty() ? item->text() : item->text() + QLatin1Char('\t') + keys);
            // A submenu's items directly follow its own caption, with nothing to mark the level:
            // the entry for the empty list comes right after the one for recent files.
            if (item->menu())
                self(item->menu(), self);
        }
    };
    // Brackets set the top captions apart from the items; the space in "[ Read]" belongs to the
    // caption.
    for (QAction* menu : form->menuBar()->actions()) {
        items << QStringLiteral("[%1]").arg(menu->text());
        describe(menu->menu(), describe);
    }
    QCOMPARE(items, (QStringList{"[Файл]",
                                 "Открыть\tCtrl+O",
                                 "Недавние файлы",
                                 "Список пуст",
                                 "Вставить из Clipboard\tCtrl+Shift+V",
                                 "Поиск\tCtrl+F",
                                 "Сохранить в аудиофайл…\tCtrl+Shift+S",
                                 "-",
                                 "Цвет фона\tCtrl+Shift+B",
                                 "Шрифт\tCtrl+Shift+F",
                                 "-",
                                 "Выход\tCtrl+Q",
                                 "[ Read]",
                                 "Говорить\tF5",
                                 "Остановить\tF6",
                                 "Пауза\tF7",
                                 "Следующий фрагмент\tAlt+Right",
                                 "Предыдущий фрагмент\tAlt+Left",
                                 "-",
                                 "Режим чтения",
                                 "По строкам\tCtrl+1",
                                 "По предложениям\tCtrl+2",
                                 "Отмечать произносимое слово\tCtrl+Shift+W",
                                 "Выключить PC по окончании",
                                 "Свойства Агента",
                                 "[Помощь]",
                                 "О программе\tF1",
                                 "About"}));
    // Both reading modes sit in the submenu in this order, and reading by sentences is the one
    // checked at the start.
    QCOMPARE(form->mnuMode->actions(), (QList<QAction*>{form->mnuline, form->mnusen}));
    QVERIFY(form->mnusen->isChecked() && !form->mnuline->isChecked() && !form->mnuEnd->isChecked());
}

void TestWindowLayout::toolbarMouseMoveFocusesView() {
    LoadedForm form;
    showFramed(*form);
    // A widget has keyboard focus only while its window is active, so the hasFocus checks depend
    // on this wait.
    QVERIFY(QTest::qWaitForWindowActive(form.form.get()));
    // The width matters: at 9000 twips the leftmost caption starts at 4370, about pixel 291, which
    // leaves x 220 free. At 6000 it would start near pixel 91 and overlap the buttons.
    resizeClient(*form, 9000, 6000);
    // Focus is put elsewhere first, so that the last check cannot pass without the mouse move.
    form->voice().Text2->setFocus();
    QVERIFY(form->voice().Text2->hasFocus());
    // The cursor over the panel's free area between the buttons and the sliders.
    QTest::mouseMove(form->windowHandle(), form->Picture1->mapTo(form.form.get(), QPoint(220, 10)));
    QTRY_VERIFY(form->RTB1->hasFocus());
}

QTEST_MAIN(TestWindowLayout)
#include "tst_window_layout.moc"
