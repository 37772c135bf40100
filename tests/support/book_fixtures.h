#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <vector>

// Small real books made in the tests: zips written by the zip library, PDFs by Qt's PDF writer.

struct ZipEntry {
    QString name;
    QByteArray bytes;
    bool stored = false;      // without compression (EPUB's mimetype)
    QByteArray password = {}; // encrypted when given
};
QByteArray makeZip(const std::vector<ZipEntry>& entries);

// An EPUB with the given chapters (file name and XHTML) in its spine, in that order. packageExtra is
// added to the package as written (a guide, ...); extraEntries go into the archive besides.
struct EpubChapter {
    QString name;
    QByteArray xhtml;
    QString properties = {};
    bool linear = true;
};
QByteArray makeEpub(const std::vector<EpubChapter>& chapters, const QByteArray& packageExtra = {},
                    const QString& packageFolder = QStringLiteral("OEBPS"),
                    const std::vector<ZipEntry>& extraEntries = {});
// A chapter's XHTML around the given body.
QByteArray xhtmlPage(const QByteArray& body);

// A DOCX with the given body of its main document (WordprocessingML inside <w:body>).
QByteArray makeDocx(const QByteArray& body);
// An ODT with the given content of <office:text>.
QByteArray makeOdt(const QByteArray& text);

// A PDF with a text layer: each page a list of lines drawn from the top at the given point size;
// a line starting with a tab is indented.
QByteArray makePdf(const std::vector<QStringList>& pages, int pointSize = 12);
// A PDF whose page holds only drawing, no text.
QByteArray makePdfWithoutText();

// A PDF that asks for a password: its security handler's keys match no empty password.
QByteArray makeLockedPdf();

QString writeBookFile(const QString& folder, const QString& name, const QByteArray& bytes);
