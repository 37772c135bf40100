/*
 * Gets the opener from the sound module, calls it and takes ownership of the output it returns; a
 * null stays null.
 */
#include "reading/agent/system_audio.h"

#include "core/program_module.h"
#include "reading/agent/sound_output_module.h"

#include <QString>

#include <atomic>
#include <cstdio>

std::unique_ptr<AudioOutput> openSystemAudioOutput(int sampleRate) {
    QString error;
    const auto open = reinterpret_cast<SoundOutputModuleOpen>(
        ProgramModule::entry(QString::fromLatin1(SoundOutputModuleFile), SoundOutputModuleEntry, &error));
    if (!open) {
        static std::atomic_bool told = false;
        // The exchange returns the old value, so one caller alone prints, even across threads.
        if (!told.exchange(true))
            std::fprintf(stderr, "vocalibrum: %s\n", qPrintable(error));
        return nullptr;
    }
    return std::unique_ptr<AudioOutput>(open(sampleRate));
}
