// Listening commands on the main window with the real view and the real agent (espeak-ng, null output):
// pause and resume, skipping to the next or the previous chunk, and the mark on the word being spoken.
#include "document/text_view.h"
#include "mainwindow/listening_commands.h"
#include "mainwindow/settings_store.h"
#include "reading/end_of_text.h"
#include "reading/pronunciation_dictionary.h"
#include "reading/reading_chain.h"
#include "support/loaded_form.h"
#include "support/program_folder.h"
#include "support/started_form.h"
#include "support/temporary_config.h"

#include <QAction>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

namespace {

const QString Tags = QStringLiteral("\\Spd=70\\\\Pit=80\\");

// Sentences: [0,5) [5,10) [10,15) and the last, [15,31), without a full stop. Lines: [0,17) [17,25),
// the empty [25,27) and the last, [27,31).
const QString Text = QStringLiteral("Один. Два. Три.\r\nЧетыре\r\n\r\nПять");

// The text of the last request, without its tags.
QString lastSpoken(const LoadedForm& form) {
    QString spoken = form.requests.last();
    if (spoken.startsWith(Tags))
        spoken.remove(0, Tags.size());
    for (const QString& mark : {ReadingChain::MoreTextMark, ReadingChain::LastChunkMark}) {
        if (spoken.endsWith(mark))
            spoken.chop(mark.size());
    }
    return spoken;
}

void setDictionary(Form1& form, const QStringList& entries) {
    PronunciationDictionary& dictionary = form.dictionary();
    dictionary.DictWords.clear();
    dictionary.DictReplacements.clear();
    for (const QString& entry : entries) {
        dictionary.DictWords << entry.section(u'=', 0, 0);
        dictionary.DictReplacements << entry.section(u'=', 1);
    }
}

// What the chain marks as spoken, with the chunk on show at the time.
struct Marks {
    explicit Marks(LoadedForm& form) {
        QObject::connect(&form->chain(), &ReadingChain::wordSpoken, [this, &form](int from, int to) {
            if (from < 0)
                return;
            TextView& view = *form->RTB1;
            // The last chunk is not selected; it runs from the caret to the end.
            const int chunkEnd =
                view.SelLength() > 0 ? view.SelStart() + view.SelLength() : view.textLength();
            marks.append({from, to, view.SelStart(), chunkEnd, view.textBetween(from, to)});
            inView.append(view.wordMark());
        });
    }
    struct Mark {
        int from, to, chunkStart, chunkEnd;
        QString text;
    };
    QList<Mark> marks;
    QList<std::pair<int, int>> inView;
};

} // namespace

class TestListening : public QObject {
    Q_OBJECT
private slots:
    void skipLandsOnTheRightChunk_data();
    void skipLandsOnTheRightChunk();
    void skippedChunkSendsNoLateBookmark();
    void keysWhileReading();
    void placeStoredWhilePausedIsTheChunkStart();
    void spokenWordsAreWordsOfTheView_data();
    void spokenWordsAreWordsOfTheView();
    void wordMarksFollowTheReading();
    void markingCanBeTurnedOff();
    void viewScrollsToTheWord();
};

void TestListening::skipLandsOnTheRightChunk_data() {
    QTest::addColumn<bool>("byLines");
    QTest::addColumn<int>("caret");
    QTest::addColumn<QString>("commands"); // n next, p previous, l switch to lines
    QTest::addColumn<int>("start");        // of the chunk read then; -1 when the text ended
    QTest::addColumn<QString>("spoken");

    QTest::newRow("sentences: next") << false << 0 << "n" << 5 << " два.";
    QTest::newRow("sentences: next twice") << false << 0 << "nn" << 10 << " три.";
    QTest::newRow("sentences: next to the last") << false << 10 << "n" << 15 << "\r\nчетыре\r\n\r\nпять";
    QTest::newRow("sentences: next at the last ends the text") << false << 15 << "n" << -1 << QString();
    QTest::newRow("sentences: previous at the first reads it again") << false << 0 << "p" << 0 << "один.";
    QTest::newRow("sentences: previous") << false << 10 << "p" << 5 << " два.";
    QTest::newRow("sentences: previous from the last") << false << 15 << "p" << 10 << " три.";
    QTest::newRow("sentences: previous from inside a sentence") << false << 8 << "p" << 5 << " два.";
    QTest::newRow("sentences: next, then back") << false << 5 << "np" << 5 << " два.";
    QTest::newRow("lines: next") << true << 0 << "n" << 17 << "четыре\r\n.";
    QTest::newRow("lines: next onto an empty line") << true << 17 << "n" << 25 << "\r\n.";
    QTest::newRow("lines: next at the last ends the text") << true << 27 << "n" << -1 << QString();
    QTest::newRow("lines: previous over an empty line") << true << 27 << "p" << 25 << "\r\n.";
    QTest::newRow("lines: previous") << true << 17 << "p" << 0 << "один. два. три.\r\n.";
    QTest::newRow("lines: previous at the first reads it again")
        << true << 0 << "p" << 0 << "один. два. три.\r\n.";
    QTest::newRow("mode switched while reading: next by lines")
        << false << 0 << "ln" << 5 << " два. три.\r\n.";
    QTest::newRow("mode switched while reading: previous by lines")
        << false << 17 << "lp" << 0 << "один. два. три.\r\n.";
}

void TestListening::skipLandsOnTheRightChunk() {
    QFETCH(bool, byLines);
    QFETCH(int, caret);
    QFETCH(QString, commands);
    QFETCH(int, start);
    QFETCH(QString, spoken);
    LoadedForm form;
    QVERIFY(form.loaded);
    if (byLines)
        form->mnuline->trigger();
    form->RTB1->setText(Text);
    form->RTB1->setSelStart(caret);
    form.click(2);
    // Each command comes while the chunk before it is being spoken: nothing runs in between.
    for (QChar command : commands) {
        if (command == u'n')
            form->listening().mnuNext->trigger();
        else if (command == u'p')
            form->listening().mnuPrevious->trigger();
        else
            form->mnuline->trigger();
    }
    if (start < 0) {
        QCOMPARE(form.messages.texts(), QStringList{EndOfText::Message});
        QCOMPARE(form->RTB1->SelStart(), form->RTB1->textLength());
        QVERIFY(!form->chain().reading());
        QVERIFY(!form->listening().mnuNext->isEnabled());
        QCOMPARE(form.requests.size(), 1);
        return;
    }
    QVERIFY(form->chain().reading());
    QCOMPARE(form->RTB1->SelStart(), start);
    QCOMPARE(lastSpoken(form), spoken);
    QCOMPARE(form.requests.size(), 1 + commands.count(u'n') + commands.count(u'p'));
    QVERIFY(form.messages.texts().isEmpty());
}

void TestListening::skippedChunkSendsNoLateBookmark() {
    LoadedForm form;
    QVERIFY(form.loaded);
    form->RTB1->setText(Text);
    form.click(2);
    form->listening().mnuNext->trigger();
    QVERIFY(form.waitForEndOfText());
    // The first chunk's bookmark, had it come, would have moved reading on a second time.
    QStringList spoken;
    for (QString request : form.requests)
        spoken << request.remove(Tags);
    QCOMPARE(spoken, (QStringList{"один.\\mrk=1\\", " два.\\mrk=1\\", " три.\\mrk=1\\",
                                  "\r\nчетыре\r\n\r\nпять\\mrk=2\\"}));
}

void TestListening::keysWhileReading() {
    LoadedForm form;
    QVERIFY(form.loaded);
    form->show();
    form->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(form.form.get()));
    form->RTB1->setText(Text);
    ListeningCommands& listening = form->listening();
    QVERIFY(!listening.mnuPause->isEnabled());
    form.click(2);
    QVERIFY(listening.mnuPause->isEnabled());

    QTest::keyClick(form->RTB1, Qt::Key_Space);
    QVERIFY(form->chain().paused());
    QVERIFY(form->AgentChar->paused());
    QVERIFY(listening.mnuPause->isChecked());
    QCOMPARE(form->RTB1->Text(), Text);
    QTest::keyClick(form->RTB1, Qt::Key_F7);
    QVERIFY(!form->chain().paused());
    QVERIFY(!form->AgentChar->paused());
    QVERIFY(!listening.mnuPause->isChecked());

    QTest::keyClick(form->RTB1, Qt::Key_Pause);
    QVERIFY(form->chain().paused());
    // Skipping ends the pause: reading goes on from the new chunk.
    QTest::keyClick(form->RTB1, Qt::Key_Right, Qt::AltModifier);
    QCOMPARE(form->RTB1->SelStart(), 5);
    QVERIFY(!form->chain().paused());
    QVERIFY(!form->AgentChar->paused());
    QTest::keyClick(form->RTB1, Qt::Key_Left, Qt::AltModifier);
    QCOMPARE(form->RTB1->SelStart(), 0);

    // Stopped, the keys are the view's again: the space is typed.
    form.click(3);
    QVERIFY(!listening.mnuPause->isEnabled());
    form->RTB1->setSelStart(0);
    QTest::keyClick(form->RTB1, Qt::Key_Space);
    QCOMPARE(form->RTB1->Text(), QStringLiteral(" ") + Text);
}

void TestListening::placeStoredWhilePausedIsTheChunkStart() {
    TemporaryConfig config;
    ProgramFolder folder;
    StartedForm form(folder.path());
    QVERIFY(form.load());
    form.paste(Text);
    form->RTB1->setSelStart(5);
    form->CB1_CLICKED(2);
    form->listening().mnuPause->trigger();
    QVERIFY(form->chain().paused());
    // Held for a while: the reading stays on its chunk.
    QTest::qWait(300);
    QCOMPARE(form->RTB1->SelStart(), 5);
    form->close();
    QCOMPARE(GetSetting(QStringLiteral("Vocalibrum"), QStringLiteral("Options"), QStringLiteral("Zkl")),
             QStringLiteral("5"));
}

void TestListening::spokenWordsAreWordsOfTheView_data() {
    QTest::addColumn<bool>("byLines");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("dictionary");
    QTest::addColumn<QString>("word"); // where the engine says a word starts, in the spoken chunk
    QTest::addColumn<int>("occurrence");
    QTest::addColumn<int>("length"); // the engine's rough length
    QTest::addColumn<QString>("marked");
    QTest::addColumn<int>("at"); // of the marked text in the view

    const QStringList none;
    QTest::newRow("a word") << false << "Мама мыла раму." << none << "мыла" << 0 << 4 << "мыла" << 5;
    QTest::newRow("capitals, lower-cased for speech")
        << false << "МАМА мыла раму." << none << "мама" << 0 << 4 << "МАМА" << 0;
    QTest::newRow("the engine's length 0")
        << false << "Мама мыла раму." << none << "раму" << 0 << 0 << "раму" << 10;
    QTest::newRow("the engine's length running into the next word")
        << false << "Мама мыла раму." << none << "мыла" << 0 << 9 << "мыла" << 5;
    QTest::newRow("a start inside a number")
        << false << "Было 1234 года." << none << "234" << 0 << 4 << "1234" << 5;
    QTest::newRow("a word the dictionary made longer")
        << false << "Синий, красный." << QStringList{"ый=ыйй"} << "красныйй" << 0 << 8 << "красный" << 7;
    QTest::newRow("the words that an abbreviation became")
        << true << "Это т.е. так" << QStringList{"т.е.=то есть"} << "есть" << 0 << 4 << "т.е" << 4;
    QTest::newRow("a number spelled out")
        << false << "Их 5 штук." << QStringList{"5=пять "} << "пять" << 0 << 4 << "5" << 3;
    QTest::newRow("after a word the dictionary made shorter")
        << false << "Ну-ну, ну что же." << QStringList{"ну-ну=ну"} << "что" << 0 << 3 << "что" << 10;
    QTest::newRow("one word of the view said as two")
        << false << "Итак, всё." << QStringList{"итак=и так"} << "так" << 0 << 3 << "Итак" << 0;
    QTest::newRow("a word hyphenated across a line break")
        << false << "Боль-\r\nшое слово." << none << "большое" << 0 << 7 << "Боль-\r\nшое" << 0;
    QTest::newRow("the same word again, after a longer one")
        << false << "Да, да и да." << QStringList{"и=и ещё"} << "да" << 2 << 2 << "да" << 9;
    QTest::newRow("a hyphenated word is one")
        << false << "Кто-то пришёл." << none << "кто" << 0 << 3 << "Кто-то" << 0;
    QTest::newRow("lines: a word before the appended full stop")
        << true << "Строка без точки\r\nи ещё" << none << "точки" << 0 << 5 << "точки" << 11;
    QTest::newRow("a word of the last chunk, not selected")
        << false << "Хвост без точки" << QStringList{"хвост=хвостик"} << "хвостик" << 0 << 7 << "Хвост" << 0;
}

void TestListening::spokenWordsAreWordsOfTheView() {
    QFETCH(bool, byLines);
    QFETCH(QString, text);
    QFETCH(QStringList, dictionary);
    QFETCH(QString, word);
    QFETCH(int, occurrence);
    QFETCH(int, length);
    QFETCH(QString, marked);
    QFETCH(int, at);
    LoadedForm form;
    QVERIFY(form.loaded);
    setDictionary(*form, dictionary);
    if (byLines)
        form->mnuline->trigger();
    form->RTB1->setText(text);
    form.click(2);
    const QString request = form.requests.last();
    qsizetype start = request.indexOf(word);
    for (int i = 0; i < occurrence; ++i)
        start = request.indexOf(word, start + 1);
    QVERIFY2(start >= 0, qPrintable(request));

    QSignalSpy spoken(&form->chain(), &ReadingChain::wordSpoken);
    form->chain().onWord(form->chain().request(), int(start), length);
    QCOMPARE(spoken.size(), 1);
    const int from = spoken.first().at(0).toInt(), to = spoken.first().at(1).toInt();
    QCOMPARE(form->RTB1->textBetween(from, to), marked);
    QCOMPARE(from, at);
    QCOMPARE(form->RTB1->wordMark(), std::make_pair(from, to));
    // Another request's word, or a word after the end of the reading, marks nothing.
    form->chain().onWord(form->chain().request() - 1, int(start), length);
    form.click(3);
    form->chain().onWord(form->chain().request(), int(start), length);
    QCOMPARE(spoken.size(), 2);
    QCOMPARE(spoken.last().at(0).toInt(), -1);
    QCOMPARE(form->RTB1->wordMark(), std::make_pair(-1, -1));
}

void TestListening::wordMarksFollowTheReading() {
    LoadedForm form(3.0);
    QVERIFY(form.loaded);
    // Entries that make words longer and shorter than the view has them.
    setDictionary(*form, {"итак=и так", "5=пять ", "кг=килограмм", "ну-ну=ну", "ый=ыйй"});
    const QString text = QStringLiteral("Итак, 5 кг красный. Ну-ну, сло-\r\nво второго предложения. "
                                        "Хвост без точки");
    form->RTB1->setText(text);
    Marks marks(form);
    form.click(2);
    QVERIFY(form.waitForEndOfText());

    const QStringList words{"Итак",    "5",           "кг",    "красный", "Ну-ну", "сло-\r\nво",
                            "второго", "предложения", "Хвост", "без",     "точки"};
    QStringList marked;
    int previous = -1;
    for (const Marks::Mark& mark : marks.marks) {
        QVERIFY2(words.contains(mark.text), qPrintable(mark.text));
        QVERIFY2(mark.from >= mark.chunkStart && mark.to <= mark.chunkEnd, qPrintable(mark.text));
        QVERIFY2(mark.from >= previous, qPrintable(mark.text));
        previous = mark.from;
        if (marked.isEmpty() || marked.last() != mark.text)
            marked << mark.text;
    }
    // In order, each once (a word said as two is marked while both are said).
    QCOMPARE(marked, words);
    // The view showed each mark as it came; the reading over, it shows none.
    for (qsizetype i = 0; i < marks.marks.size(); ++i)
        QCOMPARE(marks.inView.at(i), std::make_pair(marks.marks.at(i).from, marks.marks.at(i).to));
    QCOMPARE(form->RTB1->wordMark(), std::make_pair(-1, -1));
}

void TestListening::markingCanBeTurnedOff() {
    LoadedForm form(3.0);
    QVERIFY(form.loaded);
    QAction* follow = form->listening().mnuFollowWord;
    QVERIFY(follow->isChecked());
    form->RTB1->setText(
        QStringLiteral("Мама мыла раму. Рама была чистой, а мама довольной. И так каждый день, "
                       "с утра до вечера."));
    Marks marks(form);
    form.click(2);
    QVERIFY(QTest::qWaitFor([&] { return !marks.marks.isEmpty(); }, 30000));
    QVERIFY(form->RTB1->wordMark().first >= 0);
    const int selStart = form->RTB1->SelStart(), selLength = form->RTB1->SelLength();
    follow->trigger();
    QVERIFY(!follow->isChecked());
    // Gone at once, and the selection is as it was.
    QCOMPARE(form->RTB1->wordMark(), std::make_pair(-1, -1));
    QCOMPARE(form->RTB1->SelStart(), selStart);
    QCOMPARE(form->RTB1->SelLength(), selLength);
    const qsizetype before = marks.marks.size();
    QVERIFY(form.waitForEndOfText());
    QVERIFY(marks.marks.size() > before);
    for (const auto& inView : marks.inView.mid(before))
        QCOMPARE(inView, std::make_pair(-1, -1));

    // The choice is kept for the next start.
    QCOMPARE(
        GetSetting(QStringLiteral("Vocalibrum"), QStringLiteral("Listening"), QStringLiteral("FollowWord")),
        QStringLiteral("False"));
    Form1Platform platform;
    platform.messageBox = &form.messages;
    platform.powerOff = &form.powerOff;
    platform.agentOptions.output = AgentOptions::Output::Null;
    Form1 next(platform);
    QVERIFY(!next.listening().mnuFollowWord->isChecked());
}

void TestListening::viewScrollsToTheWord() {
    LoadedForm form(4.0);
    QVERIFY(form.loaded);
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form.form.get()));
    form->resize(420, 170);
    form->mnuline->trigger();
    // One long line: its chunk is far taller than the view.
    QString line;
    for (int i = 1; i <= 60; ++i)
        line += QStringLiteral("слово номер %1, ").arg(i);
    form->RTB1->setText(line + QStringLiteral("конец.\r\nВторая строка."));
    QTRY_VERIFY(form->RTB1->verticalScrollBar()->maximum() > 5);

    int checked = 0, scrolled = 0, lastValue = form->RTB1->verticalScrollBar()->value();
    QString outOfSight;
    QObject::connect(&form->chain(), &ReadingChain::wordSpoken, [&](int from, int) {
        if (from < 0)
            return;
        const QRect inSight = form->RTB1->viewport()->rect();
        const QList<QRect> rects = form->RTB1->wordMarkRects();
        ++checked;
        if (rects.isEmpty() || !inSight.contains(rects.first()))
            outOfSight = form->RTB1->textBetween(from, form->RTB1->wordMark().second);
        const int value = form->RTB1->verticalScrollBar()->value();
        scrolled += value != lastValue;
        lastValue = value;
    });
    form.click(2);
    QVERIFY(QTest::qWaitFor([&] { return checked > 60 || !outOfSight.isEmpty(); }, 60000));
    form.click(3);
    QVERIFY2(outOfSight.isEmpty(), qPrintable(outOfSight));
    QVERIFY(scrolled > 0);
}

QTEST_MAIN(TestListening)
#include "tst_listening.moc"
