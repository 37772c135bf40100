// The character file on any bytes. It loads or fails with the access error naming the file, never
// otherwise; what it loads is in range and writes back as a file that loads the same; and a comment
// put before it (any length) changes nothing: the file is read whole or refused, never read in part.
//
// Input: two bytes giving the length of that comment, then the file.

#include "core/runtime_error.h"
#include "reading/agent/character_file.h"
#include "support/fuzzing.h"

#include <optional>

namespace {

std::optional<CharacterProfile> load(const QByteArray& bytes, const QString& name, int* error = nullptr) {
    const QString path = writeFuzzFile(name, bytes);
    try {
        return loadCharacterFile(path);
    } catch (const RuntimeError& failure) {
        FUZZ_CHECK(failure.number() == RuntimeError::PathFileAccess, QString::number(failure.number()));
        FUZZ_CHECK(failure.description().contains(path), failure.description());
        if (error)
            *error = failure.number();
        return std::nullopt;
    }
}

bool same(const CharacterProfile& a, const CharacterProfile& b) {
    return a.voice == b.voice && a.speed == b.speed && a.pitch == b.pitch && a.volume == b.volume;
}

QString describe(const CharacterProfile& profile) {
    return QStringLiteral("voice %1 speed %2 pitch %3 volume %4")
        .arg(visible(profile.voice), QString::number(profile.speed), QString::number(profile.pitch),
             QString::number(profile.volume));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2)
        return -1;
    const int commentLength = (data[0] | data[1] << 8) * 2;
    const QByteArray file = bytesOf(data + 2, size - 2);

    const std::optional<CharacterProfile> profile = load(file, QStringLiteral("character.acs"));
    if (profile) {
        FUZZ_CHECK(!profile->voice.isEmpty() && profile->voice == profile->voice.trimmed(),
                   describe(*profile));
        FUZZ_CHECK(!profile->voice.contains(u'\n'), describe(*profile));
        FUZZ_CHECK(profile->speed >= 0 && profile->speed <= 1000, describe(*profile));
        FUZZ_CHECK(profile->pitch >= 0 && profile->pitch <= 1000, describe(*profile));
        FUZZ_CHECK(profile->volume >= 0 && profile->volume <= 200, describe(*profile));

        const QByteArray written = QStringLiteral("format=vocalibrum-character 1\nvoice=%1\nspeed=%2\n"
                                                  "pitch=%3\nvolume=%4\n")
                                       .arg(profile->voice, QString::number(profile->speed),
                                            QString::number(profile->pitch), QString::number(profile->volume))
                                       .toUtf8();
        const std::optional<CharacterProfile> again = load(written, QStringLiteral("written.acs"));
        FUZZ_CHECK(again && same(*again, *profile), describe(*profile));
    }

    const QByteArray commented = "#" + QByteArray(commentLength, 'x') + "\n" + file;
    const std::optional<CharacterProfile> after = load(commented, QStringLiteral("commented.acs"));
    // A longer file may be refused as too large; read, it means what the shorter one means.
    if (after)
        FUZZ_CHECK(profile && same(*after, *profile),
                   describe(*after) +
                       (profile ? QStringLiteral(" / ") + describe(*profile) : QStringLiteral(" / none")));
    return 0;
}
