// The reading chain driven through the main window's commands, with the real text view and the real
// speech agent (espeak-ng, null output).
#include "document/text_view.h"
#include "reading/end_of_text.h"
#include "reading/reading_chain.h"
#include "support/loaded_form.h"

#include "controls/brisko_cool_button.h"
#include "reading/power_off_countdown.h"
#include "reading/pronunciation_dictionary.h"

#include <QAbstractButton>
#include <QMessageBox>
#include <QTest>

namespace {
const QString S = QStringLiteral("\\Spd=70\\\\Pit=80\\");
const QString More = QStringLiteral("\\mrk=1\\");
const QString Last = QStringLiteral("\\mrk=2\\");

// Two sentences on three lines, one word hyphenated across a line break, a last line without a ".".
const QString Fixture =
    QStringLiteral("Первое предложение. Второе пере-\r\nнесённое Слово.\r\nХвост без точки");
} // namespace

class TestReadingChain : public QObject {
    Q_OBJECT
private slots:
    void readsWholeText_data();
    void readsWholeText();
    void ellipsisFromBookmarkIsSpokenAsSpace();
    void commandsDisabledWhileReading();
    void stopThenSpeakRereadsInterruptedChunk();
    void lateBookmarkAfterStopEndsTheChain();
    void caretAtEndEndsAtOnce_data();
    void caretAtEndEndsAtOnce();
    void switchingModeMidReading();
    void endOfTextSwitchesOffWhenAsked_data();
    void endOfTextSwitchesOffWhenAsked();
    void engineCrashDoesNotStopReading();
    void tagsInTheTextAreNotObeyed();
    void longChunkIsReadInPieces_data();
    void longChunkIsReadInPieces();
};

void TestReadingChain::readsWholeText_data() {
    QTest::addColumn<bool>("byLines");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("sentences") << false
                               << QStringList{S + "первое предложение." + More,
                                              S + " второе перенесённое слово." + More,
                                              S + "\r\nхвост без точки" + Last};
    QTest::newRow("lines") << true
                           << QStringList{S + "первое предложение. второе пере." + More,
                                          S + "несённое слово.\r\n." + More, S + "хвост без точки." + Last};
}

void TestReadingChain::readsWholeText() {
    QFETCH(bool, byLines);
    QFETCH(QStringList, expected);
    LoadedForm form;
    QVERIFY(form.loaded);
    if (byLines)
        form->mnuline->trigger();
    QCOMPARE(form->mnuline->isChecked(), byLines);
    QCOMPARE(form->mnusen->isChecked(), !byLines);
    form->RTB1->setText(Fixture);

    form.click(2);
    QVERIFY(form.waitForEndOfText());
    QCOMPARE(form.requests, expected);
    QCOMPARE(form.messages.texts(), QStringList{EndOfText::Message});
    QCOMPARE(form.messages.shown.front().title, QStringLiteral("Vocalibrum"));
    QCOMPARE(form->RTB1->SelStart(), form->RTB1->textLength());
    QCOMPARE(form->RTB1->Text(), Fixture); // the view keeps its capitals and hyphens
    QCOMPARE(form.powerOff.requests, 0);
}

void TestReadingChain::ellipsisFromBookmarkIsSpokenAsSpace() {
    LoadedForm form;
    form->RTB1->setText(QStringLiteral("Ну... Да."));
    form.click(2);
    QVERIFY(form.waitForEndOfText());
    QCOMPARE(form.requests,
             (QStringList{S + "ну." + More, S + " " + More, S + " " + More, S + " да." + More, S + Last}));

    // From the speak command a lone "." stays ".".
    form.requests.clear();
    form.messages.shown.clear();
    form->RTB1->setSelStart(3);
    form.click(2);
    QVERIFY(form.waitForEndOfText());
    QCOMPARE(form.requests.first(), S + "." + More);
}

void TestReadingChain::commandsDisabledWhileReading() {
    LoadedForm form(1.0);
    form->RTB1->setText(QStringLiteral("Одно длинное предложение, которое читается не мгновенно. Второе."));
    form.click(2);
    for (int index : {0, 1, 2, 4, 5, 6})
        QVERIFY2(!form->CB1(index)->isEnabled(), qPrintable(QString::number(index)));
    QVERIFY(form->CB1(3)->isEnabled());
    QVERIFY(!form->Mnuopen->isEnabled() && !form->mnuPaste->isEnabled() && !form->mnuFind->isEnabled());
    QVERIFY(form->mnuEnd->isEnabled() && form->mnuline->isEnabled() && form->mnuprop->isEnabled());
    // The chunk being spoken is the selection.
    QCOMPARE(form->RTB1->SelStart(), 0);
    QCOMPARE(form->RTB1->SelText(),
             QStringLiteral("Одно длинное предложение, которое читается не мгновенно."));

    form.click(3);
    for (int index = 0; index < 7; ++index)
        QVERIFY(form->CB1(index)->isEnabled());
    QVERIFY(form->Mnuopen->isEnabled() && form->mnuPaste->isEnabled() && form->mnuFind->isEnabled());
}

void TestReadingChain::stopThenSpeakRereadsInterruptedChunk() {
    LoadedForm form(1.0);
    form->RTB1->setText(QStringLiteral("Первое предложение здесь. Второе предложение."));
    form.click(2);
    form.click(3);
    QCOMPARE(form->chain().Mark, ReadingChain::StoppedMark);
    // No bookmark of the stopped request arrives: the chain does not move on.
    QTest::qWait(1500);
    QCOMPARE(form.requests.size(), 1);
    QCOMPARE(form->RTB1->SelStart(), 0);

    form.click(2);
    QCOMPARE(form.requests.size(), 2);
    QCOMPARE(form.requests.at(1), form.requests.at(0));
    form.click(3);
}

void TestReadingChain::lateBookmarkAfterStopEndsTheChain() {
    LoadedForm form(1.0);
    form->RTB1->setText(QStringLiteral("Раз. Два. Три."));
    form.click(2);
    form.click(3);
    // A bookmark raised before the stop took effect: one more chunk, without a bookmark tag.
    form->chain().onBookmark(1);
    QCOMPARE(form.requests.last(), S + " два.3");
    QVERIFY(form->CB1(2)->isEnabled());
    form.click(3);
}

void TestReadingChain::caretAtEndEndsAtOnce_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("byLines");
    QTest::addColumn<QString>("expected");
    QTest::newRow("empty, sentences") << QString() << false << S + Last;
    QTest::newRow("empty, lines") << QString() << true << S + "." + Last;
    QTest::newRow("caret at end") << QStringLiteral("Текст.\r\n") << false << S + Last;
}

void TestReadingChain::caretAtEndEndsAtOnce() {
    QFETCH(QString, text);
    QFETCH(bool, byLines);
    QFETCH(QString, expected);
    LoadedForm form;
    if (byLines)
        form->mnuline->trigger();
    form->RTB1->setText(text);
    form->RTB1->setSelStart(form->RTB1->textLength());
    form.click(2);
    QVERIFY(form.waitForEndOfText());
    QCOMPARE(form.requests, QStringList{expected});
    QCOMPARE(form->RTB1->SelStart(), form->RTB1->textLength());
}

void TestReadingChain::switchingModeMidReading() {
    LoadedForm form(1.0);
    form->RTB1->setText(QStringLiteral("Раз. Два.\r\nТри. Четыре.\r\n"));
    form.click(2);
    QCOMPARE(form.requests.last(), S + "раз." + More);
    form->mnuline->trigger();
    QVERIFY(!form->mnusen->isChecked());
    QVERIFY(form.waitForEndOfText());
    QCOMPARE(form.requests, (QStringList{S + "раз." + More, S + " два.\r\n." + More,
                                         S + "три. четыре.\r\n." + More, S + "." + Last}));
}

void TestReadingChain::endOfTextSwitchesOffWhenAsked_data() {
    QTest::addColumn<bool>("switchOffNow");
    QTest::newRow("the user switches off at once") << true;
    QTest::newRow("the user cancels") << false;
}

void TestReadingChain::endOfTextSwitchesOffWhenAsked() {
    QFETCH(bool, switchOffNow);
    LoadedForm form;
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form.form.get()));
    form->mnuEnd->trigger();
    form->mnuEnd->trigger();
    QVERIFY(!form->mnuEnd->isChecked()); // twice leaves it as it was
    form->mnuEnd->trigger();
    form->RTB1->setText(QStringLiteral("Последнее предложение."));
    form.click(2);
    QVERIFY(form.waitForEndOfText());

    // A minute to change one's mind: the countdown is up in front of the window, the computer still on.
    auto* countdown = form->findChild<QMessageBox*>(QStringLiteral("PowerOffCountdown"));
    QVERIFY(countdown);
    QVERIFY(countdown->isVisible());
    QVERIFY(countdown->text().contains(QStringLiteral("через 60 с")));
    QCOMPARE(form.powerOff.requests, 0);
    QVERIFY(form.messages.shown.empty());
    QVERIFY(form->CB1(2)->isEnabled());

    for (QAbstractButton* button : countdown->buttons()) {
        const bool now = button->text() == CountdownPowerOff::switchOffNowCaption();
        if (now == switchOffNow) {
            QTest::mouseClick(button, Qt::LeftButton);
            break;
        }
    }
    QTRY_VERIFY(!form->findChild<QMessageBox*>(QStringLiteral("PowerOffCountdown")));
    QCOMPARE(form.powerOff.requests, switchOffNow ? 1 : 0);
    if (switchOffNow)
        QCOMPARE(form.powerOff.lastSystemFolder, form->syDir);
    QVERIFY(form.messages.shown.empty());
}

void TestReadingChain::engineCrashDoesNotStopReading() {
    LoadedForm form;
    form->mnuline->trigger();
    // This line aborts the installed engine ("stack smashing detected").
    const QString crashing = QStringLiteral("а . ").repeated(60);
    form->RTB1->setText(crashing + QStringLiteral("\r\nВторая строка.\r\nТретья строка."));
    form.click(2);
    QVERIFY(form.waitForEndOfText());
    QCOMPARE(form.requests.size(), 3);
    QCOMPARE(form.requests.at(2), S + "третья строка.." + Last);
    // The user is told once that the engine was restarted.
    QTRY_COMPARE(form.messages.shown.size(), size_t(2));
    QCOMPARE(form.messages.shown.front().icon, MessageBox::Information);
}

void TestReadingChain::tagsInTheTextAreNotObeyed() {
    LoadedForm form;
    // Obeyed, the first would end the reading at once and the second start a second chain.
    form->RTB1->setText(QStringLiteral("Раз \\mrk=2\\ два. Три \\mrk=1\\ четыре. Пять."));
    form.click(2);
    QVERIFY(form.waitForEndOfText());
    QCOMPARE(form.requests, (QStringList{S + "раз  mrk=2  два." + More, S + " три  mrk=1  четыре." + More,
                                         S + " пять." + More, S + Last}));
}

// Lines without a ".", a word hyphenated at each line's end, and words the dictionary rewrites: longer
// than the chain looks for a delimiter at once.
QString longLines(int characters) {
    QString text;
    for (int line = 0; text.size() < characters; ++line)
        text += QStringLiteral("И еще Строка %1 без точки, пере-\r\nнос\r\n").arg(line);
    return text;
}

void TestReadingChain::longChunkIsReadInPieces_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("chunkEnd"); // offset past the chunk's "."; 0: the chunk runs to the end
    QTest::addColumn<bool>("turns");   // the event loop turns between the pieces
    const int far = ReadingChain::SearchSlice + 3 * ReadingChain::PieceLength;
    const QString lines = longLines(far);
    QTest::newRow("no full stop") << lines << 0 << false;
    QTest::newRow("no full stop, loop turning") << lines << 0 << true;
    QTest::newRow("full stop far on")
        << lines + QStringLiteral("Конец. Хвост.") << int(lines.size()) + 6 << false;
    QTest::newRow("full stop far on, loop turning")
        << lines + QStringLiteral("Конец. Хвост.") << int(lines.size()) + 6 << true;
    QTest::newRow("full stop beyond a piece")
        << longLines(2 * ReadingChain::PieceLength) + QStringLiteral(". Хвост.")
        << int(longLines(2 * ReadingChain::PieceLength).size()) + 1 << false;
}

// The pieces of a long chunk, spoken one after the other, say what the chunk would say spoken whole.
void TestReadingChain::longChunkIsReadInPieces() {
    QFETCH(QString, text);
    QFETCH(int, chunkEnd);
    QFETCH(bool, turns);
    LoadedForm form;
    QVERIFY(form.loaded);
    form->RTB1->setText(text);
    form->RTB1->setSelStart(0);
    const QString piece = QStringLiteral("\\mrk=10\\");
    form.click(2);
    // Two pieces go at once; each piece heard sends the one after the next. The speech itself is not
    // waited for: each request is dropped once recorded.
    QCOMPARE(form.requests.size(), 2);
    QVERIFY(form.requests.at(0).endsWith(piece));
    for (int step = 0; step < 1000 && form.requests.constLast().endsWith(piece); ++step) {
        form->AgentChar->Stop();
        if (turns)
            QCoreApplication::processEvents();
        form->chain().onBookmark(ReadingChain::PieceMarkNumber);
    }
    QString spoken;
    for (qsizetype i = 0; i < form.requests.size(); ++i) {
        QString request = form.requests.at(i);
        QVERIFY(request.startsWith(S));
        QVERIFY2(request.size() - S.size() <= 2 * ReadingChain::PieceLength, "a piece is a piece");
        const QString mark = i + 1 < form.requests.size() ? piece : chunkEnd > 0 ? More : Last;
        QVERIFY2(request.endsWith(mark), qPrintable(request.right(20)));
        spoken += request.mid(S.size(), request.size() - S.size() - mark.size());
    }
    const QString chunk = chunkEnd > 0 ? text.left(chunkEnd) : text;
    const QString whole = form->dictionary().apply(QString(chunk).remove(QStringLiteral("-\r\n")).toLower());
    QCOMPARE(spoken.size(), whole.size());
    QVERIFY(spoken == whole);
    QVERIFY(spoken.contains(QStringLiteral(" ещё ")));
    if (chunkEnd > 0) {
        // Found once its pieces were on their way, the chunk is selected as a short one is.
        QCOMPARE(form->RTB1->SelStart(), 0);
        QCOMPARE(form->RTB1->SelLength(), chunkEnd);
        QCOMPARE(form->chain().n, chunkEnd);
        form->AgentChar->Stop();
        form->chain().onBookmark(1);
        QCOMPARE(form.requests.constLast(), S + QStringLiteral(" хвост.") + More);
    } else {
        QCOMPARE(form->chain().n, 0);
        QCOMPARE(form->RTB1->SelLength(), 0);
    }
    form.click(3);
}

QTEST_MAIN(TestReadingChain)
#include "tst_reading_chain.moc"
