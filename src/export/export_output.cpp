/*
 * Sorts the samples of one export into a single sound file or numbered parts, and its captions
 * into the subtitle files of the same part. For each chunk the caller runs beginChunk, write and
 * endChunk, and at the end finish. beginChunk opens a part when one is needed and stores the
 * chunk's start, which endChunk adds to the cue's times. The first failure stays in error_ and
 * makes these calls return false from then on. Final names are given only in finish, because the
 * number of parts decides how many digits they have.
 */
#include "export/export_output.h"

#include "export/sound_files.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

namespace {

const QString kSoftware = QStringLiteral("Vocalibrum 2.0");

} // namespace

// limit_ counts samples: 10 minutes at 22050 Hz give 10 * 60 * 22050 = 13230000. The
// multiplication runs in 64 bits, so long parts don't overflow an int. A zero or negative
// splitMinutes makes it 0, which means one file everywhere below.
ExportOutput::ExportOutput(const OutputSettings& settings, int engineRate)
    : settings_(settings)
    , engineRate_(engineRate)
    , limit_(qint64(qMax(0, settings.splitMinutes)) * 60 * engineRate) {
    if (settings_.title.isEmpty())
        settings_.title = QFileInfo(settings_.target).completeBaseName();
}

ExportOutput::~ExportOutput() {
    // After a successful finish parts_ is already empty, so this touches only an export that did
    // not get that far.
    discard();
}

QString ExportOutput::partName(const QString& target, int part, int count) {
    const QFileInfo info(target);
    // A count of 12 gives two digits and "07"; a count of 100 gives three and "007", so the names
    // sort in playing order.
    const int digits = qMax(2, int(QString::number(count).size()));
    QString name =
        info.completeBaseName() + u'-' + QStringLiteral("%1").arg(part, digits, 10, QLatin1Char('0'));
    if (!info.suffix().isEmpty())
        name += u'.' + info.suffix();
    return info.dir().filePath(name);
}

QString ExportOutput::subtitleName(const QString& soundFile, SubtitleFormat format) {
    // Only the last suffix is replaced: "book.v2.ogg" gives "book.v2.srt".
    const QFileInfo info(soundFile);
    return info.dir().filePath(info.completeBaseName() + u'.' + SubtitleFormats::nameOf(format));
}

QStringList ExportOutput::existingFiles(const OutputSettings& settings) {
    QStringList existing;
    if (settings.splitMinutes <= 0) {
        QStringList names{settings.target};
        for (SubtitleFormat format : settings.subtitles)
            names << subtitleName(settings.target, format);
        for (const QString& name : names) {
            if (QFileInfo::exists(name))
                existing << QFileInfo(name).absoluteFilePath();
        }
        return existing;
    }
    // The number of parts isn't known before the export, so the folder is searched by pattern
    // instead of building names. "book-01.ogg" and "book-123.srt" match, "book-1.ogg" does not.
    // Folders are listed too, since they also occupy a name.
    const QFileInfo info(settings.target);
    QStringList suffixes{info.suffix()};
    for (SubtitleFormat format : settings.subtitles)
        suffixes << SubtitleFormats::nameOf(format);
    const QDir folder = info.dir();
    const QRegularExpression numbered(QStringLiteral("^") +
                                      QRegularExpression::escape(info.completeBaseName()) +
                                      QStringLiteral("-[0-9]{2,}$"));
    for (const QFileInfo& entry :
         folder.entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
        if (suffixes.contains(entry.suffix()) && numbered.match(entry.completeBaseName()).hasMatch())
            existing << entry.absoluteFilePath();
    }
    return existing;
}

void ExportOutput::removeLeftovers(const OutputSettings& settings) {
    const QFileInfo info(settings.target);
    QStringList suffixes{QRegularExpression::escape(info.suffix())};
    // Takes every subtitle format, not just the chosen ones, because the killed export may have
    // had others selected.
    for (SubtitleFormat format : SubtitleFormats::all())
        suffixes << SubtitleFormats::nameOf(format);
    // The names AtomicOutputFile gives: ".book.ogg.1a2b3c4d.part", ".book-03.srt.1a2b3c4d.part".
    const QRegularExpression ours(QStringLiteral("^\\.") +
                                  QRegularExpression::escape(info.completeBaseName()) +
                                  QStringLiteral("(-[0-9]{2,})?\\.(") + suffixes.join(u'|') +
                                  QStringLiteral(")\\.[0-9a-f]{8}\\.part$"));
    QDir folder = info.dir();
    // Names with a leading dot count as hidden on Unix and would not be listed without this
    // filter.
    for (const QString& name : folder.entryList(QDir::Files | QDir::Hidden)) {
        if (ours.match(name).hasMatch())
            folder.remove(name);
    }
}

bool ExportOutput::fail(const QString& error) {
    // Later errors are often consequences of the first, so the first is the one kept.
    if (error_.isEmpty())
        error_ = error;
    return false;
}

// Opens all files of the new part in a local variable and adds it to parts_ only when everything
// has succeeded. A failure half way drops the local part and leaves parts_ without an incomplete
// entry.
bool ExportOutput::startPart() {
    Part part;
    const int number = int(parts_.size()) + 1;
    SoundTags tags;
    tags.title =
        limit_ > 0 ? settings_.title + QStringLiteral(", часть ") + QString::number(number) : settings_.title;
    tags.software = kSoftware;
    tags.track = limit_ > 0 ? number : 0;
    // The final names are known at the end, when the number of parts is.
    part.sound = makeSoundFile(settings_.target, settings_.format, settings_.quality, engineRate_, tags);
    if (!part.sound->open())
        return fail(part.sound->error());
    for (SubtitleFormat format : settings_.subtitles) {
        auto subtitle = std::make_unique<SubtitleWriter>(subtitleName(settings_.target, format), format,
                                                         engineRate_, tags.title);
        if (!subtitle->open())
            return fail(subtitle->error());
        part.subtitles.push_back(std::move(subtitle));
    }
    // The previous part gets no more samples. finish runs closePart on it once more, so close()
    // has to accept a repeated call.
    if (!parts_.empty() && !closePart(parts_.back()))
        return false;
    parts_.push_back(std::move(part));
    return true;
}

bool ExportOutput::closePart(Part& part) {
    if (!part.sound->close())
        return fail(part.sound->error());
    for (auto& subtitle : part.subtitles) {
        if (!subtitle->close())
            return fail(subtitle->error());
    }
    return true;
}

bool ExportOutput::beginChunk(qint64 known) {
    if (!error_.isEmpty())
        return false;
    // With a limit of 13230000, a part holding 13000000 samples and a chunk of 300000 would reach
    // 13300000, so a new part begins. A part that is still empty takes a chunk of whatever length;
    // otherwise an overlong chunk would leave an empty part before it.
    const bool overLimit =
        limit_ > 0 && !parts_.empty() && parts_.back().samples > 0 && parts_.back().samples + known > limit_;
    if (parts_.empty() || overLimit) {
        if (!startPart())
            return false;
    }
    chunkStart_ = parts_.back().samples;
    return true;
}

bool ExportOutput::write(const qint16* samples, qint64 count) {
    if (!error_.isEmpty() || parts_.empty())
        return false;
    Part& part = parts_.back();
    if (!part.sound->write(samples, count))
        return fail(part.sound->error());
    part.samples += count;
    total_ += count;
    return true;
}

bool ExportOutput::endChunk(const QString& caption, qint64 voicedFrom, qint64 voicedTo) {
    if (!error_.isEmpty() || parts_.empty())
        return false;
    if (voicedFrom < 0 || voicedTo <= voicedFrom || caption.isEmpty())
        return true;
    for (auto& subtitle : parts_.back().subtitles) {
        // Cue times count from the start of the part, not of the export: a chunk starting at 44100
        // and voiced from 2205 gets its cue at 46305.
        if (!subtitle->add(chunkStart_ + voicedFrom, chunkStart_ + voicedTo, caption))
            return fail(subtitle->error());
    }
    return true;
}

bool ExportOutput::finish() {
    if (!error_.isEmpty())
        return false;
    // Without a single chunk there is no part yet; one is opened so that an empty export still
    // writes its file.
    if (parts_.empty() && !startPart())
        return false;
    // Every part is closed before the first one is committed, so an error while closing ends the
    // export with no file in place.
    for (Part& part : parts_) {
        if (!closePart(part))
            return false;
    }
    const int count = int(parts_.size());
    const bool numbered = limit_ > 0;
    for (int i = 0; i < count; ++i) {
        Part& part = parts_[size_t(i)];
        const QString sound = numbered ? partName(settings_.target, i + 1, count) : settings_.target;
        if (!part.sound->commit(sound))
            return fail(part.sound->error());
        files_ << QFileInfo(sound).absoluteFilePath();
        for (size_t s = 0; s < part.subtitles.size(); ++s) {
            // startPart adds the writers in the order of settings_.subtitles, so the same index
            // finds the format of each.
            const QString name = subtitleName(sound, settings_.subtitles[qsizetype(s)]);
            if (!part.subtitles[s]->commit(name))
                return fail(part.subtitles[s]->error());
            files_ << QFileInfo(name).absoluteFilePath();
        }
    }
    parts_.clear();
    return true;
}

bool ExportOutput::keepAs(const QString& path) {
    if (limit_ > 0 || settings_.format != AudioFormat::Wav || parts_.size() != 1)
        return false;
    return parts_.back().sound->keepAs(path);
}

qint64 ExportOutput::chunkOffset() const {
    if (limit_ > 0 || parts_.size() != 1)
        return -1;
    const qint64 data = parts_.back().sound->rawSamplesOffset();
    // A sample takes two bytes: if the samples begin at byte 100 and the chunk at sample 1000, the
    // result is 2100.
    return data < 0 ? -1 : data + chunkStart_ * qint64(sizeof(qint16));
}

void ExportOutput::discard() {
    parts_.clear();
}
