// The text view wraps its lines exactly as a bare QPlainTextEdit of the same size does, for ordinary
// text and for lines holding runs without a break opportunity (which the view lays out itself, in time
// linear in their length; bench_text_view measures that).
#include "document/text_view.h"
#include "document/text_view_layout.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QPlainTextEdit>
#include <QTest>
#include <QTextBlock>
#include <QTextLayout>

#include <functional>

namespace {

// Lengths in the tests are built from the view's own constant, so the cases keep their relation to
// it if its value changes.
constexpr int LongRun = TextViewLayout::LongRun;

// Repeats a 43-character sentence and cuts the result to exactly the length asked for, so offsets
// into it can be computed. The cut may fall inside a word: prose(300) is seven sentences less the
// final space, while prose(100) ends right after "мельник".
QString prose(int length) {
    static const QString sentence = QStringLiteral("Старый мельник сидел у окна и слушал воду. ");
    QString text;
    while (text.size() < length)
        text += sentence;
    text.truncate(length);
    return text;
}

QString word(int length) {
    return QString(length, QChar(u'ж'));
}

// Every line of every block: block number, first character, length and top; and each block's height.
QStringList laidOut(QPlainTextEdit& view) {
    QStringList lines;
    QAbstractTextDocumentLayout* layout = view.document()->documentLayout();
    for (QTextBlock block = view.document()->begin(); block.isValid(); block = block.next()) {
        // Asked for before the lines are read, since a plain text layout may lay a block out only
        // when its rectangle is requested; until then lineCount() can be 0.
        const QRectF bounds = layout->blockBoundingRect(block);
        lines << QStringLiteral("block %1 height %2").arg(block.blockNumber()).arg(bounds.height());
        const QTextLayout* text = block.layout();
        for (int i = 0; i < text->lineCount(); ++i) {
            const QTextLine line = text->lineAt(i);
            // A line of 18 characters starting at character 20 reads "0: 20+18 at 15" if its top
            // is at 15. Start and top are relative to the block, so a difference in one paragraph
            // doesn't shift the entries of the next.
            lines << QStringLiteral("%1: %2+%3 at %4")
                         .arg(block.blockNumber())
                         .arg(line.textStart())
                         .arg(line.textLength())
                         .arg(line.y());
        }
    }
    return lines;
}

// The view and a bare QPlainTextEdit side by side, given the same size and text.
struct Pair {
    TextView view;
    QPlainTextEdit bare;

    Pair(int width, bool shown) {
        // The cast gives both list elements one type, without which the braced list has none to
        // deduce. Size is set before showing and before any text arrives, so both widgets wrap for
        // the same width from the start.
        for (QPlainTextEdit* each : {static_cast<QPlainTextEdit*>(&view), &bare}) {
            each->resize(width, 200);
            if (shown) {
                each->show();
                QVERIFY(QTest::qWaitForWindowExposed(each));
            }
        }
    }
    void setText(const QString& text) {
        view.setText(text);
        bare.setPlainText(text);
    }
    // The same change made in both.
    void change(const std::function<void(QPlainTextEdit&)>& step) {
        // The step sees both widgets as QPlainTextEdit, so one piece of code drives both and any
        // difference afterwards comes from the view.
        step(view);
        step(bare);
    }
};

} // namespace

// Lets the data table carry a function in a column; it has to stand outside any namespace and
// before the first use in addColumn and QFETCH.
Q_DECLARE_METATYPE(std::function<void(QPlainTextEdit&)>)

class TestTextViewLayout : public QObject {
    Q_OBJECT
private slots:
    void wrapsAsTheToolkit_data();
    void wrapsAsTheToolkit();
    void wrapsAsTheToolkitAfterChanges_data();
    void wrapsAsTheToolkitAfterChanges();
};

void TestTextViewLayout::wrapsAsTheToolkit_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("shown");
    QTest::addColumn<int>("longestLine"); // characters; 0: not checked

    // About 20 characters fit on a line of a view 200 pixels wide.
    QTest::newRow("prose") << prose(3 * LongRun) << true << 0;
    // The limit of 100 characters leaves wide room above the 20 or so that fit, so it catches an
    // unbroken word without depending on the exact font.
    QTest::newRow("one long word") << word(3 * LongRun) << true << 100;
    // One character past the constant, followed by a space, so ordinary wrapping has to resume
    // right after the run.
    QTest::newRow("just over the long run") << word(LongRun + 1) + QStringLiteral(" и хвост") << true << 100;
    QTest::newRow("prose, long word, prose")
        << prose(LongRun) + word(2 * LongRun) + QStringLiteral(" ") + prose(LongRun) << true << 100;
    QTest::newRow("long word among paragraphs")
        << prose(300) + QStringLiteral("\n") + word(2 * LongRun) + QStringLiteral("\n") + prose(300) << true
        << 100;
    // Six characters repeated LongRun / 3 times make about twice LongRun, with no place to break
    // although it looks like separate words.
    QTest::newRow("long run joined by no-break spaces")
        << QStringLiteral("слово\u00A0").repeated(LongRun / 3) << true << 100;
    // About three times LongRun without a space, but with a possible break after each hyphen.
    QTest::newRow("long word with hyphens") << QStringLiteral("сорок-").repeated(LongRun / 2) << true << 100;
    // The widgets are never shown here, so only agreement with the bare widget is checked, not the
    // line length.
    QTest::newRow("long word before the first show")
        << word(2 * LongRun) + QStringLiteral(" конец") << false << 0;
}

void TestTextViewLayout::wrapsAsTheToolkit() {
    QFETCH(QString, text);
    QFETCH(bool, shown);
    QFETCH(int, longestLine);

    Pair pair(200, shown);
    pair.setText(text);
    const QStringList lines = laidOut(pair.view);
    QCOMPARE(lines, laidOut(pair.bare));
    // Equality alone would also hold if both widgets left the word on one line.
    if (longestLine) {
        // A long word is broken into lines that fit, not left on one line.
        for (QTextBlock block = pair.view.document()->begin(); block.isValid(); block = block.next())
            for (int i = 0; i < block.layout()->lineCount(); ++i)
                QVERIFY(block.layout()->lineAt(i).textLength() <= longestLine);
    }
}

void TestTextViewLayout::wrapsAsTheToolkitAfterChanges_data() {
    using Step = std::function<void(QPlainTextEdit&)>;
    QTest::addColumn<Step>("step");

    QTest::newRow("narrower") << Step([](QPlainTextEdit& view) { view.resize(150, 200); });
    QTest::newRow("wider") << Step([](QPlainTextEdit& view) { view.resize(330, 200); });
    // The prose fills the first LongRun characters, so this position is 50 characters into the
    // word. The key goes through the widget's own event handling, unlike the cursor edits below.
    QTest::newRow("letter typed into the word") << Step([](QPlainTextEdit& view) {
        QTextCursor cursor = view.textCursor();
        cursor.setPosition(LongRun + 50);
        view.setTextCursor(cursor);
        QTest::keyClick(&view, Qt::Key_B);
    });
    // The space creates a break opportunity 50 characters into the word, leaving 2 * LongRun - 50
    // of its characters after it.
    QTest::newRow("space typed into the word") << Step([](QPlainTextEdit& view) {
        QTextCursor cursor = view.textCursor();
        cursor.setPosition(LongRun + 50);
        view.setTextCursor(cursor);
        QTest::keyClick(&view, Qt::Key_Space);
    });
    // Changes the character formats in the document, not the widget's font; both the wrapping and
    // the line heights have to follow.
    QTest::newRow("font of the whole text") << Step([](QPlainTextEdit& view) {
        QTextCursor all(view.document());
        all.select(QTextCursor::Document);
        QTextCharFormat format;
        format.setFontPointSize(19);
        all.mergeCharFormat(format);
    });
    // Puts a second long word into text that had been wrapped as ordinary prose.
    QTest::newRow("word pasted into the prose") << Step([](QPlainTextEdit& view) {
        QTextCursor cursor(view.document());
        cursor.setPosition(100);
        cursor.insertText(word(2 * LongRun));
    });
    // The break falls LongRun / 2 into the word, so the part kept in the first paragraph is
    // shorter than LongRun and the part moved to the second, 1.5 * LongRun, is longer.
    QTest::newRow("word split into paragraphs") << Step([](QPlainTextEdit& view) {
        QTextCursor cursor(view.document());
        cursor.setPosition(LongRun + LongRun / 2);
        cursor.insertText(QStringLiteral("\n"));
    });
}

void TestTextViewLayout::wrapsAsTheToolkitAfterChanges() {
    using Step = std::function<void(QPlainTextEdit&)>;
    QFETCH(Step, step);

    Pair pair(200, true);
    pair.setText(prose(LongRun) + word(2 * LongRun) + QStringLiteral(" ") + prose(LongRun));
    // Comparing first shows that the two agreed before the step, and makes sure there is a
    // finished layout for the step to alter.
    QCOMPARE(laidOut(pair.view), laidOut(pair.bare));
    pair.change(step);
    // Delivers events still pending after the step, so that neither widget is compared halfway
    // through an update.
    QApplication::processEvents();
    QCOMPARE(laidOut(pair.view), laidOut(pair.bare));
}

QTEST_MAIN(TestTextViewLayout)
#include "tst_text_view_layout.moc"
