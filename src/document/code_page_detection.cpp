#include "document/code_page_detection.h"

#include "document/cp1251.h"
#include "document/text_view.h"

QString detectCodePage(const QString& text) {
    const qsizetype length = qMin<qsizetype>(text.size(), CodePageSampleLength);
    for (qsizetype i = 0; i < length; ++i) {
        switch (cp1251Byte(text.at(i))) {
        case 160:
        case 165:
        case 173:
        case 174:
            return QStringLiteral("DOS");
        default:
            break;
        }
    }
    return QStringLiteral("WIN");
}

QString detectCodePage(const TextView& view) {
    return detectCodePage(view.textBetween(0, CodePageSampleLength));
}

namespace {

// Whether a character belongs to another script than a Russian or Latin text's: what a CP866 text in
// lower case gives when its bytes are read as UTF-8 (CJK, Indic and other far-off letters). Cyrillic and
// Latin letters, accents, punctuation, signs and emoji are at home in such a text.
bool isForeign(char32_t c) {
    return !((c >= 0x400 && c <= 0x52F)        // Cyrillic
             || (c >= 0xA0 && c <= 0x24F)      // Latin-1 and Latin extended
             || (c >= 0x300 && c <= 0x36F)     // combining accents, the stress mark among them
             || (c >= 0x2000 && c <= 0x27BF)   // punctuation, currency, №, arrows, box drawing, dingbats
             || (c >= 0x1F000 && c <= 0x1FAFF) // emoji
             || (c >= 0xFE00 && c <= 0xFE0F)   // variation selectors
             || c == 0xFEFF);
}

// Length of the well-formed sequence at p (2 to 4) and its character; 0 when there is none. The rules
// are those of the decoder: no overlong forms, no surrogates, nothing above U+10FFFF.
int sequenceAt(const uchar* p, const uchar* end, char32_t* c) {
    const auto continuation = [](uchar b) {
        return (b & 0xC0) == 0x80;
    };
    const uchar lead = *p;
    const qsizetype left = end - p;
    if (lead >= 0xC2 && lead <= 0xDF) {
        if (left < 2 || !continuation(p[1]))
            return 0;
        *c = (char32_t(lead & 0x1F) << 6) | (p[1] & 0x3F);
        return 2;
    }
    if (lead >= 0xE0 && lead <= 0xEF) {
        if (left < 3 || !continuation(p[1]) || !continuation(p[2]) || (lead == 0xE0 && p[1] < 0xA0) ||
            (lead == 0xED && p[1] > 0x9F))
            return 0;
        *c = (char32_t(lead & 0x0F) << 12) | (char32_t(p[1] & 0x3F) << 6) | (p[2] & 0x3F);
        return 3;
    }
    if (lead >= 0xF0 && lead <= 0xF4) {
        if (left < 4 || !continuation(p[1]) || !continuation(p[2]) || !continuation(p[3]) ||
            (lead == 0xF0 && p[1] < 0x90) || (lead == 0xF4 && p[1] > 0x8F))
            return 0;
        *c = (char32_t(lead & 0x07) << 18) | (char32_t(p[1] & 0x3F) << 12) | (char32_t(p[2] & 0x3F) << 6) |
             (p[3] & 0x3F);
        return 4;
    }
    return 0;
}

// Bad bytes that a UTF-8 text with that many multi-byte characters may hold: one, as where a file was
// cut in the middle of a character, and one more per eight characters.
constexpr qsizetype allowedBadBytes(qsizetype multiByte) {
    return 1 + multiByte / 8;
}

// Multi-byte characters from which on a text is UTF-8 whatever its script: a single-byte text gives so
// many well-formed sequences, with so few bad bytes between them, by no accident.
constexpr qsizetype ManyMultiByte = 64;

bool isUtf8Text(QByteArrayView bytes) {
    qsizetype multiByte = 0;
    qsizetype badBytes = 0;
    qsizetype foreign = 0;
    const auto* p = reinterpret_cast<const uchar*>(bytes.data());
    const uchar* const end = p + bytes.size();
    while (p < end) {
        if (*p < 0x80) {
            ++p;
            continue;
        }
        char32_t c = 0;
        const int length = sequenceAt(p, end, &c);
        if (length == 0) {
            ++badBytes;
            ++p;
            // Too many already, even were every byte left part of a two-byte character: a single-byte
            // text is told after a small part of it.
            if (badBytes > allowedBadBytes(multiByte + (end - p) / 2))
                return false;
            continue;
        }
        ++multiByte;
        if (isForeign(c))
            ++foreign;
        p += length;
    }
    if (multiByte == 0 || badBytes > allowedBadBytes(multiByte))
        return false;
    // Plausible: at most a quarter of the multi-byte characters from another script.
    return foreign * 4 <= multiByte || multiByte >= ManyMultiByte;
}

} // namespace

std::optional<QString> decodeUtf8Text(QByteArrayView bytes) {
    static constexpr QByteArrayView byteOrderMark("\xEF\xBB\xBF");
    if (bytes.startsWith(byteOrderMark))
        return QString::fromUtf8(bytes.sliced(byteOrderMark.size()));
    if (!isUtf8Text(bytes))
        return std::nullopt;
    return QString::fromUtf8(bytes);
}
