/*
 * Exports one function that creates a SoundFileWriter wrapped as a SoundFileSink. The wrapper
 * passes each call straight to the writer it holds, so the caller needs only the interface's
 * virtual table.
 */
#include "export/sound_file_module.h"

#include <type_traits>

namespace {

class WrittenSoundFile : public SoundFileSink {
public:
    WrittenSoundFile(const QString& target, AudioFormat format, int quality, int engineRate,
                     const SoundTags& tags)
        : writer_(target, format, quality, engineRate, tags) {}
    bool open() override { return writer_.open(); }
    bool write(const qint16* samples, qint64 count) override { return writer_.write(samples, count); }
    bool close() override { return writer_.close(); }
    bool commit(const QString& finalName) override { return writer_.commit(finalName); }
    void discard() override { writer_.discard(); }
    QString target() const override { return writer_.target(); }
    QString error() const override { return writer_.error(); }
    qint64 samplesWritten() const override { return writer_.samplesWritten(); }
    qint64 rawSamplesOffset() const override { return writer_.rawSamplesOffset(); }
    bool keepAs(const QString& path) override { return writer_.keepAs(path); }

private:
    SoundFileWriter writer_;
};

} // namespace

// C linkage keeps the name unmangled, so that it can be looked up by the string in
// SoundFileModuleEntry. The caller owns the returned object and deletes it through the virtual
// destructor.
extern "C" __attribute__((visibility("default"))) SoundFileSink*
vocalibrum_make_sound_file_2(const QString& target, AudioFormat format, int quality, int engineRate,
                             const SoundTags& tags) {
    // Stops the build if the signature drifts from the type that the program casts the looked-up
    // address to.
    static_assert(std::is_same_v<decltype(&vocalibrum_make_sound_file_2), SoundFileModuleMake>);
    return new WrittenSoundFile(target, format, quality, engineRate, tags);
}
