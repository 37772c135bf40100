#pragma once

// Exports with the real engine hosts into temporary folders, and reads sound files back with
// libsndfile, for the tests of saving speech.

#include "export/character_voice.h"
#include "export/export_job.h"
#include "export/export_session.h"
#include "reading/pronunciation_dictionary.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <cmath>
#include <sndfile.h>
#include <vector>

// Sentences of a fixture book, a few seconds of speech each, no two alike.
inline QString fixtureBook(int sentences = 6) {
    static const QStringList parts = {
        QStringLiteral("Вечером над рекой поднимался густой туман."),
        QStringLiteral("Старый мельник сидел у окна и слушал, как шумит вода."),
        QStringLiteral("Дети бежали домой по мокрой траве."),
        QStringLiteral("Где-то далеко за лесом лаяла собака."),
        QStringLiteral("В доме пахло хлебом и сушёными травами."),
        QStringLiteral("Ночь выдалась тихой и звёздной."),
    };
    QStringList text;
    for (int i = 0; i < sentences; ++i)
        text << (i < parts.size()
                     ? parts[i]
                     : parts[i % parts.size()].chopped(1) + QStringLiteral(", в %1 раз.").arg(i));
    return text.join(QStringLiteral(" "));
}

struct ExportFixture {
    QTemporaryDir folder;
    QTemporaryDir cache;
    PronunciationDictionary dictionary;

    ExportFixture() {
        dictionary.Load(QCoreApplication::applicationDirPath() + QStringLiteral("/glukdig.txt"));
    }

    QString path(const QString& name) const { return folder.filePath(name); }

    // A job as the command line makes it, with the program's character and dictionary.
    ExportJob job(const QString& text, const QString& target, AudioFormat format = AudioFormat::Wav) {
        ExportJob job;
        job.text = BookText(text);
        const PronunciationDictionary copy = dictionary;
        job.applyDictionary = [copy](const QString& chunk, bool& cut, SpokenTextMap&) {
            // Where the words came from matters to the window's word mark only.
            return copy.apply(chunk, &cut);
        };
        job.voice = characterVoice(QCoreApplication::applicationDirPath() + QStringLiteral("/invisible.acs"),
                                   folder.filePath(QStringLiteral("agent.ini")));
        job.output.target = target;
        job.output.format = format;
        job.output.quality = AudioFormats::defaultQuality(format);
        job.jobs = 2;
        job.cacheRoot = cache.path();
        return job;
    }

    // Runs the export to its end.
    static ExportSummary run(ExportJob job) {
        ExportSession session(std::move(job));
        return run(session);
    }
    static ExportSummary run(ExportSession& session) {
        QSignalSpy finished(&session, &ExportSession::finished);
        session.start();
        if (!finished.wait(120000))
            return {};
        return finished.takeFirst().at(0).value<ExportSummary>();
    }

    // Every entry of the folder, hidden ones included.
    QStringList entries() const {
        return QDir(folder.path())
            .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
    }
};

// A sound file as libsndfile reads it back.
struct SoundFile {
    bool opened = false;
    int rate = 0;
    int channels = 0;
    std::vector<qint16> samples;
    QString title;
    QString software;
    QString track;

    explicit SoundFile(const QString& path) {
        SF_INFO info{};
        SNDFILE* file = sf_open(QFile::encodeName(path).constData(), SFM_READ, &info);
        if (!file)
            return;
        opened = true;
        rate = info.samplerate;
        channels = info.channels;
        samples.resize(size_t(info.frames) * size_t(info.channels));
        samples.resize(size_t(sf_read_short(file, samples.data(), sf_count_t(samples.size()))));
        const auto text = [file](int kind) {
            return QString::fromUtf8(sf_get_string(file, kind));
        };
        title = text(SF_STR_TITLE);
        software = text(SF_STR_SOFTWARE);
        track = text(SF_STR_TRACKNUMBER);
        sf_close(file);
    }
    double seconds() const { return rate > 0 ? double(samples.size()) / rate : 0.0; }
    double rms() const {
        double sum = 0;
        for (qint16 sample : samples)
            sum += double(sample) * sample;
        return samples.empty() ? 0.0 : std::sqrt(sum / double(samples.size()));
    }
};
