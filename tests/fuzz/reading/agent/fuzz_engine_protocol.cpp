// The field reader that both ends of the engine framing use on every payload, on any bytes and any
// sequence of reads: it never reads past the payload, gives each field the bytes at its place, and
// fails exactly when a field does not fit. Fields written with Put read back the same.

#include "reading/agent/engine_protocol.h"
#include "support/fuzzing.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

using namespace EngineProtocol;

namespace {

// Reads one field of type T, and checks it against the payload at the reader's place.
template <class T> bool takeChecked(Reader& reader, const char* payload, size_t size, size_t& pos) {
    T value{};
    const bool fits = size - pos >= sizeof(T);
    const bool taken = reader.take(value);
    FUZZ_CHECK(taken == fits,
               QStringLiteral("field of %1 bytes at %2 of %3").arg(sizeof(T)).arg(pos).arg(size));
    if (taken) {
        T expected;
        std::memcpy(&expected, payload + pos, sizeof expected);
        FUZZ_CHECK(value == expected, QString());
        pos += sizeof(T);
    }
    return taken;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider input(data, size);
    const std::vector<uint8_t> script =
        input.ConsumeBytes<uint8_t>(input.ConsumeIntegralInRange<size_t>(0, 64));
    // The payload on the heap, exactly its size: a read past it is a sanitizer report.
    const std::vector<uint8_t> rest = input.ConsumeRemainingBytes<uint8_t>();
    const size_t payloadSize = rest.size();
    const auto payload = std::make_unique<char[]>(payloadSize ? payloadSize : 1);
    std::copy(rest.begin(), rest.end(), payload.get());

    Reader reader(payload.get(), payloadSize);
    size_t pos = 0;
    for (const uint8_t step : script) {
        bool taken = false;
        switch (step % 5) {
        case 0:
            taken = takeChecked<uint8_t>(reader, payload.get(), payloadSize, pos);
            break;
        case 1:
            taken = takeChecked<uint32_t>(reader, payload.get(), payloadSize, pos);
            break;
        case 2:
            taken = takeChecked<int32_t>(reader, payload.get(), payloadSize, pos);
            break;
        case 3:
            taken = takeChecked<uint64_t>(reader, payload.get(), payloadSize, pos);
            break;
        case 4: {
            const char* bytes = nullptr;
            uint32_t length = 0;
            uint32_t declared = 0;
            const bool header = payloadSize - pos >= sizeof declared;
            if (header)
                std::memcpy(&declared, payload.get() + pos, sizeof declared);
            const bool fits = header && payloadSize - pos - sizeof declared >= declared;
            taken = reader.takeBytes(bytes, length);
            FUZZ_CHECK(taken == fits, QStringLiteral("string at %1 of %2").arg(pos).arg(payloadSize));
            if (taken) {
                FUZZ_CHECK(length == declared && bytes == payload.get() + pos + sizeof declared, QString());
                // Every byte of the string is inside the payload.
                const std::string copy(bytes, length);
                pos += sizeof declared + length;
            }
            break;
        }
        }
        // A failed read may consume a string's length field, never more than the payload holds.
        FUZZ_CHECK(reader.restSize() <= payloadSize - pos, QString());
        if (!taken)
            break;
        FUZZ_CHECK(reader.rest() == payload.get() + pos && reader.restSize() == payloadSize - pos, QString());
    }

    // Put and putBytes, into both kinds of buffer the two ends use, read back field for field.
    const uint32_t number = uint32_t(payloadSize * 2654435761u);
    const int32_t mark = -int32_t(payloadSize);
    const uint64_t sample = uint64_t(payloadSize) << 33 | pos;
    std::string written;
    put(written, number);
    put(written, mark);
    putBytes(written, payload.get(), uint32_t(payloadSize));
    put(written, sample);
    QByteArray writtenQt;
    put(writtenQt, number);
    put(writtenQt, mark);
    putBytes(writtenQt, payload.get(), uint32_t(payloadSize));
    put(writtenQt, sample);
    FUZZ_CHECK(std::string(writtenQt.constData(), size_t(writtenQt.size())) == written, QString());

    Reader back(written.data(), written.size());
    uint32_t number2 = 0;
    int32_t mark2 = 0;
    const char* bytes = nullptr;
    uint32_t length = 0;
    uint64_t sample2 = 0;
    FUZZ_CHECK(back.take(number2) && back.take(mark2) && back.takeBytes(bytes, length) && back.take(sample2),
               QString());
    FUZZ_CHECK(number2 == number && mark2 == mark && sample2 == sample && length == payloadSize, QString());
    FUZZ_CHECK(std::memcmp(bytes, payload.get(), payloadSize) == 0 && back.restSize() == 0, QString());
    uint8_t extra = 0;
    FUZZ_CHECK(!back.take(extra), QString());
    return 0;
}
