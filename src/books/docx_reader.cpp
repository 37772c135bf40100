/*
 * Pulls the readable text out of a Word package. The package's relationships name the main part,
 * whose XML is then read once, as a stream. Start and end tags keep flags and stacks that tell
 * where the pass stands, and character data reaches the output only when these allow it; unwanted
 * elements are skipped at their start tag. That state belongs to one pass, so each document gets
 * an object of its own.
 */
#include "books/docx_reader.h"

#include "books/book_encoding.h"
#include "books/book_refusal.h"
#include "books/locked_content.h"
#include "books/text_flow.h"
#include "books/xml_walk.h"
#include "books/zip_archive.h"

#include <QDir>

#include <vector>

namespace {

const QString mainDocument = QStringLiteral("word/document.xml");

// The same vocabulary has two URIs, one for the transitional form of the format and one for the
// strict form.
bool isWordNamespace(QStringView uri) {
    return uri == u"http://schemas.openxmlformats.org/wordprocessingml/2006/main" ||
           uri == u"http://purl.oclc.org/ooxml/wordprocessingml/main";
}

bool isCompatibilityNamespace(QStringView uri) {
    return uri == u"http://schemas.openxmlformats.org/markup-compatibility/2006";
}

// The main document's part, as the package's relationships name it.
QString mainDocumentPath(ZipArchive& archive, const BookLimits& limits) {
    const auto relationships = archive.readIfPresent(QStringLiteral("_rels/.rels"));
    if (!relationships)
        return mainDocument;
    XmlWalk walk(xmlForReader(*relationships), limits);
    while (walk.readNext()) {
        if (!walk.xml.isStartElement() || walk.xml.name() != u"Relationship")
            continue;
        const auto attributes = walk.xml.attributes();
        // The transitional and strict forms of this type begin differently, so only the last
        // segment is compared.
        if (attributes.value(QStringLiteral("Type")).endsWith(u"/officeDocument")) {
            const QString target = attributes.value(QStringLiteral("Target")).toString();
            // Entry names in the archive have no leading slash: "/word/document.xml" becomes
            // "word/document.xml".
            return QDir::cleanPath(target.startsWith(u'/') ? target.mid(1) : target);
        }
    }
    return mainDocument;
}

// Word's fields: the code between begin and separate, the shown result between separate and end.
struct Field {
    QString code;
    bool inResult = false;
    bool tableOfContents = false;
};

class DocumentText {
public:
    DocumentText(const QByteArray& document, const BookLimits& limits)
        : walk_(xmlForReader(document), limits) {}

    QString read() {
        while (walk_.readNext()) {
            QXmlStreamReader& xml = walk_.xml;
            if (xml.isStartElement())
                start();
            else if (xml.isEndElement())
                end();
            else if (xml.isCharacters())
                characters(xml.text());
        }
        if (walk_.damaged())
            walk_.refuseDamage();
        return flow_.take();
    }

private:
    QString attribute(QStringView name) const {
        for (const QXmlStreamAttribute& attribute : walk_.xml.attributes())
            if (attribute.name() == name && isWordNamespace(attribute.namespaceUri()))
                return attribute.value().toString();
        return {};
    }

    // Fields nest, so every open one must be in its result. A page reference inside a table of
    // contents reaches its own result, yet stays hidden because the outer field is a table of
    // contents. A field without "separate" shows nothing.
    bool shown() const {
        if (hiddenRun_)
            return false;
        for (const Field& field : fields_)
            if (!field.inResult || field.tableOfContents)
                return false;
        return true;
    }

    void start() {
        const QXmlStreamReader& xml = walk_.xml;
        if (isCompatibilityNamespace(xml.namespaceUri()) && xml.name() == u"Fallback") {
            walk_.skipElement();
            return;
        }
        if (!isWordNamespace(xml.namespaceUri()))
            return;
        const QStringView name = xml.name();
        if (name == u"p") {
            flow_.endLine();
        } else if (name == u"r") {
            // A paragraph mark can have run properties of its own, outside any run, and "vanish"
            // there sets the flag too; clearing it here keeps that from hiding the next run.
            hiddenRun_ = false;
        } else if (name == u"rPr") {
            inRunProperties_ = true;
        } else if (name == u"vanish" && inRunProperties_) {
            const QString value = attribute(u"val");
            // The bare element has no value and means hidden; an explicit "0", "false" or "off"
            // turns hiding off.
            hiddenRun_ = value != u"0" && value != u"false" && value != u"off";
        } else if (name == u"t") {
            inText_ = true;
        } else if (name == u"instrText") {
            inFieldCode_ = true;
        } else if (name == u"tab" || name == u"ptab") {
            if (shown())
                flow_.addLiteral(u" ");
        } else if (name == u"br" || name == u"cr") {
            if (shown())
                flow_.endLine();
        } else if (name == u"noBreakHyphen") {
            if (shown())
                flow_.addLiteral(u"-");
        } else if (name == u"del" || name == u"moveFrom") {
            // Moved text is read at its new place, so dropping the old place keeps it from
            // appearing twice.
            walk_.skipElement();
        } else if (name == u"fldChar") {
            fieldCharacter(attribute(u"fldCharType"));
        } else if (name == u"fldSimple") {
            // This form has its code in an attribute and its result inside the element, so nothing
            // goes on the field stack.
            if (isTableOfContents(attribute(u"instr")))
                walk_.skipElement();
        } else if (name == u"sdt") {
            // Every control pushes an entry, table of contents or not, so that its end tag pops
            // its own. The gallery name stands in the control's properties, ahead of its content,
            // so the flag is settled when the content starts.
            contentControls_.push_back(false);
        } else if (name == u"docPartGallery") {
            if (!contentControls_.empty() && attribute(u"val").contains(u"Table of Contents"))
                contentControls_.back() = true;
        } else if (name == u"sdtContent") {
            if (!contentControls_.empty() && contentControls_.back())
                walk_.skipElement();
        }
    }

    void end() {
        const QXmlStreamReader& xml = walk_.xml;
        if (!isWordNamespace(xml.namespaceUri()))
            return;
        const QStringView name = xml.name();
        if (name == u"p")
            flow_.endLine();
        else if (name == u"r")
            hiddenRun_ = false;
        else if (name == u"rPr")
            inRunProperties_ = false;
        else if (name == u"t")
            inText_ = false;
        else if (name == u"instrText")
            inFieldCode_ = false;
        else if (name == u"sdt" && !contentControls_.empty())
            contentControls_.pop_back();
    }

    void characters(QStringView text) {
        // A code may be split over several runs, such as " TO" and "C \o", so the pieces are
        // joined on the innermost open field.
        if (inFieldCode_ && !fields_.empty())
            fields_.back().code += text;
        else if (inText_ && shown())
            flow_.addLiteral(text);
    }

    static bool isTableOfContents(const QString& code) {
        return code.trimmed().startsWith(QLatin1String("TOC"), Qt::CaseInsensitive);
    }

    void fieldCharacter(const QString& type) {
        if (type == u"begin") {
            fields_.push_back(Field{});
        } else if (type == u"separate" && !fields_.empty()) {
            fields_.back().inResult = true;
            // Judged only now, because the code is complete once "separate" comes.
            fields_.back().tableOfContents = isTableOfContents(fields_.back().code);
        } else if (type == u"end" && !fields_.empty()) {
            fields_.pop_back();
        }
    }

    XmlWalk walk_;
    TextFlow flow_;
    std::vector<Field> fields_;
    std::vector<bool> contentControls_; // whether each open one is a table of contents
    bool hiddenRun_ = false;
    bool inRunProperties_ = false;
    bool inText_ = false;
    bool inFieldCode_ = false;
};

} // namespace

bool DocxReader::recognises(const BookFile& file) const {
    if (file.zip && file.zipHas(mainDocument))
        return true;
    // The name alone is enough, so a password-protected document, which is not a zip, still gets
    // to read and its own message there.
    return file.nameEndsWith(".docx") || file.nameEndsWith(".docm");
}

QString DocxReader::read(const QByteArray& bytes, const BookLimits& limits) const {
    // Has to come before the archive is opened: a protected Office file is no zip archive, and the
    // failure to open it would hide the real reason.
    if (isPasswordProtectedOfficeFile(bytes))
        throw bookRefusal(QStringLiteral("Документ защищён паролем."));
    ZipArchive archive(bytes, limits);
    const QString path = mainDocumentPath(archive, limits);
    return docxDocumentText(archive.read(path), limits);
}

QString docxDocumentText(const QByteArray& document, const BookLimits& limits) {
    return DocumentText(document, limits).read();
}
