// What the text view's hot paths cost on a 10 MB document against a 100 KB one: the steps the reading
// chain and the status bar take per chunk (caret, next delimiter, selection, its text, a sample), read
// as the chain reads, chunk after chunk, from places spread over the whole document. Every round meets
// its text not laid out yet, as reading meets each new chunk. (Revisiting the same places round after
// round, as this did before, weighed the view's kept layouts instead: it keeps those of the last blocks
// it laid out only, so on the small document every place was still laid out from an earlier round and
// on the large one none.)
//
// And the time to show a line without a break opportunity, which the toolkit alone lays out in time
// quadratic in its length (a minute for 1 MB): a 1 MB one-word line against a 1 MB line of ordinary
// prose, both one paragraph laid out whole, budget 2 (the toolkit alone: about 100); and 2 MB of one
// word against 1 MB, budget 3.2 (linear gives 2 to 2.7 here, the larger text missing the caches more;
// quadratic gives 4).

#include "document/cp1251.h"
#include "document/text_file.h"
#include "document/text_view.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextLayout>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

const QString Sentences[] = {
    QStringLiteral("Вечером над рекой поднимался туман. "),
    QStringLiteral("Старый мельник сидел у окна и слушал воду. "),
    QStringLiteral("Дети бежали домой по мокрой траве. "),
    QStringLiteral("Где-то далеко лаяла собака, "),
};

// Lines of about fifty characters, sentences running across the line ends.
QString document(int lines) {
    QString text;
    text.reserve(lines * 52);
    QString line;
    int next = 0;
    for (int i = 0; i < lines; ++i) {
        while (line.size() < 50)
            line += Sentences[next++ % std::size(Sentences)];
        text += line.left(50).trimmed();
        text += QStringLiteral("\r\n");
        line.remove(0, 50);
    }
    return text;
}

double medianMicroseconds(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Drops every block's layout, as the view drops those of blocks out of sight.
void forgetLayouts(TextView& view) {
    for (QTextBlock block = view.document()->begin(); block.isValid(); block = block.next()) {
        QTextLayout* layout = block.layout();
        if (layout->lineCount() > 0)
            layout->setText(QString());
    }
}

// Microseconds per reading step, median over rounds.
double stepCost(TextView& view) {
    const int length = view.textLength();
    // Far enough apart that their chunks never meet, on the small document too.
    constexpr int places = 20;
    constexpr int chunksPerPlace = 100;
    std::vector<double> rounds;
    qint64 sink = 0;
    for (int round = 0; round < 7; ++round) {
        forgetLayouts(view);
        QElapsedTimer timer;
        timer.start();
        int steps = 0;
        for (int place = 0; place < places; ++place) {
            int start = int(qint64(length) * place / places);
            for (int chunk = 0; chunk < chunksPerPlace && start < length; ++chunk, ++steps) {
                view.setSelStart(start);
                const int end = view.indexOf(QLatin1Char('.'), start);
                const int chunkEnd = end < 0 ? length - 1 : end;
                view.setSelLength(chunkEnd - start + 1);
                sink += view.SelText().size() + view.SelStart() + view.textBetween(start, start + 200).size();
                start = chunkEnd + 1;
            }
        }
        rounds.push_back(double(timer.nsecsElapsed()) / 1000.0 / steps);
    }
    if (sink == 42)
        std::puts("");
    return medianMicroseconds(rounds);
}

double stepCostOn(int lines) {
    TextView view;
    view.resize(800, 600);
    view.show();
    view.setText(document(lines));
    QApplication::processEvents();
    return stepCost(view);
}

double loadRatio(const QString& folder) {
    const QString path = folder + QStringLiteral("/ten.txt");
    const QByteArray bytes = cp1251Encode(document(200000));
    QFile file(path);
    // A figure of 0 would pass its budget.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
    file.close();
    std::vector<double> ours;
    std::vector<double> bare;
    for (int round = 0; round < 3; ++round) {
        {
            TextView view;
            QElapsedTimer timer;
            timer.start();
            loadTextFile(view, path, 1);
            ours.push_back(double(timer.nsecsElapsed()));
        }
        {
            QPlainTextEdit view;
            QElapsedTimer timer;
            timer.start();
            QFile in(path);
            if (!in.open(QIODevice::ReadOnly))
                qFatal("cannot read %s", qPrintable(path));
            view.setPlainText(cp1251Decode(in.readAll()));
            bare.push_back(double(timer.nsecsElapsed()));
        }
    }
    return medianMicroseconds(ours) / medianMicroseconds(bare);
}

// Milliseconds from giving a shown view the text until it has been laid out and painted.
double showMilliseconds(const QString& text) {
    TextView view;
    view.resize(800, 600);
    view.show();
    QApplication::processEvents();
    QElapsedTimer timer;
    timer.start();
    view.setText(text);
    view.repaint();
    QApplication::processEvents();
    return double(timer.nsecsElapsed()) / 1e6;
}

// The fastest of a few rounds: other work on the machine only ever adds to a round.
double fastestShowMilliseconds(const QString& text) {
    double fastest = showMilliseconds(text);
    for (int round = 1; round < 5; ++round)
        fastest = std::min(fastest, showMilliseconds(text));
    return fastest;
}

void longWordFigures() {
    constexpr int megabyte = 1024 * 1024;
    QString prose;
    prose.reserve(megabyte + 64);
    for (int next = 0; prose.size() < megabyte; ++next)
        prose += Sentences[next % std::size(Sentences)];
    prose.truncate(megabyte);
    const double proseTime = fastestShowMilliseconds(prose);
    const double word = fastestShowMilliseconds(QString(megabyte, QChar(u'ж')));
    const double doubleWord = fastestShowMilliseconds(QString(2 * megabyte, QChar(u'ж')));
    std::printf("figure: long-word-layout-1mb %.0f ms\n", word);
    std::printf("figure: long-word-layout-1mb-over-prose-1mb %.2f ratio\n", word / proseTime);
    std::printf("figure: long-word-layout-2mb-over-1mb %.2f ratio\n", doubleWord / word);
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    const double small = stepCostOn(2000);   // about 100 KB
    const double large = stepCostOn(200000); // about 10 MB
    std::printf("figure: text-view-step-100kb %.2f us\n", small);
    std::printf("figure: text-view-step-10mb %.2f us\n", large);
    std::printf("figure: text-view-indexof-10mb-over-100kb %.2f ratio\n", large / small);
    longWordFigures();
    QTemporaryDir folder;
    if (!folder.isValid())
        qFatal("no temporary folder");
    std::printf("figure: text-view-load-10mb-over-bare %.2f ratio\n", loadRatio(folder.path()));
    return 0;
}
