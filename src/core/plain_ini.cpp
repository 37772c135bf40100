/*
 * Gives QSettings an INI format in which every value is plain text. format() registers
 * readSettings and writeSettings as its callbacks. Reading passes the bytes to parse(), which
 * takes logical lines from readLine() and decodes names with unescapedKey() and values with
 * unescapedValue() and plainValue(). Writing goes through serialize(), which applies the reverse
 * steps, escapeKey(), storedText() and escapeValue(), so a change on one side needs its match on
 * the other. A failed write leaves its reason in a per-thread string until takeWriteFailure()
 * collects it.
 */
#include "core/plain_ini.h"

#include "core/safe_write.h"

#include <QFileDevice>
#include <QMap>
#include <QString>

#include <optional>
#include <utility>

namespace {

// The reading follows Qt's INI reader step by step (line ends, quotes, comments, escapes), so that what
// its writer wrote reads the same; only the typed values and lists are left out.

bool isLineSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// The characters readLine() must stop at; it skips all others without a look, so a character given
// a meaning there must be listed here too.
bool isSpecial(char c) {
    return c == '\n' || c == '\r' || c == '"' || c == ';' || c == '=' || c == '\\';
}

bool isHexDigit(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// The caller must have checked c with isHexDigit(); any other character gives a meaningless
// number.
int hexValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return c - 'A' + 10;
}

// start and equals are offsets into the whole data, not into the line. The length leaves out the
// line end but may include trailing spaces.
struct Line {
    qsizetype start = 0;
    qsizetype length = 0;
    qsizetype equals = -1; // position of the first '=' outside quotes, -1 when none
};

// The next logical line from pos: a line end inside quotes or after a backslash does not end it, an
// unquoted ';' does (a comment follows). False at the end of the data.
bool readLine(QByteArrayView data, qsizetype& pos, Line& line) {
    const qsizetype size = data.size();
    bool inQuotes = false;
    line.equals = -1;
    line.start = pos;
    while (line.start < size && isLineSpace(data[line.start]))
        ++line.start;
    qsizetype i = line.start;
    while (i < size) {
        char c = data[i];
        while (!isSpecial(c)) {
            if (++i == size)
                goto done;
            c = data[i];
        }
        ++i;
        if (c == '=') {
            // Later '=' signs belong to the value: "a=b=c" is key "a" with value "b=c".
            if (!inQuotes && line.equals == -1)
                line.equals = i - 1;
        } else if (c == '\n' || c == '\r') {
            if (i == line.start + 1) {
                ++line.start;
            } else if (!inQuotes) {
                // Step back so that pos stays on the line end; the next call skips it with the
                // leading white space.
                --i;
                goto done;
            }
        } else if (c == '\\') {
            // The character after a backslash is consumed unseen, so an escaped quote does not
            // toggle inQuotes. An escaped CR LF or LF CR counts as one line end.
            if (i < size) {
                const char escaped = data[i++];
                if (i < size) {
                    const char next = data[i];
                    if ((escaped == '\n' && next == '\r') || (escaped == '\r' && next == '\n'))
                        ++i;
                }
            }
        } else if (c == '"') {
            inQuotes = !inQuotes;
        } else { // ';'
            // A comment at the start of the line is skipped together with the white space after
            // it, and the logical line starts anew behind it.
            if (i == line.start + 1) {
                while (i < size && data[i] != '\n' && data[i] != '\r')
                    ++i;
                while (i < size && isLineSpace(data[i]))
                    ++i;
                line.start = i;
            } else if (!inQuotes) {
                // The next call starts on this ';' and skips the comment. For "a=1 ;note", a line
                // end and "b=2", the first call gives "a=1 " and the second "b=2".
                --i;
                goto done;
            }
        }
    }
done:
    pos = i;
    line.length = i - line.start;
    // Empty and comment lines are passed over by moving line.start, so a zero length means that
    // the data has run out.
    return line.length > 0;
}

// A key or section name: "\" stands for "/", %XX and %UXXXX for other characters.
QString unescapedKey(QByteArrayView key) {
    const QString decoded = QString::fromUtf8(key);
    QString result;
    result.reserve(decoded.size());
    qsizetype i = 0;
    while (i < decoded.size()) {
        const QChar c = decoded[i];
        if (c == u'\\') {
            result += u'/';
            ++i;
            continue;
        }
        // A '%' as the last character has no digits after it and stands for itself.
        if (c != u'%' || i == decoded.size() - 1) {
            result += c;
            ++i;
            continue;
        }
        // "%20" takes two digits and gives a space; "%U0416" takes four and gives U+0416.
        qsizetype first = i + 1;
        int digits = 2;
        if (decoded[first] == u'U') {
            ++first;
            digits = 4;
        }
        bool ok = false;
        const ushort code = first + digits > decoded.size()
                                ? 0
                                : QStringView(decoded).sliced(first, digits).toUShort(&ok, 16);
        // Too few characters left, or ones that are not a hex number, leave the '%' as text, and
        // reading goes on right after it: "%zz" stays "%zz".
        if (!ok) {
            result += u'%';
            ++i;
            continue;
        }
        result += QChar(code);
        i = first + digits;
    }
    return result;
}

// A key as QSettings looks it up: no empty parts between, before or after its slashes.
QString normalizedKey(const QString& key) {
    // For example, "/a//b/" becomes "a/b".
    return key.split(u'/', Qt::SkipEmptyParts).join(u'/');
}

// Characters before limit are kept even when they are spaces or tabs, which protects those that
// came from an escape.
void chopTrailingSpaces(QString& text, qsizetype limit) {
    while (text.size() > limit && (text.back() == u' ' || text.back() == u'\t'))
        text.chop(1);
}

// A value's text: surrounding spaces dropped, quotes joined, escapes resolved. A comma is part of the
// text (Qt's reader would make a list of it).
QString unescapedValue(QByteArrayView text) {
    static constexpr char Escapes[][2] = {{'a', '\a'}, {'b', '\b'},  {'f', '\f'}, {'n', '\n'},
                                          {'r', '\r'}, {'t', '\t'},  {'v', '\v'}, {'"', '"'},
                                          {'?', '?'},  {'\'', '\''}, {'\\', '\\'}};
    QString result;
    const qsizetype size = text.size();
    qsizetype i = 0;
    bool inQuotes = false;
    bool quoted = false;
    // The length of result up to the last escape or closing quote. In a value of "a", an escaped
    // tab and two plain spaces it is 2, so the spaces are chopped and the tab stays.
    qsizetype chopLimit = 0;
    const auto skipSpaces = [&] {
        while (i < size && (text[i] == ' ' || text[i] == '\t'))
            ++i;
    };
    // An escape of digits: as many as follow, in the given base, kept to 16 bits as Qt does.
    const auto numericEscape = [&](char16_t value, int base) {
        // The digits are taken greedily and the value wraps at 16 bits: "\x12345" gives 0x2345,
        // and "\101" gives 65, the letter A.
        while (i < size) {
            const char c = text[i];
            if (base == 16 && isHexDigit(c))
                value = char16_t(value * 16 + hexValue(c));
            else if (base == 8 && c >= '0' && c <= '7')
                value = char16_t(value * 8 + (c - '0'));
            else
                break;
            ++i;
        }
        result += QChar(value);
    };

    skipSpaces();
    while (i < size) {
        const char c = text[i];
        if (c == '\\') {
            // A lone backslash at the very end is dropped.
            ++i;
            if (i >= size)
                break;
            const char escaped = text[i++];
            bool named = false;
            for (const auto& escape : Escapes) {
                if (escaped == escape[0]) {
                    result += QLatin1Char(escape[1]);
                    named = true;
                    break;
                }
            }
            if (named) {
            } else if (escaped == 'x') {
                // "\x" without a hex digit after it adds nothing.
                if (i < size && isHexDigit(text[i]))
                    numericEscape(0, 16);
            } else if (escaped >= '0' && escaped <= '7') {
                numericEscape(char16_t(escaped - '0'), 8);
            } else if (escaped == '\n' || escaped == '\r') {
                // A line continued on the next.
                if (i < size && (text[i] == '\n' || text[i] == '\r') && text[i] != escaped)
                    ++i;
            }
            // Any other escaped character is dropped, as Qt's reader drops it.
            chopLimit = result.size();
        } else if (c == '"') {
            ++i;
            quoted = true;
            inQuotes = !inQuotes;
            if (!inQuotes) {
                skipSpaces();
                chopLimit = result.size();
            }
        } else {
            // The run is decoded as a whole so that multi-byte UTF-8 characters stay together. It
            // can stop at a backslash or quote because neither byte occurs inside such a
            // character.
            qsizetype end = i + 1;
            while (end < size && text[end] != '\\' && text[end] != '"')
                ++end;
            result += QString::fromUtf8(text.sliced(i, end - i));
            i = end;
        }
    }
    // After any quote nothing is chopped here, so spaces inside quotes survive.
    if (!quoted)
        chopTrailingSpaces(result, chopLimit);
    return result;
}

// What a value stands for: Qt's writer doubles a leading "@" and wraps a text holding a null character
// as "@String(...)"; its typed forms ("@Variant(", "@ByteArray(", ...) are no strings, so absent.
std::optional<QString> plainValue(QString text) {
    if (!text.startsWith(u'@'))
        return text;
    // This test comes before the typed forms, so "@@Variant(" is read as the text "@Variant(" and
    // not as absent.
    if (text.startsWith(QLatin1String("@@")))
        return text.mid(1);
    // The prefix has 8 characters and the bracket 1: "@String(abc)" has 12, so 3 are taken from
    // position 8, "abc".
    if (text.startsWith(QLatin1String("@String(")) && text.endsWith(u')'))
        return text.mid(8, text.size() - 9);
    static const char* const TypedForms[] = {"@ByteArray(", "@Variant(", "@DateTime(", "@Rect(",
                                             "@Size(",      "@Point(",   "@Invalid("};
    for (const char* form : TypedForms) {
        if (text.startsWith(QLatin1String(form)))
            return std::nullopt;
    }
    return text;
}

// Writing, as Qt's INI writer writes.

void escapeKey(const QString& key, QByteArray& out) {
    static const char Hex[] = "0123456789ABCDEF";
    for (const QChar qc : key) {
        const char16_t c = qc.unicode();
        // A slash becomes a backslash, while a real backslash is written "%5C", so unescapedKey()
        // can tell them apart.
        if (c == u'/') {
            out += '\\';
        } else if ((c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') ||
                   c == u'_' || c == u'-' || c == u'.') {
            out += char(c);
        } else if (c <= 0xFF) {
            out += '%';
            out += Hex[c / 16];
            out += Hex[c % 16];
        } else {
            // Each UTF-16 unit is written separately, so a character beyond U+FFFF becomes two %U
            // escapes, which unescapedKey() puts side by side again.
            out += "%U";
            out += Hex[(c >> 12) & 0xF];
            out += Hex[(c >> 8) & 0xF];
            out += Hex[(c >> 4) & 0xF];
            out += Hex[c & 0xF];
        }
    }
}

void escapeValue(const QString& text, QByteArray& out) {
    // out already holds the text before this value, so the quotes must go in from this offset.
    const qsizetype start = out.size();
    bool needsQuotes = false;
    bool escapeNextIfHexDigit = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        // Unquoted, a ';' would start a comment when read back, and Qt's own reader would split
        // the value at a comma.
        if (c == u';' || c == u',' || c == u'=')
            needsQuotes = true;
        // The reader takes every digit that follows a numeric escape, so a hex digit here must be
        // escaped as well. Character 1 followed by "a" is written "\x1\x61"; as "\x1a" it would
        // read as character 26. The flag stays set, so a run of such digits is escaped throughout.
        if (escapeNextIfHexDigit && c < 0x80 && isHexDigit(char(c))) {
            out += "\\x" + QByteArray::number(int(c), 16);
            continue;
        }
        escapeNextIfHexDigit = false;
        switch (c) {
        case u'\0':
            out += "\\0";
            escapeNextIfHexDigit = true;
            break;
        case u'\a':
            out += "\\a";
            break;
        case u'\b':
            out += "\\b";
            break;
        case u'\f':
            out += "\\f";
            break;
        case u'\n':
            out += "\\n";
            break;
        case u'\r':
            out += "\\r";
            break;
        case u'\t':
            out += "\\t";
            break;
        case u'\v':
            out += "\\v";
            break;
        case u'"':
        case u'\\':
            out += '\\';
            out += char(c);
            break;
        default:
            if (c <= 0x1F) {
                out += "\\x" + QByteArray::number(int(c), 16);
                escapeNextIfHexDigit = true;
            } else if (QChar::isHighSurrogate(c) && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
                // Both halves are converted together, as one alone has no UTF-8 form.
                out += QStringView(text).sliced(i, 2).toUtf8();
                ++i;
            } else if (QChar::isSurrogate(c)) {
                out += "\xEF\xBF\xBD"; // a lone half of a pair: the replacement character, as Qt writes
            } else {
                out += QStringView(text).sliced(i, 1).toUtf8();
            }
        }
    }
    // The reader drops outer spaces unless they are quoted. Tabs need no quotes because they were
    // written as "\t". The size check keeps an empty value from being indexed.
    if (needsQuotes || (out.size() > start && (out[start] == ' ' || out.back() == ' '))) {
        out.insert(start, '"');
        out += '"';
    }
}

QString storedText(const QVariant& value) {
    QString text = value.toString();
    // Tested before the leading "@": the wrapper already protects one inside it, and plainValue()
    // takes off only one layer.
    if (text.contains(QChar::Null))
        return QStringLiteral("@String(") + text + u')';
    if (text.startsWith(u'@'))
        text.prepend(u'@');
    return text;
}

// One string per thread, so the reason must be collected on the thread that ran the write.
thread_local QString lastWriteFailure;

bool readSettings(QIODevice& device, QSettings::SettingsMap& map) {
    // The one extra byte tells a file of exactly MaxFileSize from a longer one. A longer one is
    // not parsed and leaves map as it was passed in.
    const QByteArray bytes = device.read(PlainIni::MaxFileSize + 1);
    if (bytes.size() <= PlainIni::MaxFileSize)
        map = PlainIni::parse(bytes);
    // Always true: Qt would otherwise take nothing from the file and, at the next write, drop it all.
    return true;
}

bool writeSettings(QIODevice& device, const QSettings::SettingsMap& map) {
    // The write needs the file's name, which a plain QIODevice does not have.
    auto* file = qobject_cast<QFileDevice*>(&device);
    if (!file) {
        lastWriteFailure = QStringLiteral("не файл");
        return false;
    }
    return writeAllToDisk(*file, file->fileName(), PlainIni::serialize(map), &lastWriteFailure);
}

} // namespace

namespace PlainIni {

QSettings::Format format() {
    // Registered once, on the first call, because each registerFormat() call would take up another
    // of Qt's custom formats.
    static const QSettings::Format format =
        QSettings::registerFormat(QStringLiteral("ini"), readSettings, writeSettings, Qt::CaseSensitive);
    return format;
}

// Reading the reason also clears it, so a second call gives an empty string until another write
// fails.
QString takeWriteFailure() {
    return std::exchange(lastWriteFailure, QString());
}

QSettings::SettingsMap parse(QByteArrayView bytes) {
    QSettings::SettingsMap map;
    // A UTF-8 byte order mark would otherwise become part of the first section or key name.
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes = bytes.sliced(3);
    QString section;
    qsizetype pos = 0;
    Line line;
    while (readLine(bytes, pos, line)) {
        const QByteArrayView text = bytes.sliced(line.start, line.length);
        if (text.startsWith('[')) {
            // Without a closing bracket the rest of the line is the name. A bracket within a name
            // causes no confusion, as escapeKey() writes it "%5D".
            const qsizetype close = text.indexOf(']');
            const QByteArrayView name = (close == -1 ? text.sliced(1) : text.sliced(1, close - 1)).trimmed();
            // "[General]" means keys without a section, while "[%General]" is a section really
            // called General. The section stays in force until the next header.
            if (name.compare("general", Qt::CaseInsensitive) == 0)
                section.clear();
            else if (name.compare("%general", Qt::CaseInsensitive) == 0)
                section = QString::fromLatin1(name.sliced(1)) + u'/';
            else
                section = unescapedKey(name) + u'/';
            continue;
        }
        if (line.equals == -1)
            continue;
        const QByteArrayView key = bytes.sliced(line.start, line.equals - line.start).trimmed();
        if (key.isEmpty())
            continue;
        // equals is an offset into bytes, so the value's length is counted from the end of the
        // line.
        const qsizetype valueStart = line.equals + 1;
        const std::optional<QString> value =
            plainValue(unescapedValue(bytes.sliced(valueStart, line.start + line.length - valueStart)));
        const QString fullKey = normalizedKey(section + unescapedKey(key));
        // A repeated key keeps its last readable value; a typed form is skipped and does not
        // remove an earlier one.
        if (value && !fullKey.isEmpty())
            map.insert(fullKey, *value);
    }
    return map;
}

QByteArray serialize(const QSettings::SettingsMap& map) {
    // Sections in order, [General] (keys without a section) first.
    QMap<QString, QList<QPair<QString, QVariant>>> sections;
    for (auto entry = map.cbegin(); entry != map.cend(); ++entry) {
        // Only the first slash separates the section: "a/b/c" goes into section "a" as key "b/c",
        // written "b\c".
        const qsizetype slash = entry.key().indexOf(u'/');
        const QString section = slash == -1 ? QString() : entry.key().left(slash);
        const QString key = slash == -1 ? entry.key() : entry.key().mid(slash + 1);
        sections[section].append({key, entry.value()});
    }
    QByteArray out;
    for (auto section = sections.cbegin(); section != sections.cend(); ++section) {
        if (section != sections.cbegin())
            out += '\n';
        QByteArray name;
        escapeKey(section.key(), name);
        // The opposite of the name check in parse(): the "%" keeps a section called General apart
        // from the keys that have none.
        if (name.isEmpty())
            out += "[General]";
        else if (name.compare("general", Qt::CaseInsensitive) == 0)
            out += "[%" + name + ']';
        else
            out += '[' + name + ']';
        out += '\n';
        for (const auto& [key, value] : section.value()) {
            escapeKey(key, out);
            out += '=';
            escapeValue(storedText(value), out);
            out += '\n';
        }
    }
    return out;
}

} // namespace PlainIni
