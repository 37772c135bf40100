// A person's whole reading: a Russian text typed into the view, speak pressed, every sentence heard
// with its highlight, then "Конец текста". Real synthesis, the null output at real-time pace.
#include "document/text_view.h"
#include "reading/end_of_text.h"
#include "support/loaded_form.h"

#include <QTest>

class TestReadAloud : public QObject {
    Q_OBJECT
private slots:
    void readsTextToTheEnd();
};

void TestReadAloud::readsTextToTheEnd() {
    LoadedForm form(1.0);
    QVERIFY(form.loaded);
    const QStringList sentences{QStringLiteral("Жили-были дед да баба."),
                                QStringLiteral(" Была у них курочка Ряба."),
                                QStringLiteral(" Снесла курочка яичко, не простое — золотое.")};
    form->RTB1->setText(sentences.join(QString()));

    QStringList highlighted;
    QList<qint64> samplesAtEachChunk;
    QObject::connect(form->AgentChar, &AgentCharacter::requestAccepted, [&] {
        highlighted << form->RTB1->SelText();
        samplesAtEachChunk << form.handedSamples;
    });
    QElapsedTimer clock;
    clock.start();
    form.click(2);
    QVERIFY(form.waitForEndOfText());

    QCOMPARE(highlighted.mid(0, 3), sentences);
    // Each sentence was heard before the next was asked for: samples grew between requests.
    QCOMPARE(samplesAtEachChunk.size(), 4);
    for (int i = 1; i < samplesAtEachChunk.size(); ++i)
        QVERIFY2(samplesAtEachChunk.at(i) > samplesAtEachChunk.at(i - 1) + 22050 / 2,
                 qPrintable(QString::number(samplesAtEachChunk.at(i))));
    // Played at real-time pace: the reading took about as long as its audio.
    const double audioMs = form.handedSamples * 1000.0 / 22050;
    QVERIFY2(clock.elapsed() > audioMs * 0.7, qPrintable(QString::number(clock.elapsed())));
    QCOMPARE(form.messages.texts(), QStringList{EndOfText::Message});
    QCOMPARE(form->RTB1->SelStart(), form->RTB1->textLength());
}

QTEST_MAIN(TestReadAloud)
#include "tst_read_aloud.moc"
