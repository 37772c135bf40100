/*
 * Looks up the sound file module's entry point and calls it to create a SoundFileSink. If the
 * lookup fails, the caller gets a substitute object instead, so it needs no separate path for a
 * missing module: open returns false and error gives the reason.
 */
#include "export/sound_files.h"

#include "core/program_module.h"
#include "export/sound_file_module.h"

namespace {

// Stands for the file when the module is missing: nothing is written, the export fails with why.
class UnwritableSoundFile : public SoundFileSink {
public:
    UnwritableSoundFile(const QString& target, const QString& error)
        : target_(target)
        , error_(QStringLiteral("Звуковые файлы не записываются: %1").arg(error)) {}
    bool open() override { return false; }
    bool write(const qint16*, qint64) override { return false; }
    bool close() override { return false; }
    bool commit(const QString&) override { return false; }
    void discard() override {}
    QString target() const override { return target_; }
    QString error() const override { return error_; }
    qint64 samplesWritten() const override { return 0; }
    qint64 rawSamplesOffset() const override { return -1; }
    bool keepAs(const QString&) override { return false; }

private:
    QString target_;
    QString error_;
};

} // namespace

std::unique_ptr<SoundFileSink> makeSoundFile(const QString& target, AudioFormat format, int quality,
                                             int engineRate, const SoundTags& tags) {
    QString error;
    // The cast checks nothing; that the types agree rests on the version in the entry's name and
    // the static_assert beside the function.
    const auto make = reinterpret_cast<SoundFileModuleMake>(
        ProgramModule::entry(QString::fromLatin1(SoundFileModuleFile), SoundFileModuleEntry, &error));
    if (!make)
        return std::make_unique<UnwritableSoundFile>(target, error);
    // The object's code, its destructor included, lies in the module, which therefore has to stay
    // loaded as long as a sink exists.
    return std::unique_ptr<SoundFileSink>(make(target, format, quality, engineRate, tags));
}
