#include "document/first_screen_reading.h"

#include "document/caret_byte_place.h"
#include "document/code_page_detection.h"
#include "document/cp1251.h"
#include "document/cp866.h"
#include "document/text_file.h"

#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QStringDecoder>
#include <QTextDocument>

#include <limits>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The start of the file that tells UTF-8 ahead.
constexpr qsizetype headSize = 64 * 1024;
// The caret is looked for a stretch at a time.
constexpr qsizetype scanChunk = 256 * 1024;
// A way to the caret this long is counted in parts at once, up to maxParts.
constexpr qint64 partBytes = 8 << 20;
constexpr int maxParts = 4;
// Beyond the piece's reach in characters, room for the lines it ends in.
constexpr qsizetype lineRoom = 64 * 1024;

bool isContinuation(char byte) {
    return (uchar(byte) & 0xC0) == 0x80;
}

// The start of a text as the view's Text() would read it: every line break (CR LF, a lone CR or LF) as
// CR LF. Only the first characters, enough for the code-page sample.
QString asTheViewReadsIt(const QString& text) {
    QString sample = text.left(CodePageSampleLength + 1);
    sample.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    sample.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    sample.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    sample.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
    return sample;
}

// Bytes [from, to) of the file into bytes; short when it has shrunk, false on an error.
bool readInto(QByteArray& bytes, int descriptor, qint64 from, qint64 to) {
    bytes.resize(qsizetype(to - from));
    qsizetype got = 0;
    while (got < bytes.size()) {
        const ssize_t n = ::pread(descriptor, bytes.data() + got, size_t(bytes.size() - got), from + got);
        if (n < 0)
            return false;
        if (n == 0)
            break;
        got += n;
    }
    bytes.truncate(got);
    return true;
}

std::optional<QByteArray> readAt(int descriptor, qint64 from, qint64 to) {
    QByteArray bytes;
    if (!readInto(bytes, descriptor, from, to))
        return std::nullopt;
    return bytes;
}

// UTF-8 as the whole file's decoder reads it (a U+FEFF inside the text is kept); nothing for bytes that
// are not UTF-8, which it would replace.
std::optional<QString> strictUtf8(QByteArrayView bytes) {
    QStringDecoder decoder(QStringConverter::Utf8,
                           QStringConverter::Flag::Stateless | QStringConverter::Flag::ConvertInitialBom);
    QString text = decoder.decode(bytes);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

using Counts = CaretBytePlace::Counts;

// Walks bytes [from, to) of the file with walker, a stretch at a time, until it finds its place; after
// each stretch that it walks through, at is called with the counts so far. False on a read error.
template <typename Each> bool walk(int descriptor, qint64 from, qint64 to, CaretBytePlace& walker, Each at) {
    QByteArray chunk; // one buffer for every stretch: fresh memory costs a page fault a page
    for (qint64 next = from; next < to; next += scanChunk) {
        if (!readInto(chunk, descriptor, next, qMin(to, next + scanChunk)) || chunk.isEmpty())
            return false;
        if (walker.feed(chunk))
            return true;
        at(walker.counts());
    }
    return true;
}

// The caret's place in bytes [start, size), counted from start. A long way to it is counted in parts on
// threads of their own, each from its part's start (the place's byte lies no further than a byte a place,
// three for UTF-8), then walked from the stretch where the counts pass the caret. Nothing on a read error.
std::optional<CaretBytePlace> findCaret(int descriptor, qint64 start, qint64 size, qint64 target, bool utf8) {
    const qint64 reach = qMin(size, start + (utf8 ? 3 : 1) * target + 8);
    const int parts = int(qBound<qint64>(1, (reach - start) / partBytes, qint64(maxParts)));
    std::vector<std::vector<Counts>> stretches(parts); // each part's counts after each of its stretches
    std::vector<char> read(parts, false);
    const auto edge = [&](int part) {
        return start + (reach - start) * part / parts;
    };
    if (parts > 1) {
        const auto countPart = [&](int part) {
            Counts before;
            if (part > 0) {
                // The two bytes before the part, for a CR LF or a U+2029 across its edge.
                QByteArray two;
                if (!readInto(two, descriptor, edge(part) - 2, edge(part)) || two.size() != 2)
                    return;
                before.previous = uchar(two.at(1));
                before.beforePrevious = uchar(two.at(0));
            }
            CaretBytePlace counter(std::numeric_limits<qint64>::max(), utf8, before);
            read[part] = walk(descriptor, edge(part), edge(part + 1), counter,
                              [&](const Counts& counts) { stretches[part].push_back(counts); });
        };
        // Run on threads of their own: nothing may leave them.
        const auto count = [&](int part) noexcept {
            try {
                countPart(part);
            } catch (...) {
                read[part] = false;
            }
        };
        std::vector<std::thread> threads;
        try {
            threads.reserve(parts - 1);
            for (int part = 1; part < parts; ++part)
                threads.emplace_back(count, part);
        } catch (...) {
            // No thread for the rest of the parts: counted here.
        }
        for (int part = int(threads.size()) + 1; part < parts; ++part)
            count(part);
        count(0);
        for (std::thread& thread : threads)
            thread.join();
    }
    // The first stretch whose counts pass the caret is walked again, to the place.
    Counts at; // from start to from
    qint64 from = start;
    for (int part = 0; part < parts && parts > 1; ++part) {
        if (!read[part])
            return std::nullopt;
        const Counts partStart = at;
        bool passed = false;
        for (size_t i = 0; i < stretches[part].size() && !passed; ++i) {
            const Counts end = CaretBytePlace::add(partStart, stretches[part][i]);
            passed = end.offset > target;
            if (!passed) {
                at = end;
                from = qMin(edge(part + 1), edge(part) + qint64(i + 1) * scanChunk);
            }
        }
        if (passed)
            break;
    }
    CaretBytePlace caret(target, utf8, at);
    if (!walk(descriptor, from, size, caret, [](const Counts&) {}))
        return std::nullopt;
    caret.end();
    return caret;
}

} // namespace

QString singleByteCodePage(QByteArrayView bytes) {
    const QByteArray sample =
        bytes.first(qMin<qsizetype>(bytes.size(), CodePageSampleLength + 1)).toByteArray();
    return detectCodePage(asTheViewReadsIt(cp1251Decode(sample)));
}

bool readsFirstScreenAhead(const QString& path) {
    const QString name = QFileInfo(path).fileName().toLower();
    return name.endsWith(QLatin1String(".txt")) || name.endsWith(QLatin1String(".text"));
}

std::optional<BackgroundLoad::Piece> readFirstScreenPiece(const QString& path,
                                                          const BackgroundLoad::CaretPlace& place) {
    if (!readsFirstScreenAhead(path))
        return std::nullopt;
    // Looked at before the open, as the whole file's reading does: a FIFO would see us as its reader.
    const QByteArray encoded = QFile::encodeName(path);
    struct stat before {};
    if (::stat(encoded.constData(), &before) != 0 || !S_ISREG(before.st_mode))
        return std::nullopt;
    const int descriptor = ::open(encoded.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (descriptor < 0)
        return std::nullopt;
    const auto close = qScopeGuard([descriptor] { ::close(descriptor); });
    struct stat status {};
    if (::fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode) || status.st_size == 0 ||
        status.st_size > MaxTextFileSize)
        return std::nullopt;
    const qint64 size = status.st_size;
    const std::optional<QByteArray> head = readAt(descriptor, 0, qMin<qint64>(size, headSize));
    if (!head || head->isEmpty())
        return std::nullopt;

    BackgroundLoad::Piece piece;
    const bool byteOrderMark = head->startsWith("\xEF\xBB\xBF");
    piece.utf8 = byteOrderMark || decodeUtf8Text(*head).has_value();
    piece.tag = piece.utf8 ? QStringLiteral("UTF-8") : singleByteCodePage(*head);
    const qint64 start = byteOrderMark ? 3 : 0;
    piece.wholeSelected = !place && piece.tag != QStringLiteral("DOS");
    const qint64 reach = piece.utf8 ? 3 : 1;

    // The caret's byte, and what the text before it counts up to there.
    qint64 caretByte = size;
    qint64 pastCharacter = 0; // the caret stands this many units past its character's start
    if (!piece.wholeSelected) {
        const std::optional<CaretBytePlace> found =
            findCaret(descriptor, start, size, place ? qMax(0, *place) : 0, piece.utf8);
        if (!found)
            return std::nullopt;
        const CaretBytePlace& caret = *found;
        if (caret.doubtful())
            return std::nullopt;
        caretByte = start + caret.byte();
        pastCharacter = caret.index() - caret.characterIndex();
        piece.caretOffset = caret.offset();
    }

    const qint64 readFrom = qMax(start, caretByte - reach * BackgroundLoad::PreviewBefore - lineRoom);
    qint64 to = qMin(size, caretByte + reach * BackgroundLoad::PreviewAfter + lineRoom);
    // Three bytes more at the end, to see where the last character ends.
    const std::optional<QByteArray> read = readAt(descriptor, readFrom, qMin(size, to + 3));
    if (!read || read->size() != qMin(size, to + 3) - readFrom)
        return std::nullopt;
    const auto byteAt = [&](qint64 at) {
        return read->at(qsizetype(at - readFrom));
    };
    qint64 from = readFrom;
    if (piece.utf8) {
        // Whole characters only.
        while (from < caretByte && from < readFrom + 3 && isContinuation(byteAt(from)))
            ++from;
        while (to > caretByte && to < size && isContinuation(byteAt(to)))
            --to;
    }
    piece.startsText = from == start;
    piece.endsText = to == size;
    const QByteArrayView bytes =
        QByteArrayView(*read).sliced(qsizetype(from - readFrom), qsizetype(to - from));
    const qsizetype caretAt = qsizetype(caretByte - from);
    if (piece.utf8) {
        const std::optional<QString> beforeCaret = strictUtf8(bytes.first(caretAt));
        const std::optional<QString> afterCaret = strictUtf8(bytes.sliced(caretAt));
        if (!beforeCaret || !afterCaret)
            return std::nullopt;
        piece.text = *beforeCaret + *afterCaret;
        piece.caret = beforeCaret->size() + qsizetype(pastCharacter);
    } else {
        // Read as UTF-8 here, the whole file may be too.
        if (decodeUtf8Text(bytes))
            return std::nullopt;
        const QByteArray raw = bytes.toByteArray();
        piece.text = piece.tag == QStringLiteral("DOS") ? cp866Decode(raw) : cp1251Decode(raw);
        piece.caret = caretAt;
    }
    return piece;
}
