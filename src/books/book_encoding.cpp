/*
 * Turns the bytes of a book into text by working out their encoding. Evidence is tried from
 * strongest to weakest: a byte order mark, then a name the document declares, then a test for
 * valid UTF-8, with Windows-1251 as the last resort. The whole-document decoders pass a declared
 * name to the decoder by name, whose empty result sends them on to the next guess. A separate path
 * re-encodes XML as UTF-8 for a stream parser.
 */
#include "books/book_encoding.h"

#include "document/cp1251.h"
#include "document/cp866.h"

#include <QStringDecoder>

#include <array>

namespace {

// How far into a page its <meta> charset is looked for.
constexpr qsizetype metaWindow = 4096;

// A single-byte code page through a table of all 256 bytes, built once from the code page's own.
template <QChar (*charOf)(uchar)> QString decodeTable(QByteArrayView bytes) {
    // One table for each charOf, built on the first call; C++ makes threads that arrive together
    // wait for a single build.
    static const auto table = [] {
        std::array<char16_t, 256> t;
        for (int byte = 0; byte < 256; ++byte)
            t[byte] = charOf(uchar(byte)).unicode();
        return t;
    }();
    QString text(bytes.size(), Qt::Uninitialized);
    char16_t* out = reinterpret_cast<char16_t*>(text.data());
    // char may be signed, so without the cast to uchar the byte 0xC0 would index the table at -64.
    for (const char byte : bytes)
        *out++ = table[uchar(byte)];
    return text;
}

// Aliases are compared byte for byte, so " Windows-1251 " has to become "windows-1251" first; the
// alias lists must therefore stay in lower case.
QByteArray normalName(QByteArrayView name) {
    return name.toByteArray().trimmed().toLower();
}

bool isAsciiSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
}

bool isNameByte(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '_' || c == '.' || c == ':';
}

const char* const cp1251Names[] = {"windows-1251", "cp1251", "x-cp1251", "win-1251", "1251"};

bool isCp1251Name(const QByteArray& name) {
    for (const char* alias : cp1251Names)
        if (name == alias)
            return true;
    return false;
}

// Windows-1251 straight to UTF-8 (the common FB2 case), a byte's UTF-8 form looked up in a table.
QByteArray cp1251ToUtf8(QByteArrayView bytes) {
    struct Utf8 {
        char length;
        char bytes[3];
    };
    static const auto table = [] {
        std::array<Utf8, 256> t{};
        for (int byte = 0; byte < 256; ++byte) {
            const QByteArray utf8 = QString(cp1251Char(uchar(byte))).toUtf8();
            t[byte].length = char(utf8.size());
            std::copy(utf8.begin(), utf8.end(), t[byte].bytes);
        }
        return t;
    }();
    QByteArray out(bytes.size() * 3, Qt::Uninitialized);
    char* to = out.data();
    for (const char byte : bytes) {
        const Utf8& utf8 = table[uchar(byte)];
        // Copies three bytes whatever the length, and the next character overwrites the surplus. A
        // single UTF-16 unit takes at most three bytes in UTF-8, so for n input bytes the last
        // copy starts no later than 3(n-1) and ends within the 3n allocated.
        to[0] = utf8.bytes[0];
        to[1] = utf8.bytes[1];
        to[2] = utf8.bytes[2];
        to += utf8.length;
    }
    out.truncate(to - out.data());
    return out;
}

struct Bom {
    QByteArrayView bytes;
    QStringConverter::Encoding encoding;
};

// The encoding a byte order mark names, and the mark's length.
std::optional<std::pair<QStringConverter::Encoding, qsizetype>> byteOrderMark(QByteArrayView bytes) {
    static const Bom marks[] = {
        {QByteArrayView("\xEF\xBB\xBF", 3), QStringConverter::Utf8},
        {QByteArrayView("\xFF\xFE", 2), QStringConverter::Utf16LE},
        {QByteArrayView("\xFE\xFF", 2), QStringConverter::Utf16BE},
    };
    for (const Bom& mark : marks)
        if (bytes.startsWith(mark.bytes))
            return std::make_pair(mark.encoding, mark.bytes.size());
    return std::nullopt;
}

QString decodeWith(QStringConverter::Encoding encoding, QByteArrayView bytes) {
    QStringDecoder decoder(encoding, QStringConverter::Flag::Stateless);
    return decoder.decode(bytes);
}

// The value after "name" "=" with optional quotes, from position at.
QByteArray valueAfter(QByteArrayView text, qsizetype at) {
    while (at < text.size() && isAsciiSpace(text[at]))
        ++at;
    // Without "=" the word was not an attribute name: in name="charset" a quote follows it, and
    // the result is empty.
    if (at >= text.size() || text[at] != '=')
        return {};
    ++at;
    while (at < text.size() && isAsciiSpace(text[at]))
        ++at;
    if (at < text.size() && (text[at] == '"' || text[at] == '\''))
        ++at;
    const qsizetype start = at;
    // Stopping at the first byte that no name holds ends the value at a closing quote, a space or
    // ";" alike, so the opening quote need not be remembered.
    while (at < text.size() && isNameByte(text[at]))
        ++at;
    return text.sliced(start, at - start).toByteArray();
}

} // namespace

std::optional<QString> decodeNamed(QByteArrayView bytes, QByteArrayView encodingName) {
    const QByteArray name = normalName(encodingName);
    if (name.isEmpty())
        return std::nullopt;
    static const char* const cp866Names[] = {"cp866", "ibm866", "866", "csibm866", "x-cp866", "dos-866"};
    for (const char* alias : cp1251Names)
        if (name == alias)
            return decodeTable<cp1251Char>(bytes);
    for (const char* alias : cp866Names)
        if (name == alias)
            return decodeTable<cp866Char>(bytes);
    QStringDecoder decoder(name.constData(), QStringConverter::Flag::Stateless);
    if (!decoder.isValid())
        return std::nullopt;
    return decoder.decode(bytes);
}

QString decodeUndeclared(QByteArrayView bytes) {
    // Russian text in Windows-1251 seldom passes this test: "Да" is C4 E0 there, while UTF-8 wants
    // a byte from 80 to BF after C4. The fallback cannot fail, as its table has an entry for every
    // byte.
    if (bytes.isValidUtf8())
        return QString::fromUtf8(bytes);
    return decodeTable<cp1251Char>(bytes);
}

QByteArray xmlDeclaredEncoding(QByteArrayView bytes) {
    if (!bytes.startsWith("<?xml"))
        return {};
    const QByteArrayView prolog = bytes.first(qMin<qsizetype>(bytes.size(), 256));
    const qsizetype end = prolog.indexOf("?>");
    // Ends before "?>" so that the word "encoding" in the document's body is not taken for the
    // declaration's. Without "?>" the first 256 bytes are searched.
    const QByteArrayView declaration = end < 0 ? prolog : prolog.first(end);
    const qsizetype at = declaration.indexOf("encoding");
    return at < 0 ? QByteArray() : valueAfter(declaration, at + 8);
}

QString decodeXmlDocument(QByteArrayView bytes) {
    if (const auto mark = byteOrderMark(bytes))
        return decodeWith(mark->first, bytes.sliced(mark->second));
    // "<?" in little-endian UTF-16 is 3C 00 3F 00; the length is given because the literal holds
    // zero bytes. The prolog search below looks for single-byte "<?xml" and would find nothing
    // here.
    if (bytes.startsWith(QByteArrayView("<\0?\0", 4)))
        return decodeWith(QStringConverter::Utf16LE, bytes);
    if (bytes.startsWith(QByteArrayView("\0<\0?", 4)))
        return decodeWith(QStringConverter::Utf16BE, bytes);
    const QByteArray declared = xmlDeclaredEncoding(bytes);
    if (!declared.isEmpty())
        if (auto text = decodeNamed(bytes, declared))
            return *std::move(text);
    // XML without a declaration is UTF-8; a file that is not is still shown, in the likelier code page.
    return decodeUndeclared(bytes);
}

QByteArray xmlForReader(const QByteArray& bytes) {
    if (byteOrderMark(bytes))
        return bytes;
    const QByteArray declared = normalName(xmlDeclaredEncoding(bytes));
    // UTF-16 without a mark has no single-byte prolog, so declared is empty; without this test the
    // bytes would be returned unconverted, as if they were UTF-8.
    const bool utf16 =
        bytes.startsWith(QByteArrayView("<\0?\0", 4)) || bytes.startsWith(QByteArrayView("\0<\0?", 4));
    if (!utf16 && (declared.isEmpty() || declared == "utf-8" || declared == "utf8"))
        return bytes;
    // The Windows-1251 shortcut gives the text decodeXmlDocument would, without a QString of the
    // whole document in between.
    QByteArray utf8 = isCp1251Name(declared) ? cp1251ToUtf8(bytes) : decodeXmlDocument(bytes).toUtf8();
    if (utf8.startsWith("<?xml")) {
        const qsizetype end = utf8.indexOf("?>");
        if (end >= 0)
            utf8.remove(0, end + 2);
    }
    return utf8;
}

QByteArray htmlDeclaredCharset(QByteArrayView bytes) {
    const QByteArray head = bytes.first(qMin(bytes.size(), metaWindow)).toByteArray().toLower();
    qsizetype meta = head.indexOf("<meta");
    while (meta >= 0) {
        const qsizetype end = head.indexOf('>', meta);
        const QByteArrayView element =
            QByteArrayView(head).sliced(meta, (end < 0 ? head.size() : end) - meta);
        const qsizetype at = element.indexOf("charset");
        if (at >= 0) {
            const QByteArray value = valueAfter(element, at + 7);
            if (!value.isEmpty())
                return value;
        }
        meta = head.indexOf("<meta", meta + 5);
    }
    return {};
}

QString decodeHtmlDocument(QByteArrayView bytes) {
    if (const auto mark = byteOrderMark(bytes))
        return decodeWith(mark->first, bytes.sliced(mark->second));
    // Both names are found before the loop starts, and their order makes the page's own charset
    // win; a name decodeNamed does not know leaves the turn to the next.
    for (const QByteArray& declared : {htmlDeclaredCharset(bytes), xmlDeclaredEncoding(bytes)})
        if (!declared.isEmpty())
            if (auto text = decodeNamed(bytes, declared))
                return *std::move(text);
    return decodeUndeclared(bytes);
}
