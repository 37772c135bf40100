/*
 * Checks the conversion between 32-bit OLE colour values and QColor. A value with the system flag
 * is an index that leads through a table to a palette role; a value with a zero top byte holds the
 * colour itself, red lowest. What fits neither form must come back as an empty optional. The
 * conversions are given a palette in which each role has its own colour, so a wrong lookup cannot
 * pass by chance.
 */
#include "core/ole_color.h"

#include <QTest>

namespace {

// Every role a colour of its own, so that a system index read from the wrong role shows.
QPalette distinctPalette() {
    // The three groups differ as well as the roles: role 1 is (11, 101, 199) when active, (0, 0,
    // 1) when inactive and (0, 1, 0) when disabled. A colour read from the wrong group therefore
    // fails too.
    QPalette palette;
    for (int role = 0; role < QPalette::NColorRoles; ++role) {
        // NoRole lies inside the range the loop runs over but stands for no colour, so it is left
        // out.
        if (role == QPalette::NoRole)
            continue;
        palette.setColor(QPalette::Active, QPalette::ColorRole(role),
                         QColor(10 + role, 100 + role, 200 - role));
        palette.setColor(QPalette::Inactive, QPalette::ColorRole(role), QColor(0, 0, role));
        palette.setColor(QPalette::Disabled, QPalette::ColorRole(role), QColor(0, role, 0));
    }
    return palette;
}

} // namespace

class TestOleColor : public QObject {
    Q_OBJECT
private slots:
    void systemColours_data();
    void systemColours();
    void plainValues_data();
    void plainValues();
    void valuesThatNameNoColour_data();
    void valuesThatNameNoColour();
};

void TestOleColor::systemColours_data() {
    QTest::addColumn<quint32>("index");
    QTest::addColumn<int>("role");

    // The position in this table is the system index, so the order matters: "scroll bar" is 0 and
    // "info background" is 24. An entry put in the middle would shift all that follow.
    const std::pair<const char*, QPalette::ColorRole> table[] = {
        {"scroll bar", QPalette::Button},
        {"desktop", QPalette::Window},
        {"active caption", QPalette::Highlight},
        {"inactive caption", QPalette::Mid},
        {"menu", QPalette::Window},
        {"window", QPalette::Base},
        {"window frame", QPalette::Shadow},
        {"menu text", QPalette::WindowText},
        {"window text", QPalette::Text},
        {"caption text", QPalette::HighlightedText},
        {"active border", QPalette::Button},
        {"inactive border", QPalette::Button},
        {"application workspace", QPalette::Dark},
        {"highlight", QPalette::Highlight},
        {"highlight text", QPalette::HighlightedText},
        {"button face", QPalette::Button},
        {"button shadow", QPalette::Dark},
        {"grey text", QPalette::PlaceholderText},
        {"button text", QPalette::ButtonText},
        {"inactive caption text", QPalette::Light},
        {"button highlight", QPalette::Light},
        {"dark shadow", QPalette::Shadow},
        {"light", QPalette::Midlight},
        {"info text", QPalette::ToolTipText},
        {"info background", QPalette::ToolTipBase},
    };
    quint32 index = 0;
    for (const auto& [name, role] : table) {
        // The index is part of the row name, as in "5 window", so a failure shows which one is
        // wrong.
        QTest::addRow("%u %s", index, name) << index << int(role);
        ++index;
    }
}

// The system colours are the active colours of the palette given, by index.
void TestOleColor::systemColours() {
    QFETCH(quint32, index);
    QFETCH(int, role);

    const QPalette palette = distinctPalette();
    // The expected role is wrapped in an optional because QCOMPARE needs the same type on both
    // sides.
    QCOMPARE(OleColor::systemRole(index), std::optional(QPalette::ColorRole(role)));
    QCOMPARE(OleColor::toColor(OleColor::SystemFlag | index, palette),
             std::optional(palette.color(QPalette::Active, QPalette::ColorRole(role))));
}

void TestOleColor::plainValues_data() {
    QTest::addColumn<quint32>("value");
    QTest::addColumn<QColor>("colour");

    // Red in the low byte.
    QTest::newRow("black") << 0x00000000u << QColor(0, 0, 0);
    QTest::newRow("red") << 0x000000FFu << QColor(255, 0, 0);
    // 16711680 is 0xFF0000, so the highest of the three colour bytes is full, and that one is
    // blue.
    QTest::newRow("blue, the stored default text colour") << 16711680u << QColor(0, 0, 255);
    QTest::newRow("navy") << OleColor::Navy << QColor(0, 0, 128);
    // Three different bytes show any swap: the low byte 0x99 is red, 0x66 green and 0x33 blue.
    QTest::newRow("three bytes") << 0x00336699u << QColor(0x99, 0x66, 0x33);
    QTest::newRow("white") << 0x00FFFFFFu << QColor(255, 255, 255);
}

// Runs each row both ways. Getting the same number back works because these values have a zero top
// byte, which a QColor could not carry.
void TestOleColor::plainValues() {
    QFETCH(quint32, value);
    QFETCH(QColor, colour);

    QCOMPARE(OleColor::toColor(value, distinctPalette()), std::optional(colour));
    QCOMPARE(OleColor::rgb(value), colour);
    QCOMPARE(OleColor::fromColor(colour), value);
    QCOMPARE(OleColor::fromRgb(colour.red(), colour.green(), colour.blue()), value);
}

void TestOleColor::valuesThatNameNoColour_data() {
    QTest::addColumn<quint32>("value");

    // 0x19 is 25, one more than the last index in the table of systemColours_data().
    QTest::newRow("first index past the table") << 0x80000019u;
    QTest::newRow("index 255") << 0x800000FFu;
    QTest::newRow("largest index") << 0xFFFFFFFFu;
    // A top byte that is neither zero nor the system flag makes the value no colour, even though
    // its low bytes are those of black.
    QTest::newRow("top byte 1") << 0x01000000u;
    QTest::newRow("top byte 0x7F") << 0x7F336699u;
}

// The callers decide what such a value does (the text view refuses it, the image button draws its face);
// a dialog record's colour has no top byte to look at.
void TestOleColor::valuesThatNameNoColour() {
    QFETCH(quint32, value);

    QCOMPARE(OleColor::toColor(value, distinctPalette()), std::nullopt);
    // Without the flag, rgb() ignores the top byte, so 0x7F336699 reads like 0x00336699. With it,
    // the rest is an index outside the table: 0x800000FF gives 255, and 0xFFFFFFFF gives
    // 0x7FFFFFFF.
    if (!OleColor::isSystem(value))
        QCOMPARE(OleColor::rgb(value), OleColor::rgb(value & 0x00FFFFFFu));
    else
        QCOMPARE(OleColor::systemRole(value & ~OleColor::SystemFlag), std::nullopt);
}

QTEST_MAIN(TestOleColor)
#include "tst_ole_color.moc"
