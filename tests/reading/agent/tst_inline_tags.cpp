#include "reading/agent/inline_tags.h"

#include <QTest>

using Kind = SpeechSegment::Kind;
using Segments = QList<SpeechSegment>;

namespace {
SpeechSegment text(const QString& words) {
    return {Kind::Text, 0, words};
}
SpeechSegment speed(int value) {
    return {Kind::Speed, value, {}};
}
SpeechSegment pitch(int value) {
    return {Kind::Pitch, value, {}};
}
SpeechSegment mark(int value) {
    return {Kind::Mark, value, {}};
}
} // namespace

namespace QTest {
template <> char* toString(const SpeechSegment& segment) {
    static const char* names[] = {"Spd", "Pit", "Text", "mrk"};
    const QString shown = segment.kind == Kind::Text
                              ? QStringLiteral("Text(%1)").arg(segment.text)
                              : QStringLiteral("%1=%2").arg(names[int(segment.kind)]).arg(segment.value);
    return qstrdup(shown.toUtf8().constData());
}
} // namespace QTest

class TestInlineTags : public QObject {
    Q_OBJECT
private slots:
    void parse_data();
    void parse();
};

void TestInlineTags::parse_data() {
    QTest::addColumn<QString>("request");
    QTest::addColumn<Segments>("segments");

    QTest::newRow("empty") << QString() << Segments{};
    QTest::newRow("plain text") << QStringLiteral("привет, мир.")
                                << Segments{text(QStringLiteral("привет, мир."))};
    QTest::newRow("speed") << QStringLiteral("\\Spd=70\\") << Segments{speed(70)};
    QTest::newRow("pitch") << QStringLiteral("\\Pit=190\\") << Segments{pitch(190)};
    QTest::newRow("mark") << QStringLiteral("\\mrk=2\\") << Segments{mark(2)};
    QTest::newRow("names in any case")
        << QStringLiteral("\\spd=1\\\\PIT=2\\\\Mrk=3\\") << Segments{speed(1), pitch(2), mark(3)};
    QTest::newRow("a reading request")
        << QStringLiteral("\\Spd=70\\\\Pit=80\\текст.\\mrk=1\\")
        << Segments{speed(70), pitch(80), text(QStringLiteral("текст.")), mark(1)};
    QTest::newRow("tags between text")
        << QStringLiteral("раз\\Spd=100\\два\\mrk=5\\три")
        << Segments{text(QStringLiteral("раз")), speed(100), text(QStringLiteral("два")), mark(5),
                    text(QStringLiteral("три"))};
    QTest::newRow("negative number") << QStringLiteral("\\mrk=-4\\") << Segments{mark(-4)};
    QTest::newRow("stopped mark is text")
        << QStringLiteral("текст3") << Segments{text(QStringLiteral("текст3"))};

    // Malformed tags and stray backslashes are spoken as they stand, and join the text around them.
    QTest::newRow("no number") << QStringLiteral("а\\Spd=\\б")
                               << Segments{text(QStringLiteral("а\\Spd=\\б"))};
    QTest::newRow("unknown name") << QStringLiteral("\\foo\\") << Segments{text(QStringLiteral("\\foo\\"))};
    QTest::newRow("unknown name with number")
        << QStringLiteral("\\Vol=5\\") << Segments{text(QStringLiteral("\\Vol=5\\"))};
    QTest::newRow("not a number") << QStringLiteral("\\Pit=8x\\")
                                  << Segments{text(QStringLiteral("\\Pit=8x\\"))};
    QTest::newRow("spaces in number")
        << QStringLiteral("\\Pit= 8\\") << Segments{text(QStringLiteral("\\Pit= 8\\"))};
    QTest::newRow("plus sign") << QStringLiteral("\\Pit=+8\\")
                               << Segments{text(QStringLiteral("\\Pit=+8\\"))};
    QTest::newRow("beyond 32 bits") << QStringLiteral("\\mrk=4294967296\\")
                                    << Segments{text(QStringLiteral("\\mrk=4294967296\\"))};
    QTest::newRow("unclosed") << QStringLiteral("а\\mrk=1") << Segments{text(QStringLiteral("а\\mrk=1"))};
    QTest::newRow("lone backslash") << QStringLiteral("a\\b") << Segments{text(QStringLiteral("a\\b"))};
    QTest::newRow("trailing backslash") << QStringLiteral("a\\") << Segments{text(QStringLiteral("a\\"))};
    QTest::newRow("backslash before a tag")
        << QStringLiteral("\\\\mrk=1\\") << Segments{text(QStringLiteral("\\")), mark(1)};
    QTest::newRow("malformed then good")
        << QStringLiteral("\\Spd=\\Pit=90\\да")
        << Segments{text(QStringLiteral("\\Spd=")), pitch(90), text(QStringLiteral("да"))};
}

void TestInlineTags::parse() {
    QFETCH(QString, request);
    QFETCH(Segments, segments);
    QCOMPARE(parseInlineTags(request), segments);
}

QTEST_APPLESS_MAIN(TestInlineTags)
#include "tst_inline_tags.moc"
