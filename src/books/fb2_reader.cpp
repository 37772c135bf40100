/*
 * Turns FictionBook XML into plain text. Fb2Reader::read unpacks a zipped book when it has to and
 * hands the bytes to fb2DocumentText, which tries strict XML in pieces for a long book, then
 * strict XML in one go, then the tolerant reader. Each attempt feeds markup events to a fresh
 * Fb2Text, which drops the left-out elements and passes the rest to a TextFlow, so the partial
 * text of a failed attempt never reaches the result. The pieces share no sink: their texts are
 * joined in document order once all threads have ended.
 */
#include "books/fb2_reader.h"

#include "books/book_encoding.h"
#include "books/book_refusal.h"
#include "books/in_parallel.h"
#include "books/markup_sink.h"
#include "books/text_flow.h"
#include "books/tolerant_markup.h"
#include "books/xml_pieces.h"
#include "books/xml_walk.h"
#include "books/zip_archive.h"

#include <QSet>
#include <QThread>

#include <algorithm>
#include <vector>

namespace {

bool isFb2EntryName(const QString& name) {
    return name.endsWith(QLatin1String(".fb2"), Qt::CaseInsensitive);
}

const QSet<QString>& blockElements() {
    static const QSet<QString> names = {
        QStringLiteral("body"),     QStringLiteral("section"),     QStringLiteral("title"),
        QStringLiteral("subtitle"), QStringLiteral("p"),           QStringLiteral("v"),
        QStringLiteral("stanza"),   QStringLiteral("poem"),        QStringLiteral("epigraph"),
        QStringLiteral("cite"),     QStringLiteral("text-author"), QStringLiteral("annotation"),
        QStringLiteral("table"),    QStringLiteral("tr"),          QStringLiteral("td"),
        QStringLiteral("th"),       QStringLiteral("date"),        QStringLiteral("empty-line"),
    };
    return names;
}

// Bodies that hold notes rather than the book.
bool isNotesBody(const QString& name) {
    return name == u"notes" || name == u"comments" || name == u"footnotes" || name == u"endnotes";
}

// Two counters decide what becomes of an event: while skipDepth_ is above zero everything is
// ignored except tags named skipName_, and text counts only while inBody_ is above zero.
class Fb2Text : public MarkupSink {
public:
    // A left-out element ends at its own end tag (counting only elements of its name, so that a file
    // read the tolerant way with an unclosed element inside still comes back).
    void startElement(const MarkupElement& element) override {
        const QStringView name = element.name;
        if (skipDepth_ > 0) {
            if (name == skipName_)
                ++skipDepth_;
            return;
        }
        if (name == u"description" || name == u"binary" || name == u"stylesheet" ||
            (name == u"a" && element.attribute(u"type") == u"note")) {
            skip(name);
            return;
        }
        if (name == u"body") {
            const QString bodyName = element.attribute(u"name").toLower();
            // The first body is the book; a later one with a name holds notes or comments.
            if (isNotesBody(bodyName) || (bodies_ > 0 && !bodyName.isEmpty())) {
                skip(name);
                return;
            }
            // Only bodies that are read are counted, so a notes body standing first does not take
            // the book's place: the next body still comes with bodies_ at 0 and is read even if it
            // has a name.
            ++bodies_;
            ++inBody_;
        }
        if (blockElements().contains(name.toString()))
            flow_.endLine();
    }

    void endElement(QStringView name) override {
        if (skipDepth_ > 0) {
            if (name == skipName_)
                --skipDepth_;
            return;
        }
        // The check keeps the count from going below zero on an end tag without a start, which
        // would shut out the text of a following body.
        if (name == u"body" && inBody_ > 0)
            --inBody_;
        if (blockElements().contains(name.toString()))
            flow_.endLine();
    }

    void characters(QStringView text) override {
        if (skipDepth_ == 0 && inBody_ > 0)
            flow_.addText(text);
    }

    void reserve(qsizetype characters) { flow_.reserve(characters); }
    QString take() { return flow_.take(); }

private:
    void skip(QStringView name) {
        skipName_ = name.toString();
        skipDepth_ = 1;
    }

    TextFlow flow_;
    QString skipName_;
    int skipDepth_ = 0;
    int bodies_ = 0;
    int inBody_ = 0;
};

} // namespace

bool Fb2Reader::recognises(const BookFile& file) const {
    // A zip is judged by its entry names and its own name alone; nothing is unpacked here.
    if (file.zip)
        return std::any_of(file.zipNames.begin(), file.zipNames.end(), isFb2EntryName) ||
               file.nameEndsWith(".fb2.zip") || file.nameEndsWith(".fbz");
    // Markup from the first character: a text that mentions the root element is no book.
    const QByteArray head = file.head();
    return file.nameEndsWith(".fb2") || (head.startsWith('<') && head.contains("<FictionBook"));
}

namespace {

// Below this a book is read in one piece: threads would cost more than they save.
constexpr qsizetype piecesFrom = 1024 * 1024;

} // namespace

std::optional<QString> fb2TextInPieces(const QByteArray& xml, int count, const BookLimits& limits) {
    // Fb2Text passes text on only inside a body, so a piece has to bring its enclosing start tags
    // with it to give any text.
    static const std::vector<QByteArrayView> cutBefore = {"section", "p"};
    auto pieces = cutXmlIntoPieces(xml, "body", cutBefore, "section", count);
    if (!pieces)
        return std::nullopt;
    std::vector<QString> texts(pieces->size());
    // One char for each flag, not vector<bool>: that packs flags into shared bytes, and threads
    // writing neighbouring ones would race.
    std::vector<char> wellFormed(pieces->size(), 0);
    inParallel(pieces->size(), [&](size_t index) {
        Fb2Text fb2;
        fb2.reserve((*pieces)[index].size());
        wellFormed[index] = readXmlMarkup((*pieces)[index], fb2, limits);
        (*pieces)[index] = QByteArray();
        texts[index] = fb2.take();
    });
    // One bad piece voids the whole attempt, so the caller reads the document again from the
    // start.
    if (std::find(wellFormed.begin(), wellFormed.end(), 0) != wellFormed.end())
        return std::nullopt;
    qsizetype length = 0;
    for (const QString& piece : texts)
        length += piece.size() + 1;
    QString text;
    text.reserve(length);
    for (QString& piece : texts) {
        if (piece.isEmpty())
            continue;
        // A cut falls before a section or paragraph, where a single sink would have ended the
        // line, so the join puts that line break back. Empty pieces are passed over and add no
        // blank line.
        if (!text.isEmpty())
            text += u'\n';
        text += piece;
        piece = QString();
    }
    return text;
}

std::optional<QString> fb2TextInOnePiece(const QByteArray& xml, const BookLimits& limits) {
    Fb2Text fb2;
    fb2.reserve(xml.size());
    if (!readXmlMarkup(xml, fb2, limits))
        return std::nullopt;
    return fb2.take();
}

QString fb2DocumentText(const QByteArray& document, const BookLimits& limits) {
    // With 8 threads a book of 1 MiB or more is cut into about 16 pieces, so a thread done with a
    // short piece can take another.
    const QByteArray xml = xmlForReader(document);
    // A long book is read in pieces side by side, cut before sections and paragraphs of its body.
    if (xml.size() >= piecesFrom)
        if (auto text = fb2TextInPieces(xml, 2 * std::max(QThread::idealThreadCount(), 1), limits))
            return *std::move(text);
    if (auto text = fb2TextInOnePiece(xml, limits))
        return *std::move(text);
    // The tolerant way starts again from the document's own bytes, not from xml, which was
    // prepared for the strict reader.
    Fb2Text fb2;
    readTolerantMarkup(decodeXmlDocument(document), fb2, TolerantDialect::Xml);
    return fb2.take();
}

QString Fb2Reader::read(const QByteArray& bytes, const BookLimits& limits) const {
    if (!startsAsZip(bytes))
        return fb2DocumentText(bytes, limits);
    ZipArchive archive(bytes, limits);
    const QStringList& names = archive.names();
    const auto entry = std::find_if(names.begin(), names.end(), isFb2EntryName);
    // Can happen for a file that recognises() accepted by its ".fb2.zip" or ".fbz" name without
    // looking for an entry.
    if (entry == names.end())
        throw bookRefusal(QStringLiteral("В архиве нет книги FB2."));
    return fb2DocumentText(archive.read(*entry), limits);
}
