// How long the pronunciation dictionary takes on one chunk, against how long that chunk takes to speak:
// a full dictionary (32767 entries) applied to a 300-character sentence, the sentence's audio
// synthesised by espeak-ng in the same run.

#include "reading/pronunciation_dictionary.h"
#include "support/full_dictionary.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QtEndian>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

const QString Chunk = QStringLiteral(
    "в начале девятнадцатого века в небольшом уездном городе жил отставной офицер, который каждое утро "
    "выходил на берег реки, смотрел на воду и вспоминал походы своей молодости, друзей, оставшихся на "
    "полях сражений, и письма, которые он так и не отправил своей сестре, жившей в далёком северном селе.");

// Seconds of audio for the text, from the WAV that espeak-ng writes (its header's sizes are not filled
// in when it writes to a pipe, so the length is taken from the bytes).
double audioSeconds(const QString& text) {
    QProcess espeak;
    espeak.start(QStringLiteral("espeak-ng"),
                 {QStringLiteral("-v"), QStringLiteral("ru"), QStringLiteral("--stdout"), text});
    if (!espeak.waitForFinished(60000) || espeak.exitCode() != 0)
        return 0.0;
    const QByteArray wav = espeak.readAllStandardOutput();
    if (wav.size() < 44 || !wav.startsWith("RIFF"))
        return 0.0;
    const quint16 channels = qFromLittleEndian<quint16>(wav.constData() + 22);
    const quint32 rate = qFromLittleEndian<quint32>(wav.constData() + 24);
    const quint16 bits = qFromLittleEndian<quint16>(wav.constData() + 34);
    const double bytesPerSecond = double(rate) * channels * (bits / 8);
    return bytesPerSecond > 0 ? (wav.size() - 44) / bytesPerSecond : 0.0;
}

// The largest dictionary, rewriting every word of the chunk.
PronunciationDictionary fullDictionary() {
    PronunciationDictionary dictionary;
    fillFullDictionary(dictionary, Chunk);
    return dictionary;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);

    const double seconds = audioSeconds(Chunk);
    if (seconds <= 0.0) {
        std::fprintf(stderr, "espeak-ng produced no audio\n");
        return 1;
    }

    const PronunciationDictionary dictionary = fullDictionary();
    QString result = dictionary.apply(Chunk); // warm up
    std::vector<qint64> times;
    for (int run = 0; run < 50; ++run) {
        QElapsedTimer timer;
        timer.start();
        result = dictionary.apply(Chunk);
        times.push_back(timer.nsecsElapsed());
    }
    std::sort(times.begin(), times.end());
    const double applySeconds = times[times.size() / 2] / 1e9;

    std::printf(
        "chunk: %lld characters, %.2f s of audio; apply: %.3f ms (median of %zu), %lld characters after\n",
        static_cast<long long>(Chunk.size()), seconds, applySeconds * 1e3, times.size(),
        static_cast<long long>(result.size()));
    std::printf("figure: dictionary-apply-over-audio %.4f percent\n", 100.0 * applySeconds / seconds);
    return 0;
}
