/*
 * Checks the conversions between text and numbers: CInt, CLng, CSng and CBool on the way in,
 * singleToText and Str on the way out. Text that is not a number must raise error 13, and a number
 * outside the target type's range error 6. errorOf reduces a call to one number, so a table row
 * can state either the expected value or the expected error.
 */
#include "core/runtime_error.h"
#include "core/vb_conversions.h"

#include <QTest>
#include <functional>

namespace {

// The number of the RuntimeError a conversion threw, 0 when it returned.
int errorOf(const std::function<void()>& conversion) {
    // 0 stands for "returned", which works because the errors expected here have numbers other
    // than 0.
    try {
        conversion();
    } catch (const RuntimeError& error) {
        return error.number();
    }
    return 0;
}

} // namespace

class TestVbConversions : public QObject {
    Q_OBJECT
private slots:
    void integers_data();
    void integers();
    void single_data();
    void single();
    void boolean_data();
    void boolean();
    void booleanVariant();
    void toText_data();
    void toText();
    void singleRoundTrip_data();
    void singleRoundTrip();
};

// Each text goes through both CInt and CLng. Where an error column is not 0, the value beside it
// is a filler that integers() does not compare.
void TestVbConversions::integers_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("cintError");
    QTest::addColumn<int>("cint");
    QTest::addColumn<int>("clngError");
    QTest::addColumn<qint64>("clng");

    QTest::newRow("digits") << "5745" << 0 << 5745 << 0 << qint64(5745);
    QTest::newRow("spaces around") << "  80 " << 0 << 80 << 0 << qint64(80);
    QTest::newRow("plus sign") << "+12" << 0 << 12 << 0 << qint64(12);
    QTest::newRow("negative") << "-300" << 0 << -300 << 0 << qint64(-300);
    // A tie goes to the even neighbour: 2.5 gives 2 and 3.5 gives 4, while 2.51 is no tie and
    // gives 3.
    QTest::newRow("half down to even") << "2.5" << 0 << 2 << 0 << qint64(2);
    QTest::newRow("half up to even") << "3.5" << 0 << 4 << 0 << qint64(4);
    QTest::newRow("negative half to even") << "-2.5" << 0 << -2 << 0 << qint64(-2);
    QTest::newRow("not half rounds nearest") << "2.51" << 0 << 3 << 0 << qint64(3);
    QTest::newRow("fraction only") << ".5" << 0 << 0 << 0 << qint64(0);
    QTest::newRow("trailing point") << "7." << 0 << 7 << 0 << qint64(7);
    QTest::newRow("exponent") << "1.5E3" << 0 << 1500 << 0 << qint64(1500);
    // 25e-1 is 2.5, so the exponent is applied before the rounding.
    QTest::newRow("negative exponent") << "25e-1" << 0 << 2 << 0 << qint64(2);
    QTest::newRow("int max") << "32767" << 0 << 32767 << 0 << qint64(32767);
    QTest::newRow("int min") << "-32768" << 0 << -32768 << 0 << qint64(-32768);
    // Rounding comes before the range check. 32767.5 is a tie that goes to the even 32768, too
    // large for CInt but fine for CLng; in the next row -32768.5 goes to the even -32768 and fits.
    QTest::newRow("rounds past int max") << "32767.5" << 6 << 0 << 0 << qint64(32768);
    QTest::newRow("rounds back to int min") << "-32768.5" << 0 << -32768 << 0 << qint64(-32768);
    QTest::newRow("past int max") << "32768" << 6 << 0 << 0 << qint64(32768);
    QTest::newRow("colour") << "16711680" << 6 << 0 << 0 << qint64(16711680);
    QTest::newRow("long max") << "2147483647" << 6 << 0 << 0 << qint64(2147483647);
    QTest::newRow("long min") << "-2147483648" << 6 << 0 << 0 << qint64(-2147483648LL);
    QTest::newRow("past long max") << "2147483648" << 6 << 0 << 6 << qint64(0);
    // Past the range of a double too, yet well formed, so it must count as an overflow (6) and not
    // as unreadable text (13).
    QTest::newRow("huge exponent") << "1e400" << 6 << 0 << 6 << qint64(0);
    // Too small for a double: it becomes 0 without an error.
    QTest::newRow("tiny exponent") << "1e-400" << 0 << 0 << 0 << qint64(0);
    QTest::newRow("empty") << "" << 13 << 0 << 13 << qint64(0);
    QTest::newRow("spaces only") << "   " << 13 << 0 << 13 << qint64(0);
    QTest::newRow("word") << "abc" << 13 << 0 << 13 << qint64(0);
    QTest::newRow("trailing garbage") << "12px" << 13 << 0 << 13 << qint64(0);
    QTest::newRow("space inside") << "1 2" << 13 << 0 << 13 << qint64(0);
    QTest::newRow("sign only") << "-" << 13 << 0 << 13 << qint64(0);
    QTest::newRow("point only") << "." << 13 << 0 << 13 << qint64(0);
    QTest::newRow("comma separator") << "1,5" << 13 << 0 << 13 << qint64(0);
    QTest::newRow("exponent without digits") << "1e" << 13 << 0 << 13 << qint64(0);
    QTest::newRow("infinity word") << "inf" << 13 << 0 << 13 << qint64(0);
    QTest::newRow("nan word") << "nan" << 13 << 0 << 13 << qint64(0);
    QTest::newRow("hex") << "0x10" << 13 << 0 << 13 << qint64(0);
    // Only spaces are passed over at the ends; QString::trimmed() would take the tab away as well.
    QTest::newRow("tab around") << "\t5" << 13 << 0 << 13 << qint64(0);
    // As a line read with its line feed: one at the very end is passed over, nothing more.
    QTest::newRow("line feed at the end") << "12 \n" << 0 << 12 << 0 << qint64(12);
    QTest::newRow("two line feeds") << "12\n\n" << 13 << 0 << 13 << qint64(0);
    QTest::newRow("carriage return") << "12\r\n" << 13 << 0 << 13 << qint64(0);
    // The line feed must be the very last character. "12 \n" is read because the spaces stand
    // before it; here a space follows it.
    QTest::newRow("space after the line feed") << "12\n " << 13 << 0 << 13 << qint64(0);
    QTest::newRow("line feed only") << "\n" << 13 << 0 << 13 << qint64(0);
    QTest::newRow("signed point only") << "+." << 13 << 0 << 13 << qint64(0);
    QTest::newRow("exponent sign only") << "1e+" << 13 << 0 << 13 << qint64(0);
    QTest::newRow("two signs") << "+-1" << 13 << 0 << 13 << qint64(0);
    QTest::newRow("signed fraction, spaces") << " -.5e1 " << 0 << -5 << 0 << qint64(-5);
    // QChar::isDigit() is true for this character, so digits have to be checked against 0 to 9.
    QTest::newRow("arabic-indic digit") << QString(QChar(0x0665)) << 13 << 0 << 13 << qint64(0);
}

void TestVbConversions::integers() {
    QFETCH(QString, text);
    QFETCH(int, cintError);
    QFETCH(int, cint);
    QFETCH(int, clngError);
    QFETCH(qint64, clng);

    qint16 gotInt = 0;
    QCOMPARE(errorOf([&] { gotInt = CInt(text); }), cintError);
    // After an error the variable still holds its initial 0, which says nothing about the
    // conversion.
    if (cintError == 0)
        QCOMPARE(int(gotInt), cint);
    qint32 gotLong = 0;
    QCOMPARE(errorOf([&] { gotLong = CLng(text); }), clngError);
    if (clngError == 0)
        QCOMPARE(qint64(gotLong), clng);
}

void TestVbConversions::single_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("error");
    QTest::addColumn<float>("value");

    QTest::newRow("whole") << "1200" << 0 << 1200.0f;
    QTest::newRow("fraction kept") << " 1234.5 " << 0 << 1234.5f;
    QTest::newRow("negative") << "-0.25" << 0 << -0.25f;
    QTest::newRow("exponent") << "1E-05" << 0 << 1e-5f;
    // The largest finite float still passes. 1e39 in the next row fits a double but not a float,
    // so the range has to be checked against the narrower type.
    QTest::newRow("float max") << "3.4028234e38" << 0 << 3.4028234e38f;
    QTest::newRow("past float range") << "1e39" << 6 << 0.0f;
    QTest::newRow("past float range negative") << "-1e39" << 6 << 0.0f;
    QTest::newRow("not a number") << "левый" << 13 << 0.0f;
    QTest::newRow("empty") << "" << 13 << 0.0f;
}

void TestVbConversions::single() {
    QFETCH(QString, text);
    QFETCH(int, error);
    QFETCH(float, value);

    float got = 0;
    QCOMPARE(errorOf([&] { got = CSng(text); }), error);
    if (error == 0)
        QCOMPARE(got, value);
}

void TestVbConversions::boolean_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("error");
    QTest::addColumn<bool>("value");

    QTest::newRow("True") << "True" << 0 << true;
    QTest::newRow("False") << "False" << 0 << false;
    QTest::newRow("lower case") << "true" << 0 << true;
    QTest::newRow("upper case") << "FALSE" << 0 << false;
    QTest::newRow("spaces around") << "  True " << 0 << true;
    QTest::newRow("zero") << "0" << 0 << false;
    QTest::newRow("minus one") << "-1" << 0 << true;
    // 0.5 would round to 0 under half-to-even, so the text is compared with zero as a fraction and
    // not first made an integer.
    QTest::newRow("fraction") << "0.5" << 0 << true;
    QTest::newRow("zero with fraction") << "0.0" << 0 << false;
    QTest::newRow("empty") << "" << 13 << false;
    QTest::newRow("yes") << "yes" << 13 << false;
    QTest::newRow("truthy prefix") << "Truex" << 13 << false;
    QTest::newRow("russian") << "Да" << 13 << false;
}

void TestVbConversions::boolean() {
    QFETCH(QString, text);
    QFETCH(int, error);
    QFETCH(bool, value);

    // Starts as the opposite of the expected value, so the comparison can pass only if the
    // conversion's result was stored.
    bool got = !value;
    QCOMPARE(errorOf([&] { got = CBool(text); }), error);
    if (error == 0)
        QCOMPARE(got, value);
}

void TestVbConversions::booleanVariant() {
    QCOMPARE(CBool(QVariant(true)), true);
    QCOMPARE(CBool(QVariant(0)), false);
    QCOMPARE(CBool(QVariant(2.5)), true);
    QCOMPARE(CBool(QVariant(QStringLiteral("False"))), false);
    // An invalid QVariant is an error, not False.
    QCOMPARE(errorOf([] { CBool(QVariant()); }), 13);
    // QVariant can turn a list of one string into that string, so going through toString() alone
    // would read this one as True.
    QCOMPARE(errorOf([] { CBool(QVariant(QStringList{QStringLiteral("True")})); }), 13);
}

void TestVbConversions::toText_data() {
    QTest::addColumn<float>("value");
    QTest::addColumn<QString>("text");

    QTest::newRow("whole") << 5745.0f << "5745";
    QTest::newRow("negative whole") << -120.0f << "-120";
    QTest::newRow("zero") << 0.0f << "0";
    // The sign of a negative zero must not reach the text.
    QTest::newRow("negative zero") << -0.0f << "0";
    QTest::newRow("fraction") << 1234.5f << "1234.5";
    QTest::newRow("negative fraction") << -0.25f << "-0.25";
    // As a double, 0.1f is 0.10000000149...; cutting at seven significant digits hides the
    // difference.
    QTest::newRow("seven significant digits") << 0.1f << "0.1";
    QTest::newRow("rounded to seven") << 1234.567f << "1234.567";
    // The nearest float is 1234567.75, and seven digits leave no room for the fraction, so it
    // rounds to 1234568.
    QTest::newRow("fraction rounds whole") << 1234567.8f << "1234568";
    // Eight digits: a whole number is written out in full, where a plain seven-digit format would
    // switch to an exponent.
    QTest::newRow("whole past seven digits") << 16777216.0f << "16777216";
    // The exponent is written with a capital E and at least two digits, a form that CSng reads
    // back in single_data.
    QTest::newRow("tiny") << 1e-5f << "1E-05";
}

void TestVbConversions::toText() {
    QFETCH(float, value);
    QFETCH(QString, text);
    QCOMPARE(singleToText(value), text);
}

void TestVbConversions::singleRoundTrip_data() {
    QTest::addColumn<float>("value");
    QTest::newRow("geometry") << 7342.5f;
    QTest::newRow("third") << 1.0f / 3.0f;
    QTest::newRow("negative") << -15.125f;
}

void TestVbConversions::singleRoundTrip() {
    // Seven significant digits bring back a value close enough for a window edge in twips.
    QFETCH(float, value);
    // The tolerance is relative. 1/3 is written as 0.3333333, which is off by less than 1e-7,
    // while about 3.3e-7 is allowed.
    QVERIFY(qAbs(CSng(singleToText(value)) - value) <= qAbs(value) * 1e-6f);
    // The smallest 32-bit value is spelled as a difference because 2147483648 does not fit an int
    // before the minus is applied.
    QCOMPARE(CLng(Str(-2147483647 - 1)), -2147483647 - 1);
}

QTEST_GUILESS_MAIN(TestVbConversions)
#include "tst_vb_conversions.moc"
