/*
 * Checks fitPointSize against a plain search done in the tests themselves. Each table row gives a
 * starting size and rooms measured in the application font, and the test walks down from the start
 * in half points until every caption fits or another step would pass below 6.0. The size that
 * fitPointSize returns must equal the one the walk ends on. A last test gives it a font sized in
 * pixels, which must come back with its size unchanged.
 */
#include "document/point_size_fitting.h"

#include <QFontMetrics>
#include <QTest>

class TestPointSizeFitting : public QObject {
    Q_OBJECT

private slots:
    // Qt Test pairs a slot with the one of the same name plus _data and runs it once per row, so
    // the two must be renamed together.
    void largestHalfPointStepThatFits_data();
    void largestHalfPointStepThatFits();
    void manyCaptions_data();
    void manyCaptions();
    void pixelSizedFontIsLeftAlone();
};

namespace {

// Built on the application's font, so it needs the application object that QTEST_MAIN creates
// before any test runs.
QFont sized(double points) {
    QFont font = QGuiApplication::font();
    font.setPointSizeF(points);
    return font;
}

int widthAt(const QString& text, double points) {
    return QFontMetrics(sized(points)).horizontalAdvance(text);
}

} // namespace

void TestPointSizeFitting::largestHalfPointStepThatFits_data() {
    QTest::addColumn<double>("startPoints");
    // Rooms as the width of the caption at some size, plus a few pixels, so rows hold on any font.
    QTest::addColumn<double>("roomAtPoints");
    QTest::addColumn<int>("slack");
    QTest::addColumn<bool>("secondBinds");
    // The line height the captions must keep within: the height at some size, 0 for any.
    QTest::addColumn<double>("heightAtPoints");

    const QString caption = QStringLiteral(" All Lines - 8888888");
    QTest::newRow("fits at the start") << 9.0 << 12.0 << 0 << false << 0.0;
    QTest::newRow("fits exactly at the start") << 9.0 << 9.0 << 0 << false << 0.0;
    QTest::newRow("a step down") << 9.0 << 8.5 << 0 << false << 0.0;
    // One pixel less than the width at 8.0, so 8.0 itself is refused and the walk has to go on
    // below it.
    QTest::newRow("just short of a size") << 9.0 << 8.0 << -1 << false << 0.0;
    // Steps are counted from the start, not rounded to halves: 10.75, 10.25 and so on, reaching
    // 7.25 after seven.
    QTest::newRow("quarter points") << 10.75 << 7.25 << 1 << false << 0.0;
    QTest::newRow("large start, far down") << 40.0 << 7.0 << 0 << false << 0.0;
    QTest::newRow("never fits: the least") << 14.0 << 3.0 << 0 << false << 0.0;
    // A step down would give 5.75, below 6.0, so 6.25 stays although the caption does not fit.
    QTest::newRow("under a step above the least") << 6.25 << 3.0 << 0 << false << 0.0;
    QTest::newRow("second caption binds") << 12.0 << 7.5 << 0 << true << 0.0;
    QTest::newRow("width fits, height binds") << 12.0 << 12.0 << 0 << false << 8.0;
    QTest::newRow("height fits, width binds") << 12.0 << 8.0 << 0 << false << 10.0;
}

void TestPointSizeFitting::largestHalfPointStepThatFits() {
    QFETCH(double, startPoints);
    QFETCH(double, roomAtPoints);
    QFETCH(int, slack);
    QFETCH(bool, secondBinds);
    QFETCH(double, heightAtPoints);

    const QString wide = QStringLiteral(" All Lines - 8888888");
    const QString narrow = QStringLiteral(" Sel 88888888");
    const int room = widthAt(wide, roomAtPoints) + slack;
    // The second caption gets a room that is tighter for it than the first one's is for the first.
    const int secondRoom = secondBinds ? widthAt(narrow, roomAtPoints - 2) : room;
    // Zero stands for no height limit, here and in the check below.
    const int heightRoom = heightAtPoints > 0 ? QFontMetrics(sized(heightAtPoints)).height() : 0;
    // The first caption carries no height, so a height limit reaches fitPointSize through the
    // second alone.
    const QList<CaptionRoom> captions = {{wide, room}, {narrow, secondRoom, heightRoom}};

    // Walked one half point at a time from the start, as a person fitting it by hand would.
    const auto fits = [&](double points) {
        return widthAt(wide, points) <= room && widthAt(narrow, points) <= secondRoom &&
               (heightRoom == 0 || QFontMetrics(sized(points)).height() <= heightRoom);
    };
    double expected = startPoints;
    // The next size is tested before it is taken, so the walk can end on 6.0 but not under it:
    // from 14.0 with no fit it stops at 6.0, as 5.5 is refused.
    while (!fits(expected) && expected - 0.5 >= 6.0)
        expected -= 0.5;

    const QFont fitted = fitPointSize(sized(startPoints), captions);
    // Halves and quarters are exact in binary, so the repeated subtraction adds no rounding error.
    QCOMPARE(fitted.pointSizeF(), expected);
    QCOMPARE(fitted.family(), sized(startPoints).family());
}

void TestPointSizeFitting::manyCaptions_data() {
    QTest::addColumn<double>("startPoints");
    // Each list's room: its widest caption's width at some size, plus a few pixels.
    QTest::addColumn<double>("roomAtPoints");
    QTest::addColumn<int>("slack");
    QTest::addColumn<double>("heightAtPoints");

    QTest::newRow("fits at the start") << 9.0 << 9.0 << 0 << 0.0;
    QTest::newRow("a step down") << 9.0 << 8.5 << 0 << 0.0;
    QTest::newRow("just short of a size") << 10.0 << 7.5 << -1 << 0.0;
    QTest::newRow("far down") << 20.0 << 7.0 << 1 << 0.0;
    QTest::newRow("never fits: the least") << 9.0 << 3.0 << 0 << 0.0;
    QTest::newRow("height binds") << 12.0 << 12.0 << 0 << 9.0;
}

// The voice captions: a word and every value of its slider, the widest not known before measuring.
void TestPointSizeFitting::manyCaptions() {
    QFETCH(double, startPoints);
    QFETCH(double, roomAtPoints);
    QFETCH(int, slack);
    QFETCH(double, heightAtPoints);

    QList<QStringList> lists(2);
    for (int value = 70; value <= 190; ++value)
        lists[0] << QStringLiteral("Скорость ") + QString::number(value);
    for (int value = 80; value <= 190; ++value)
        lists[1] << QStringLiteral("Тембр ") + QString::number(value);
    // Measures every caption, since in a proportional font the largest number need not be the
    // widest.
    const auto widest = [](const QStringList& list, double points) {
        int width = 0;
        for (const QString& caption : list)
            width = qMax(width, widthAt(caption, points));
        return width;
    };
    const int heightRoom = heightAtPoints > 0 ? QFontMetrics(sized(heightAtPoints)).height() : 0;
    QList<CaptionRoom> captions;
    QList<int> rooms;
    for (const QStringList& list : lists) {
        // Each list has its own room, shared by all its captions, so either list can be the one
        // that limits the size.
        rooms << widest(list, roomAtPoints) + slack;
        for (const QString& caption : list)
            captions.append({caption, rooms.last(), heightRoom});
    }

    const auto fits = [&](double points) {
        return widest(lists[0], points) <= rooms[0] && widest(lists[1], points) <= rooms[1] &&
               (heightRoom == 0 || QFontMetrics(sized(points)).height() <= heightRoom);
    };
    double expected = startPoints;
    while (!fits(expected) && expected - 0.5 >= 6.0)
        expected -= 0.5;

    QCOMPARE(fitPointSize(sized(startPoints), captions).pointSizeF(), expected);
}

void TestPointSizeFitting::pixelSizedFontIsLeftAlone() {
    QFont font = QGuiApplication::font();
    // A font sized in pixels has no point size (Qt reports -1), so there is nothing to step down
    // from; the room of 5 pixels is far too small, so any attempt at fitting would show.
    font.setPixelSize(40);
    const QFont fitted = fitPointSize(font, {{QStringLiteral("far too wide for its room"), 5}});
    QCOMPARE(fitted.pixelSize(), 40);
}

QTEST_MAIN(TestPointSizeFitting)
#include "tst_point_size_fitting.moc"
