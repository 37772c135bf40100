/*
 * Drives a button with the platform's pointer or through its properties, then checks the signals
 * it raised, the pixels it painted and the state it reports. Pointer tests build a Fixture, which
 * shows a window and parks the pointer off the button, and play a row's steps through its
 * PointerDriver. In the state rows an EventLog turns the signals into one string to compare. Looks
 * are read from grabbed images, where the fixture's palette makes each edge ring recognisable. The
 * persistence tests need no shown window: they pass properties through a PropertyBag and compare
 * the button that reads them.
 */
#include "controls/pointer_driver.h"

#include "controls/brisko_cool_button.h"
#include "controls/property_bag.h"
#include "core/ole_color.h"

#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <memory>

namespace {

// These must all stay different: edgeOf() and the icon checks compare exact colours, so two equal
// ones would make a raised edge, a sunken edge, the face or the icon impossible to tell apart.
const QColor kFace(200, 200, 200);
const QColor kLight(255, 255, 255);
const QColor kMidlight(230, 230, 230);
const QColor kDark(128, 128, 128);
const QColor kShadow(0, 0, 0);
const QColor kNormalIcon(220, 30, 30);
const QColor kHoverIcon(30, 30, 220);

// One flat colour lets a single pixel tell which picture is shown, and probes at the borders tell
// where it lies.
QPixmap solid(const QColor& color, int width = 16, int height = 16) {
    QPixmap picture(width, height);
    picture.fill(color);
    return picture;
}

// A window with one 23-pixel button (345 twips at 15 twips a pixel) well inside it, a normal icon, a
// plain face colour and a palette whose edge colours are told apart.
struct Fixture {
    Fixture() {
        window.resize(200, 100);
        window.move(40, 40);
        button = new BriskoCoolButton(&window);
        button->setGeometry(30, 20, 23, 23);
        // Alone in its window it would take the focus, and its focus frame would cover the looks.
        button->setFocusPolicy(Qt::NoFocus);
        QPalette colors = button->palette();
        // Without a colour group, setColor sets the role for all groups, so the edge and the
        // disabled caption find the same colours whether the button is active, inactive or
        // disabled.
        colors.setColor(QPalette::Light, kLight);
        colors.setColor(QPalette::Midlight, kMidlight);
        colors.setColor(QPalette::Dark, kDark);
        colors.setColor(QPalette::Shadow, kShadow);
        button->setPalette(colors);
        // The default caption is not empty, and its letters would lie over pixels that the tests
        // probe.
        button->setCaptionTitle(QString());
        button->setButtonBackColor(OleColor::fromRgb(kFace.red(), kFace.green(), kFace.blue()));
        button->setButtonIcon(solid(kNormalIcon));
        window.show();
        // The result is stored instead of verified here: QVERIFY only returns from the function it
        // stands in, so in a constructor it would not stop the test. Tests that use the pointer
        // verify it themselves.
        exposed = QTest::qWaitForWindowExposed(&window);
        // The driver presses through the window's handle, so it is of use only after show() has
        // created the native window.
        pointer = std::make_unique<PointerDriver>(button);
        // Starting off the button makes the first "in" step a true entry. The point is still
        // inside the window, at (130, 25) of 200 by 100.
        pointer->moveTo(kOutside);
    }

    // A row that ends with a button held must not leave it held for the next.
    ~Fixture() {
        // Held buttons are application-wide state. This body runs before the members are
        // destroyed, so the window and the driver are still there to take the release.
        for (Qt::MouseButton held : {Qt::LeftButton, Qt::RightButton}) {
            if (QGuiApplication::mouseButtons() & held)
                pointer->release(held);
        }
    }

    static constexpr QPoint kOutside{100, 5};
    // The window owns the button as its child, so the plain pointer below is never deleted by
    // hand.
    QWidget window;
    BriskoCoolButton* button = nullptr;
    std::unique_ptr<PointerDriver> pointer;
    bool exposed = false;
};

// What the control raised, in order: "move B X Y", "down B X Y", "up B X Y", "clicked", "leave", with
// the button mask and the position in twips.
struct EventLog {
    explicit EventLog(BriskoCoolButton* button) {
        // Builds one slot for each signal name, since the three mouse signals share a signature.
        // The second argument is left out of the log.
        auto record = [this](const char* name) {
            return [this, name](qint16 b, qint16, float x, float y) {
                // The default number format writes 75.0 as "75", so a move to pixel 5 at 15 twips
                // a pixel is logged as "move 0 75 75".
                entries << QStringLiteral("%1 %2 %3 %4").arg(QLatin1String(name)).arg(b).arg(x).arg(y);
            };
        };
        // The slots hold a pointer to this log but their context object is the button, so the
        // connections would outlast the log. They are kept to be cut in the destructor.
        connections = {
            QObject::connect(button, &BriskoCoolButton::MouseMove, button, record("move")),
            QObject::connect(button, &BriskoCoolButton::MouseDown, button, record("down")),
            QObject::connect(button, &BriskoCoolButton::MouseUp, button, record("up")),
            QObject::connect(button, &BriskoCoolButton::CLICKED, button,
                             [this] { entries << QStringLiteral("clicked"); }),
            QObject::connect(button, &BriskoCoolButton::OnMouseLeave, button,
                             [this] { entries << QStringLiteral("leave"); }),
        };
    }
    // The control outlives the log (the fixture releases held buttons last).
    ~EventLog() {
        // Without this, the fixture's late release could raise "clicked" and "up" into entries
        // that no longer exist.
        for (const auto& connection : connections)
            QObject::disconnect(connection);
    }
    QString text() const { return entries.join(QStringLiteral(", ")); }
    QStringList entries;
    QList<QMetaObject::Connection> connections;
};

QColor pixel(const QImage& image, int x, int y) {
    return image.pixelColor(x, y);
}

// "rest", "raised" or "sunken", from the two rings at the upper-left and lower-right corners.
QString edgeOf(const QImage& image) {
    // Corners are found from the image's own size, so this also works after the button has been
    // resized.
    const int r = image.width() - 1, b = image.height() - 1;
    const QColor corners[] = {pixel(image, 0, 0), pixel(image, 1, 1), pixel(image, r, b),
                              pixel(image, r - 1, b - 1)};
    // The order is outer then inner ring at the upper left, then outer and inner at the lower
    // right.
    auto matches = [&](const QColor& a, const QColor& b1, const QColor& c, const QColor& d) {
        return corners[0] == a && corners[1] == b1 && corners[2] == c && corners[3] == d;
    };
    if (matches(kFace, kFace, kFace, kFace))
        return QStringLiteral("rest");
    if (matches(kMidlight, kLight, kShadow, kDark))
        return QStringLiteral("raised");
    if (matches(kDark, kShadow, kLight, kMidlight))
        return QStringLiteral("sunken");
    // Any other mix comes back as the four colour names, so a failed comparison shows what was
    // painted.
    return QStringLiteral("other %1 %2 %3 %4")
        .arg(corners[0].name(), corners[1].name(), corners[2].name(), corners[3].name());
}

} // namespace

// Each test function builds its own fixture or container, so nothing passes from row to row but
// the platform's cursor and held buttons.
class TestBriskoCoolButton : public QObject {
    Q_OBJECT
private slots:
    void states_data();
    void states();
    void edgeSides_data();
    void edgeSides();
    void icon_data();
    void icon();
    void layoutCaption_data();
    void layoutCaption();
    void disabledCaptionColour();
    void designModeKeepsRaisedEdge();
    void persistenceRoundTrip();
    void defaultsWriteOnlyTheFont();
    void unusableStoredValuesKeepDefaults();
    void readAsIfSetOneByOne_data();
    void readAsIfSetOneByOne();
};

void TestBriskoCoolButton::states_data() {
    // Steps: in (5, 5), in2 (12, 14), corner (23, 23: the row and column just past the last ones),
    // past (24, 5), out, wait (several ticks), pressL/releaseL/pressR/releaseR where the pointer is,
    // directPressL/directReleaseL (events straight to the control, the cursor left outside), disable,
    // disableOnClick (the CLICKED handler disables the control, as the speak command does).
    QTest::addColumn<QString>("steps");
    QTest::addColumn<bool>("useBorders");
    QTest::addColumn<QString>("events");
    QTest::addColumn<QString>("edge");
    QTest::addColumn<bool>("hovering");
    QTest::addColumn<bool>("pressed");
    QTest::addColumn<bool>("timer");

    QTest::newRow("at rest") << "" << true << ""
                             << "rest" << false << false << false;
    QTest::newRow("hover") << "in" << true << "move 0 75 75"
                           << "raised" << true << false << true;
    // The move signal marks an entry, not a movement: it comes once, and not again until the
    // pointer has left.
    QTest::newRow("further moves raise nothing") << "in in2 in wait in2" << true << "move 0 75 75"
                                                 << "raised" << true << false << true;
    // Leaving also stops the timer, so an idle button does not keep ticking.
    QTest::newRow("leave") << "in out wait" << true << "move 0 75 75, leave"
                           << "rest" << false << false << false;
    // The second entry is logged at its own point: 12 and 14 pixels are 180 and 210 twips.
    QTest::newRow("hover again after leaving")
        << "in out wait in2" << true << "move 0 75 75, leave, move 0 180 210"
        << "raised" << true << false << true;
    // The last pixel is 22, but 23 gives 345 twips, exactly the width, and still counts as inside.
    // The next row's 24 gives 360 and is outside.
    QTest::newRow("bounds inclusive") << "in corner wait" << true << "move 0 75 75"
                                      << "raised" << true << false << true;
    QTest::newRow("one past the bound") << "in past wait" << true << "move 0 75 75, leave"
                                        << "rest" << false << false << false;
    QTest::newRow("left press") << "in pressL" << true << "move 0 75 75, down 1 75 75"
                                << "sunken" << true << true << true;
    // The click comes before the button-up, an order that handlers can rely on.
    QTest::newRow("left click") << "in pressL releaseL" << true
                                << "move 0 75 75, down 1 75 75, clicked, up 1 75 75"
                                << "raised" << true << false << true;
    // Pressed and hovering are separate: dragging off clears the hover, the edge and the timer,
    // but the button stays pressed while the mouse button is held.
    QTest::newRow("drag off") << "in pressL out wait" << true << "move 0 75 75, down 1 75 75, leave"
                              << "rest" << false << true << false;
    // A release outside clears the pressed state silently, with neither a click nor an up.
    QTest::newRow("drag off, release outside")
        << "in pressL out wait releaseL" << true << "move 0 75 75, down 1 75 75, leave"
        << "rest" << false << false << false;
    // Coming back sinks the edge again without a second down. The move now carries mask 1, as the
    // left button is held.
    QTest::newRow("drag off and back")
        << "in pressL out wait in2" << true << "move 0 75 75, down 1 75 75, leave, move 1 180 210"
        << "sunken" << true << true << true;
    // The click belongs to the place of release, so a drag that returns still counts as one.
    QTest::newRow("drag off and back, release")
        << "in pressL out wait in2 releaseL" << true
        << "move 0 75 75, down 1 75 75, leave, move 1 180 210, clicked, up 1 180 210"
        << "raised" << true << false << true;
    // The right button is reported with mask 2 but neither sinks the edge nor sets the pressed
    // state, and in the next row its release raises an up without a click.
    QTest::newRow("right press") << "in pressR" << true << "move 0 75 75, down 2 75 75"
                                 << "raised" << true << false << true;
    QTest::newRow("right click") << "in pressR releaseR" << true << "move 0 75 75, down 2 75 75, up 2 75 75"
                                 << "raised" << true << false << true;
    // With the cursor elsewhere the down is still reported, but a release without hover gives no
    // click and no up, just as after a drag off.
    QTest::newRow("release while not hovering") << "directPressL directReleaseL" << true << "down 1 75 75"
                                                << "rest" << false << false << false;
    QTest::newRow("disabled") << "disable in pressL releaseL wait" << true << ""
                              << "rest" << false << false << false;
    // Disabling redraws the face at rest, with the caption in the disabled colour; the timer goes on.
    QTest::newRow("disabled in its CLICKED, pointer stays")
        << "disableOnClick in pressL releaseL wait" << true
        << "move 0 75 75, down 1 75 75, clicked, up 1 75 75"
        << "rest" << true << false << true;
    // Even a disabled button raises its leave and stops the timer once the pointer goes, because
    // the hover began while it was enabled.
    QTest::newRow("disabled in its CLICKED, pointer leaves")
        << "disableOnClick in pressL releaseL wait out wait" << true
        << "move 0 75 75, down 1 75 75, clicked, up 1 75 75, leave"
        << "rest" << false << false << false;
    // Without borders the signals and states are the same as with them, and only the edge stays
    // away.
    QTest::newRow("no borders, hover") << "in" << false << "move 0 75 75"
                                       << "rest" << true << false << true;
    QTest::newRow("no borders, press") << "in pressL" << false << "move 0 75 75, down 1 75 75"
                                       << "rest" << true << true << true;
    QTest::newRow("no borders, drag off and back")
        << "in pressL out wait in2" << false << "move 0 75 75, down 1 75 75, leave, move 1 180 210"
        << "rest" << true << true << true;
}

void TestBriskoCoolButton::states() {
    QFETCH(QString, steps);
    QFETCH(bool, useBorders);
    QFETCH(QString, events);
    QFETCH(QString, edge);
    QFETCH(bool, hovering);
    QFETCH(bool, pressed);
    QFETCH(bool, timer);

    Fixture f;
    QVERIFY(f.exposed);
    BriskoCoolButton* button = f.button;
    button->setUseBorders(useBorders);
    PointerDriver& pointer = *f.pointer;
    // Declared after the fixture, the log is destroyed before it and so disconnects before any
    // held button is released. It also starts after the set-up, so only the steps are logged.
    EventLog log(button);

    // Empty parts are skipped, so the "at rest" row runs no step at all. A misspelt step fails the
    // row instead of passing unnoticed.
    for (const QString& step : steps.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        if (step == QLatin1String("in"))
            pointer.moveTo({5, 5});
        else if (step == QLatin1String("in2"))
            pointer.moveTo({12, 14});
        else if (step == QLatin1String("corner"))
            pointer.moveTo({23, 23});
        else if (step == QLatin1String("past"))
            pointer.moveTo({24, 5});
        else if (step == QLatin1String("out"))
            pointer.moveTo(Fixture::kOutside);
        else if (step == QLatin1String("wait"))
            PointerDriver::waitTicks();
        else if (step == QLatin1String("pressL"))
            pointer.press(Qt::LeftButton);
        else if (step == QLatin1String("releaseL"))
            pointer.release(Qt::LeftButton);
        else if (step == QLatin1String("pressR"))
            pointer.press(Qt::RightButton);
        else if (step == QLatin1String("releaseR"))
            pointer.release(Qt::RightButton);
        else if (step == QLatin1String("directPressL"))
            QTest::mousePress(button, Qt::LeftButton, {}, {5, 5});
        else if (step == QLatin1String("directReleaseL"))
            QTest::mouseRelease(button, Qt::LeftButton, {}, {5, 5});
        else if (step == QLatin1String("disable"))
            button->setEnabled(false);
        else if (step == QLatin1String("disableOnClick"))
            connect(button, &BriskoCoolButton::CLICKED, button, [button] { button->setEnabled(false); });
        else
            QFAIL(qPrintable(QStringLiteral("unknown step ") + step));
    }

    // A failed comparison ends the row, so the signals are checked first: they tell most about
    // which step went wrong.
    QCOMPARE(log.text(), events);
    QCOMPARE(edgeOf(button->grab().toImage()), edge);
    QCOMPARE(button->IsHovering(), hovering);
    QCOMPARE(button->IsPressed(), pressed);
    QCOMPARE(button->Timer1()->isActive(), timer);
}

void TestBriskoCoolButton::edgeSides_data() {
    QTest::addColumn<bool>("raised");
    QTest::addColumn<QColor>("outerUpper");
    QTest::addColumn<QColor>("innerUpper");
    QTest::addColumn<QColor>("outerLower");
    QTest::addColumn<QColor>("innerLower");

    // Between the two looks the light and dark pairs change sides, and each pair also swaps its
    // rings: kShadow is outermost when raised, kDark when sunken.
    QTest::newRow("DRAWUP") << true << kMidlight << kLight << kShadow << kDark;
    QTest::newRow("DRAWDOWN") << false << kDark << kShadow << kLight << kMidlight;
}

void TestBriskoCoolButton::edgeSides() {
    QFETCH(bool, raised);
    QFETCH(QColor, outerUpper);
    QFETCH(QColor, innerUpper);
    QFETCH(QColor, outerLower);
    QFETCH(QColor, innerLower);

    Fixture f;
    f.button->setButtonIcon(QPixmap());
    // Called directly, these draw the edge without any hover, so the test needs no pointer and no
    // exposed window.
    raised ? f.button->DRAWUP() : f.button->DRAWDOWN();
    const QImage image = f.button->grab().toImage();
    // The coordinates below hold only for one image pixel to each widget pixel; with another pixel
    // ratio the grabbed image would have a different size and fail here.
    QCOMPARE(image.size(), QSize(23, 23));
    // Middle of each side: two pixels of edge, then the face.
    QCOMPARE(pixel(image, 11, 0), outerUpper);
    QCOMPARE(pixel(image, 11, 1), innerUpper);
    QCOMPARE(pixel(image, 0, 11), outerUpper);
    QCOMPARE(pixel(image, 1, 11), innerUpper);
    QCOMPARE(pixel(image, 11, 22), outerLower);
    QCOMPARE(pixel(image, 11, 21), innerLower);
    QCOMPARE(pixel(image, 22, 11), outerLower);
    QCOMPARE(pixel(image, 21, 11), innerLower);
    // The edge takes pixels 0 and 1 and pixels 21 and 22, so (2, 2) and (20, 20) are the first of
    // the face.
    QCOMPARE(pixel(image, 2, 2), kFace);
    QCOMPARE(pixel(image, 20, 20), kFace);
    // The lower-right colour owns the far corners.
    QCOMPARE(pixel(image, 22, 0), outerLower);
    QCOMPARE(pixel(image, 0, 22), outerLower);

    // Another redraw takes the edge away.
    f.button->Resize();
    QCOMPARE(edgeOf(f.button->grab().toImage()), QStringLiteral("rest"));
}

void TestBriskoCoolButton::icon_data() {
    QTest::addColumn<bool>("hoverIcon");
    QTest::addColumn<QString>("steps");
    QTest::addColumn<QColor>("shown");
    QTest::addColumn<QPoint>("at");

    // 16 pixels high in 23: (345 - 240) / 2 = 52.5 twips, 3.5 pixels, drawn at 4; left 45 twips, 3 pixels.
    QTest::newRow("at rest") << true << "" << kNormalIcon << QPoint(3, 4);
    QTest::newRow("hover icon shown") << true << "in" << kHoverIcon << QPoint(3, 4);
    // A press moves the icon one pixel right and down, from (3, 4) to (4, 5).
    QTest::newRow("hover icon pressed") << true << "in press" << kHoverIcon << QPoint(4, 5);
    QTest::newRow("hover icon after leaving") << true << "in out" << kNormalIcon << QPoint(3, 4);
    QTest::newRow("hover icon after a click") << true << "in press release" << kHoverIcon << QPoint(3, 4);
    // Without a hover picture the normal one stays through hover and press, but the press still
    // moves it.
    QTest::newRow("no hover icon, hovering") << false << "in" << kNormalIcon << QPoint(3, 4);
    QTest::newRow("no hover icon, pressed") << false << "in press" << kNormalIcon << QPoint(4, 5);
    // Dragging off restores both picture and place, although the mouse button is still held.
    QTest::newRow("pressed, dragged off") << true << "in press out" << kNormalIcon << QPoint(3, 4);
}

void TestBriskoCoolButton::icon() {
    QFETCH(bool, hoverIcon);
    QFETCH(QString, steps);
    QFETCH(QColor, shown);
    QFETCH(QPoint, at);

    Fixture f;
    QVERIFY(f.exposed);
    if (hoverIcon)
        f.button->setButtonIcon_MouseMove(solid(kHoverIcon));
    for (const QString& step : steps.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        if (step == QLatin1String("in"))
            f.pointer->moveTo({8, 8});
        else if (step == QLatin1String("out"))
            f.pointer->moveTo(Fixture::kOutside);
        else if (step == QLatin1String("press"))
            f.pointer->press(Qt::LeftButton);
        else if (step == QLatin1String("release"))
            f.pointer->release(Qt::LeftButton);
        // Waiting after each step lets Timer1 tick, so the button has settled before the next step
        // or the checks.
        PointerDriver::waitTicks();
    }

    QCOMPARE(f.button->iconPositionPixels(), at);
    // ButtonIcon() gives the picture now shown: while hovering it returns the hover picture, not
    // the one that was set as the normal icon.
    QCOMPARE(f.button->ButtonIcon().toImage().pixelColor(0, 0), shown);
    const QImage image = f.button->grab().toImage();
    // The first and last pixel must be icon and the neighbours to the left, above and right must
    // be face, which pins the 16-pixel picture to its place. All probes lie between 2 and 20,
    // clear of the two-pixel edge that hovering draws.
    QCOMPARE(pixel(image, at.x(), at.y()), shown);
    QCOMPARE(pixel(image, at.x() + 15, at.y() + 15), shown);
    QCOMPARE(pixel(image, at.x() - 1, at.y()), kFace);
    QCOMPARE(pixel(image, at.x(), at.y() - 1), kFace);
    QCOMPARE(pixel(image, at.x() + 16, at.y() + 8), kFace);
}

void TestBriskoCoolButton::layoutCaption_data() {
    QTest::addColumn<bool>("withIcon");
    QTest::addColumn<int>("iconWidth");
    QTest::addColumn<QString>("caption");

    QTest::newRow("icon, short caption") << true << 16 << "Ab";
    // The caption follows the icon's real width: 16 gives 21, while 20 gives 25, which is already
    // past the button's right side.
    QTest::newRow("wide icon") << true << 20 << "Ab";
    QTest::newRow("no icon, short caption") << false << 0 << "Ab";
    QTest::newRow("no icon, empty caption") << false << 0 << "";
    QTest::newRow("no icon, caption wider than the control") << false << 0 << "Очень длинная подпись";
}

void TestBriskoCoolButton::layoutCaption() {
    QFETCH(bool, withIcon);
    QFETCH(int, iconWidth);
    QFETCH(QString, caption);

    Fixture f;
    f.button->setButtonIcon(withIcon ? solid(kNormalIcon, iconWidth, 16) : QPixmap());
    f.button->setCaptionTitle(caption);
    // Measuring with the button's own font keeps the expected places right whatever font the
    // machine has.
    const QFontMetrics metrics(f.button->font());
    const int cx = metrics.horizontalAdvance(caption);

    // Beside the icon: its width plus 5, 2 pixels right of an icon 3 pixels from the left.
    const int expectedX = withIcon ? iconWidth + 5 : (23 - cx) / 2;
    QCOMPARE(f.button->CaptionX(), expectedX);
    // The caption is centred by the font's full height, not by its letters: a height of 13 gives
    // 5.
    QCOMPARE(f.button->CaptionY(), (23 - metrics.height()) / 2);
    // A caption too wide is still centred and so starts left of the control. The division rounds
    // toward zero, so a width of 24 would give 0; the long caption is well beyond that.
    if (cx > 23)
        QVERIFY(f.button->CaptionX() < 0);
}

void TestBriskoCoolButton::disabledCaptionColour() {
    Fixture f;
    f.button->setButtonIcon(QPixmap());
    f.button->resize(120, 40);
    QFont font = f.button->font();
    // Smoothing blends the rims of letters with the face. Large bold strokes leave enough pixels
    // of the pure colour for the exact comparison below.
    font.setPixelSize(24);
    font.setBold(true);
    f.button->setFONT(font);
    f.button->setCaptionTitle(QStringLiteral("ШШШ"));
    const quint32 red = OleColor::fromRgb(255, 0, 0);
    f.button->setButtonTextColor(red);

    auto count = [&](const QColor& color) {
        const QImage image = f.button->grab().toImage();
        int found = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x)
                found += image.pixelColor(x, y) == color;
        }
        return found;
    };
    QVERIFY(count(Qt::red) > 20);
    // At rest no edge is drawn, so any kDark pixel could come only from the caption.
    QCOMPARE(count(kDark), 0);

    f.button->setEnabled(false);
    // Disabled, the caption takes the palette's Dark role instead of the set text colour.
    QCOMPARE(f.button->currentTextColor(), kDark);
    QCOMPARE(count(Qt::red), 0);
    QVERIFY(count(kDark) > 20);

    f.button->setEnabled(true);
    // The set colour was kept while the button was disabled and comes back without being set
    // again.
    QCOMPARE(f.button->currentTextColor(), QColor(Qt::red));
    QVERIFY(count(Qt::red) > 20);
}

void TestBriskoCoolButton::designModeKeepsRaisedEdge() {
    Fixture f;
    f.button->setDesignMode(true);
    // The edge is there without any pointer over the button.
    QCOMPARE(edgeOf(f.button->grab().toImage()), QStringLiteral("raised"));
    // A new caption and a new size both redraw the face. Outside design mode a redraw takes the
    // edge away, as edgeSides() shows, so here it must be drawn again each time.
    f.button->setCaptionTitle(QStringLiteral("x"));
    f.button->resize(30, 30);
    QCOMPARE(edgeOf(f.button->grab().toImage()), QStringLiteral("raised"));
    f.button->setDesignMode(false);
    QCOMPARE(edgeOf(f.button->grab().toImage()), QStringLiteral("rest"));
}

void TestBriskoCoolButton::persistenceRoundTrip() {
    // The container must be declared before the buttons. Destroyed first, a button leaves its
    // parent; a parent destroyed first would delete a child that lives on the stack.
    QWidget container;
    BriskoCoolButton original(&container);
    // The four pictures differ in colour, so a value stored under the wrong key would show.
    const QPixmap icon = solid(kNormalIcon), hover = solid(kHoverIcon), cursor = solid(Qt::green, 8, 8),
                  background = solid(Qt::yellow, 4, 4);
    // The font need not be installed: family() returns the name asked for, not the font that was
    // found.
    QFont font(QStringLiteral("MS Serif"));
    font.setPointSizeF(6);
    original.setButtonIcon(icon);
    original.setButtonIcon_MouseMove(hover);
    original.setCaptionTitle(QStringLiteral("Говорить"));
    original.setMouseIcon(cursor);
    original.setPicture(background);
    // From the colour to the font, each value is unlike the default, because values equal to their
    // default are not written and their keys would be missing below.
    original.setButtonBackColor(OleColor::ScrollBar);
    original.setUseBorders(false);
    original.setFONT(font);
    original.setEnabled(false);
    original.setButtonTextColor(OleColor::Navy);

    PropertyBag bag;
    original.writeProperties(bag);
    // The order of the keys is checked too. The font appears twice, under "Font" and "FONT".
    QCOMPARE(bag.keys(),
             QStringList({"ButtonIcon", "ButtonIcon_MouseMove", "CaptionTitle", "MouseIcon", "Picture",
                          "ButtonBackColor", "UseBorders", "Font", "FONT", "Enabled", "ButtonTextColor"}));

    BriskoCoolButton loaded(&container);
    loaded.readProperties(bag);
    QCOMPARE(loaded.ButtonIcon().toImage(), icon.toImage());
    QCOMPARE(loaded.ButtonIcon_MouseMove().toImage(), hover.toImage());
    QCOMPARE(loaded.CaptionTitle(), QStringLiteral("Говорить"));
    QCOMPARE(loaded.MouseIcon().toImage(), cursor.toImage());
    // Reading the stored mouse picture must also put it to use as the widget's cursor.
    QCOMPARE(loaded.cursor().shape(), Qt::BitmapCursor);
    QCOMPARE(loaded.Picture().toImage(), background.toImage());
    QCOMPARE(loaded.ButtonBackColor(), OleColor::ScrollBar);
    QCOMPARE(loaded.UseBorders(), false);
    QCOMPARE(loaded.FONT().family(), font.family());
    QCOMPARE(loaded.FONT().pointSizeF(), 6.0);
    QCOMPARE(loaded.Enabled(), false);
    // The button was read as disabled, yet the property still gives the stored colour and not the
    // one painted for the disabled state.
    QCOMPARE(loaded.ButtonTextColor(), OleColor::Navy);

    // Writing the loaded button again must choose the same keys, which shows that nothing fell
    // back to a default on the way.
    PropertyBag again;
    loaded.writeProperties(again);
    QCOMPARE(again.keys(), bag.keys());
}

void TestBriskoCoolButton::defaultsWriteOnlyTheFont() {
    QWidget container;
    BriskoCoolButton placed(&container);
    QCOMPARE(placed.CaptionTitle(), QStringLiteral("BriskoButton"));
    QCOMPARE(placed.ButtonBackColor(), OleColor::buttonFace);
    QVERIFY(placed.UseBorders());
    // An unset font is taken from the container.
    QCOMPARE(placed.FONT(), container.font());
    QCOMPARE(placed.size(), QSize(272, 98));

    PropertyBag bag;
    placed.writeProperties(bag);
    // "FONT" has no default, so the font is always kept under it.
    QCOMPARE(bag.keys(), QStringList{"FONT"});

    // An empty store gives the same control.
    BriskoCoolButton loaded(&container);
    // These are changed first so that reading has to put the defaults back; merely leaving missing
    // keys alone would fail.
    loaded.setCaptionTitle(QStringLiteral("changed"));
    loaded.setUseBorders(false);
    loaded.readProperties(PropertyBag());
    QCOMPARE(loaded.CaptionTitle(), QStringLiteral("BriskoButton"));
    QVERIFY(loaded.UseBorders());
    QVERIFY(loaded.Enabled());
    QCOMPARE(loaded.ButtonTextColor(), OleColor::Black);
}

void TestBriskoCoolButton::unusableStoredValuesKeepDefaults() {
    QWidget container;
    PropertyBag bag;
    // Text that is no truth value, no colour number and no picture must each leave the default in
    // place, without spoiling the usable "Enabled" beside them.
    bag.writeProperty(QStringLiteral("UseBorders"), QStringLiteral("perhaps"));
    bag.writeProperty(QStringLiteral("ButtonBackColor"), QStringLiteral("grey"));
    bag.writeProperty(QStringLiteral("Enabled"), QStringLiteral("False"));
    bag.writeProperty(QStringLiteral("ButtonIcon"), QStringLiteral("not a picture"));

    BriskoCoolButton loaded(&container);
    loaded.readProperties(bag);
    QVERIFY(loaded.UseBorders());
    QCOMPARE(loaded.ButtonBackColor(), OleColor::buttonFace);
    // Values stored as text still convert.
    QVERIFY(!loaded.Enabled());
    QVERIFY(loaded.ButtonIcon().isNull());
}

void TestBriskoCoolButton::readAsIfSetOneByOne_data() {
    QTest::addColumn<QString>("caption");
    QTest::addColumn<bool>("withIcon");
    QTest::addColumn<bool>("enabled");

    QTest::newRow("toolbar button: icon, no caption") << "" << true << true;
    QTest::newRow("caption and icon") << "Шрифт" << true << true;
    QTest::newRow("caption, no icon, disabled") << "Стоп" << false << false;
    QTest::newRow("empty caption, no icon") << "" << false << true;
}

// A button that reads stored properties, as the toolbar's do, must show the face, the caption's place
// and colour and the icon's place of a button whose properties were set one by one.
void TestBriskoCoolButton::readAsIfSetOneByOne() {
    QFETCH(QString, caption);
    QFETCH(bool, withIcon);
    QFETCH(bool, enabled);

    QWidget container;
    const TwipScale scale(120, 120);
    QFont font(QStringLiteral("MS Sans Serif"));
    font.setPointSizeF(8.25);

    BriskoCoolButton stepwise(&container);
    // Both buttons get the same scale and geometry before their properties, since neither is among
    // the written keys and the bag cannot carry them over.
    stepwise.setScreenScale(scale);
    stepwise.setGeometry(10, 5, 29, 29);
    stepwise.setButtonIcon(withIcon ? solid(kNormalIcon) : QPixmap());
    stepwise.setCaptionTitle(caption);
    stepwise.setButtonBackColor(OleColor::ScrollBar);
    stepwise.setFONT(font);
    // In the disabled row the text colour is set after disabling, so currentTextColor() below
    // checks that reading reaches the same painted colour.
    stepwise.setEnabled(enabled);
    stepwise.setButtonTextColor(OleColor::Navy);
    PropertyBag bag;
    stepwise.writeProperties(bag);

    auto loaded = std::make_unique<BriskoCoolButton>(&container);
    loaded->setScreenScale(scale);
    loaded->setGeometry(10, 5, 29, 29);
    loaded->readProperties(bag);

    // The look is compared as a whole first, then the places and the colour that it was drawn
    // from.
    QCOMPARE(loaded->face(), stepwise.face());
    QCOMPARE(loaded->CaptionX(), stepwise.CaptionX());
    QCOMPARE(loaded->CaptionY(), stepwise.CaptionY());
    QCOMPARE(loaded->currentTextColor(), stepwise.currentTextColor());
    QCOMPARE(loaded->iconPositionPixels(), stepwise.iconPositionPixels());
    QCOMPARE(loaded->SavedIconTop(), stepwise.SavedIconTop());
}

QTEST_MAIN(TestBriskoCoolButton)
#include "tst_brisko_cool_button.moc"
