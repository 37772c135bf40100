#include "books/rtf_reader.h"

#include "books/book_encoding.h"
#include "books/book_refusal.h"
#include "books/text_flow.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <climits>
#include <vector>

namespace {

// A file without \ansicpg is taken as written on a Russian system.
constexpr int defaultCodePage = 1251;

enum class Destination { Text, FontTable, FieldCode, Skipped };

struct GroupState {
    Destination destination = Destination::Text;
    int codePage = defaultCodePage;
    int fallbackLength = 1; // \ucN: characters after \uN that stand in for it
    bool hidden = false;
    bool starred = false; // \* seen: the next control word opens a destination we may not know
    bool fieldIsTableOfContents = false;
};

const QSet<QByteArray>& skippedDestinations() {
    static const QSet<QByteArray> words = {
        "colortbl",
        "stylesheet",
        "info",
        "pict",
        "object",
        "objdata",
        "header",
        "headerl",
        "headerr",
        "headerf",
        "footer",
        "footerl",
        "footerr",
        "footerf",
        "footnote",
        "listtable",
        "listoverridetable",
        "revtbl",
        "rsidtbl",
        "generator",
        "xmlnstbl",
        "themedata",
        "colorschememapping",
        "datastore",
        "latentstyles",
        "pgdsctbl",
        "filetbl",
        "pntext",
        "pntxta",
        "pntxtb",
        "listtext",
        "bkmkstart",
        "bkmkend",
        "annotation",
        "atnid",
        "atnauthor",
        "atndate",
        "atrfstart",
        "atrfend",
        "xe",
        "tc",
        "tcn",
        "txe",
        "nonshppict",
        "shpinst",
        "shp",
        "comment",
        "author",
        "title",
        "subject",
        "keywords",
        "operator",
        "creatim",
        "revtim",
        "printim",
        "buptim",
        "doccomm",
        "ftnsep",
        "ftnsepc",
        "ftncn",
        "aftnsep",
        "aftnsepc",
        "aftncn",
        "template",
        "userprops",
        "mmathPr",
        "fldtype",
        "falt",
        "panose",
        "fname",
        "passwordhash",
        "wgrffmtfilter",
    };
    return words;
}

// \fcharsetN to a code page; 0 when the font keeps the document's.
int codePageOfCharset(int charset) {
    switch (charset) {
    case 0:
        return 1252;
    case 77:
        return 10000;
    case 128:
        return 932;
    case 129:
        return 949;
    case 134:
        return 936;
    case 136:
        return 950;
    case 161:
        return 1253;
    case 162:
        return 1254;
    case 163:
        return 1258;
    case 177:
        return 1255;
    case 178:
        return 1256;
    case 186:
        return 1257;
    case 204:
        return 1251;
    case 222:
        return 874;
    case 238:
        return 1250;
    case 254:
        return 437;
    case 255:
        return 866; // the OEM code page, of a Russian system
    default:
        return 0;
    }
}

QByteArray codePageName(int codePage) {
    switch (codePage) {
    case 10000:
        return "macintosh";
    case 10007:
        return "x-mac-cyrillic";
    case 20866:
        return "koi8-r";
    case 21866:
        return "koi8-u";
    case 65001:
        return "utf-8";
    case 932:
        return "shift_jis";
    case 936:
        return "gbk";
    case 949:
        return "cp949";
    case 950:
        return "big5";
    default:
        return codePage >= 1250 && codePage <= 1258 ? "windows-" + QByteArray::number(codePage)
                                                    : "cp" + QByteArray::number(codePage);
    }
}

bool isLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

int hexValue(char c) {
    if (isDigit(c))
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

class RtfParser {
public:
    RtfParser(const QByteArray& bytes, const BookLimits& limits)
        : bytes_(bytes)
        , maxDepth_(limits.maxNestingDepth) {}

    QString run() {
        while (at_ < bytes_.size()) {
            const char c = bytes_[at_];
            if (c == '{') {
                ++at_;
                openGroup();
            } else if (c == '}') {
                ++at_;
                if (!closeGroup())
                    break;
            } else if (c == '\\') {
                ++at_;
                controlSequence();
            } else {
                ++at_;
                if (c != '\r' && c != '\n')
                    textByte(c);
            }
        }
        flushBytes();
        return flow_.take();
    }

private:
    GroupState& state() { return groups_.back(); }

    void openGroup() {
        flushBytes();
        if (groups_.empty()) {
            groups_.push_back(GroupState{});
        } else {
            GroupState inner = state();
            inner.starred = false;
            groups_.push_back(inner);
        }
        if (int(groups_.size()) > maxDepth_)
            throw bookRefusal(
                QStringLiteral("Группы документа RTF вложены глубже %1 уровней.").arg(maxDepth_));
        fallbackLeft_ = 0;
    }

    // False when the document's outermost group has closed.
    bool closeGroup() {
        flushBytes();
        if (groups_.empty())
            return false;
        const GroupState closed = groups_.back();
        groups_.pop_back();
        fallbackLeft_ = 0;
        if (groups_.empty())
            return false;
        if (closed.destination == Destination::FieldCode)
            state().fieldIsTableOfContents =
                fieldCode_.trimmed().startsWith("TOC") || fieldCode_.trimmed().startsWith("toc");
        return true;
    }

    bool inText() { return !groups_.empty() && state().destination == Destination::Text && !state().hidden; }

    // A character that may be the fallback of the \uN before it.
    bool consumedAsFallback() {
        if (fallbackLeft_ == 0)
            return false;
        --fallbackLeft_;
        return true;
    }

    void textByte(char c) {
        if (consumedAsFallback() || groups_.empty())
            return;
        if (state().destination == Destination::FieldCode) {
            fieldCode_.append(c);
            return;
        }
        if (!inText())
            return;
        if (pendingCodePage_ != state().codePage)
            flushBytes();
        pendingCodePage_ = state().codePage;
        pendingBytes_.append(c);
    }

    void flushBytes() {
        if (pendingBytes_.isEmpty())
            return;
        auto text = decodeNamed(pendingBytes_, codePageName(pendingCodePage_));
        flow_.addLiteral(text ? *text : decodeNamed(pendingBytes_, "windows-1251").value_or(QString()));
        pendingBytes_.clear();
    }

    void addText(QStringView text) {
        flushBytes();
        if (inText())
            flow_.addLiteral(text);
    }

    void endLine() {
        flushBytes();
        if (inText())
            flow_.endLine();
    }

    void controlSequence() {
        if (at_ >= bytes_.size())
            return;
        const char c = bytes_[at_];
        if (isLetter(c)) {
            controlWord();
            return;
        }
        ++at_;
        switch (c) {
        case '\'': {
            const int high = at_ < bytes_.size() ? hexValue(bytes_[at_]) : -1;
            const int low = at_ + 1 < bytes_.size() ? hexValue(bytes_[at_ + 1]) : -1;
            if (high < 0 || low < 0)
                return;
            at_ += 2;
            textByte(char(high * 16 + low));
            return;
        }
        case '*':
            if (!groups_.empty())
                state().starred = true;
            return;
        case '\\':
        case '{':
        case '}':
            textByte(c);
            return;
        case '~':
            if (!consumedAsFallback())
                addText(u" ");
            return;
        case '_':
            if (!consumedAsFallback())
                addText(u"-");
            return;
        case '\r':
        case '\n':
            endLine();
            return;
        default: // \- (optional hyphen), \| and \: (index marks), anything else
            consumedAsFallback();
            return;
        }
    }

    void controlWord() {
        const qsizetype start = at_;
        while (at_ < bytes_.size() && isLetter(bytes_[at_]) && at_ - start < 32)
            ++at_;
        const QByteArray word = bytes_.mid(start, at_ - start);
        bool hasParameter = false;
        bool negative = false;
        qint64 parameter = 0;
        if (at_ < bytes_.size() && bytes_[at_] == '-' && at_ + 1 < bytes_.size() &&
            isDigit(bytes_[at_ + 1])) {
            negative = true;
            ++at_;
        }
        for (int digits = 0; at_ < bytes_.size() && isDigit(bytes_[at_]); ++at_, ++digits)
            if (digits < 10) {
                parameter = parameter * 10 + (bytes_[at_] - '0');
                hasParameter = true;
            }
        if (negative)
            parameter = -parameter;
        if (at_ < bytes_.size() && bytes_[at_] == ' ')
            ++at_;
        handleWord(word, hasParameter, int(std::clamp<qint64>(parameter, INT_MIN, INT_MAX)));
    }

    void handleWord(const QByteArray& word, bool hasParameter, int parameter) {
        if (word == "bin") {
            // Binary data of the given length follows, whatever the destination.
            flushBytes();
            at_ = qMin<qsizetype>(bytes_.size(), at_ + qMax(parameter, 0));
            return;
        }
        if (groups_.empty())
            return;
        if (word == "u") {
            // A 16-bit code unit, written signed or not; anything else is no character.
            if (consumedAsFallback() || parameter < -32768 || parameter > 65535)
                return;
            addText(QString(QChar(char16_t(parameter < 0 ? parameter + 65536 : parameter))));
            fallbackLeft_ = state().fallbackLength;
            return;
        }
        if (consumedAsFallback())
            return;
        GroupState& group = state();
        if (group.destination == Destination::Skipped)
            return;
        if (group.destination == Destination::FontTable) {
            fontTableWord(word, parameter);
            return;
        }
        if (group.starred) {
            group.starred = false;
            if (word == "fldinst") {
                startFieldCode();
                return;
            }
            flushBytes();
            group.destination = Destination::Skipped;
            return;
        }
        if (word == "fonttbl") {
            flushBytes();
            group.destination = Destination::FontTable;
        } else if (word == "fldinst") {
            startFieldCode();
        } else if (word == "fldrslt") {
            if (group.fieldIsTableOfContents) {
                flushBytes();
                group.destination = Destination::Skipped;
            }
        } else if (skippedDestinations().contains(word)) {
            flushBytes();
            group.destination = Destination::Skipped;
        } else if (word == "ansicpg") {
            documentCodePage_ = parameter;
            for (GroupState& outer : groups_)
                outer.codePage = parameter;
        } else if (word == "deff") {
            defaultFont_ = parameter;
        } else if (word == "f") {
            group.codePage = fontCodePage(parameter);
        } else if (word == "plain") {
            group.codePage = fontCodePage(defaultFont_);
            group.hidden = false;
        } else if (word == "uc") {
            group.fallbackLength = qBound(0, parameter, 16);
        } else if (word == "v") {
            flushBytes();
            group.hidden = !hasParameter || parameter != 0;
        } else if (word == "par" || word == "sect" || word == "page" || word == "line" || word == "row" ||
                   word == "cell" || word == "nestcell" || word == "lbr") {
            endLine();
        } else if (word == "tab" || word == "emspace" || word == "enspace" || word == "qmspace") {
            addText(u" ");
        } else {
            static const QHash<QByteArray, QString> characters = {
                {"emdash", QStringLiteral("\u2014")},    {"endash", QStringLiteral("\u2013")},
                {"bullet", QStringLiteral("\u2022")},    {"lquote", QStringLiteral("\u2018")},
                {"rquote", QStringLiteral("\u2019")},    {"ldblquote", QStringLiteral("\u201C")},
                {"rdblquote", QStringLiteral("\u201D")},
            };
            const auto found = characters.constFind(word);
            if (found != characters.constEnd())
                addText(*found);
        }
    }

    void startFieldCode() {
        flushBytes();
        state().destination = Destination::FieldCode;
        fieldCode_.clear();
    }

    void fontTableWord(const QByteArray& word, int parameter) {
        if (word == "f") {
            tableFont_ = parameter;
        } else if (word == "fcharset") {
            if (const int codePage = codePageOfCharset(parameter))
                fontCodePages_.insert(tableFont_, codePage);
        } else if (word == "cpg") {
            fontCodePages_.insert(tableFont_, parameter);
        } else if (state().starred || skippedDestinations().contains(word)) {
            state().destination = Destination::Skipped;
        }
    }

    int fontCodePage(int font) const { return fontCodePages_.value(font, documentCodePage_); }

    const QByteArray bytes_;
    int maxDepth_;
    qsizetype at_ = 0;
    std::vector<GroupState> groups_;
    QHash<int, int> fontCodePages_;
    int documentCodePage_ = defaultCodePage;
    int defaultFont_ = -1;
    int tableFont_ = -1;
    int fallbackLeft_ = 0;
    QByteArray fieldCode_;
    QByteArray pendingBytes_;
    int pendingCodePage_ = defaultCodePage;
    TextFlow flow_;
};

} // namespace

bool RtfReader::recognises(const BookFile& file) const {
    return file.head().startsWith("{\\rtf") || file.nameEndsWith(".rtf");
}

QString RtfReader::read(const QByteArray& bytes, const BookLimits& limits) const {
    const qsizetype start = bytes.indexOf("{\\rtf");
    if (start < 0 || start > 64)
        throw bookRefusal(QStringLiteral("Это не документ RTF."));
    return RtfParser(bytes.sliced(start), limits).run();
}
