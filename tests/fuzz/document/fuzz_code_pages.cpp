// The code-page tables and the DOS test on any bytes and any text: every byte survives a Windows-1251
// round trip, reading a DOS text through OemToWin is reading it as CP866, and the DOS test looks at
// the sample only.

#include "document/code_page_detection.h"
#include "document/cp1251.h"
#include "document/cp866.h"
#include "support/fuzzing.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes = bytesOf(data, size);

    const QString windows = cp1251Decode(bytes);
    FUZZ_CHECK(windows.size() == bytes.size(), QString());
    FUZZ_CHECK(cp1251Encode(windows) == bytes, visible(windows));

    const QString dos = cp866Decode(bytes);
    FUZZ_CHECK(dos.size() == bytes.size(), QString());
    FUZZ_CHECK(OemToWin(windows) == dos, visible(OemToWin(windows)) + QStringLiteral(" / ") + visible(dos));

    // The same bytes as UTF-16 text: any character, lone surrogates included.
    const QString text(reinterpret_cast<const QChar*>(data), qsizetype(size / 2));
    const QByteArray encoded = cp1251Encode(text);
    qsizetype expectedLength = 0;
    for (qsizetype i = 0; i < text.size(); ++i, ++expectedLength) {
        if (text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate())
            ++i;
    }
    FUZZ_CHECK(encoded.size() == expectedLength, visible(text));
    for (qsizetype i = 0, out = 0; i < text.size(); ++i, ++out) {
        const QChar c = text.at(i);
        const int byte = cp1251Byte(c);
        const char expected = byte < 0 ? '?' : char(byte);
        FUZZ_CHECK(encoded.at(out) == expected, visible(text) + QStringLiteral(" at %1").arg(i));
        FUZZ_CHECK(byte < 0 || cp1251Char(uchar(byte)) == c, visible(QString(c)));
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate())
            ++i;
    }
    const QString converted = OemToWin(text);
    FUZZ_CHECK(converted.size() == text.size(), visible(text));
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (cp1251Byte(text.at(i)) < 0)
            FUZZ_CHECK(converted.at(i) == text.at(i), visible(text) + QStringLiteral(" at %1").arg(i));
    }

    for (const QString& sample : {windows, dos, text}) {
        const QString tag = detectCodePage(sample);
        FUZZ_CHECK(tag == QStringLiteral("DOS") || tag == QStringLiteral("WIN"), tag);
        FUZZ_CHECK(detectCodePage(sample.left(CodePageSampleLength)) == tag, visible(sample));
    }
    return 0;
}
