#include "books/pdf_text_layer.h"

#include "books/book_refusal.h"
#include "books/pdf_paragraphs.h"

#include <QDeadlineTimer>
#include <poppler-qt6.h>

namespace {

void quiet(const QString&, const QVariant&) {}

// The page's words, line by line: Poppler links the words of a line and ends it with no next word.
PdfPage linesOf(const Poppler::Page& page) {
    PdfPage lines;
    PdfLine line;
    const auto words = page.textList();
    for (size_t i = 0; i < words.size(); ++i) {
        const Poppler::TextBox& word = *words[i];
        if (line.text.isEmpty())
            line.firstWordWidth = word.boundingBox().width();
        line.text += word.text();
        line.box = line.box.isNull() ? word.boundingBox() : line.box.united(word.boundingBox());
        const bool lineGoesOn =
            word.nextWord() && i + 1 < words.size() && word.nextWord() == words[i + 1].get();
        if (lineGoesOn) {
            if (word.hasSpaceAfter())
                line.text += u' ';
            continue;
        }
        if (!line.text.trimmed().isEmpty())
            lines.push_back(std::move(line));
        line = PdfLine{};
    }
    return lines;
}

} // namespace

QString pdfTextLayer(const QByteArray& bytes, const BookLimits& limits) {
    static const bool silenced = [] {
        Poppler::setDebugErrorFunction(quiet, QVariant());
        return true;
    }();
    Q_UNUSED(silenced);
    const std::unique_ptr<Poppler::Document> document = Poppler::Document::loadFromData(bytes);
    if (!document)
        throw bookRefusal(QStringLiteral("Файл PDF повреждён."));
    if (document->isLocked())
        throw bookRefusal(QStringLiteral("Файл PDF защищён паролем."));
    std::vector<PdfPage> pages;
    const int count = document->numPages();
    if (count > limits.maxPdfPages)
        throw bookRefusal(QStringLiteral("В PDF больше %1 страниц.").arg(limits.maxPdfPages));
    pages.reserve(size_t(qMax(count, 0)));
    const QDeadlineTimer deadline(limits.maxPdfMilliseconds);
    for (int i = 0; i < count; ++i) {
        if (deadline.hasExpired())
            throw bookRefusal(
                QStringLiteral("Текст PDF читается дольше %1 мин.: так устроены вредоносные файлы.")
                    .arg(qMax<qint64>(limits.maxPdfMilliseconds / 60000, 1)));
        const std::unique_ptr<Poppler::Page> page = document->page(i);
        if (page)
            pages.push_back(linesOf(*page));
    }
    QString text = pdfParagraphs(std::move(pages));
    if (text.trimmed().isEmpty())
        throw bookRefusal(QStringLiteral("В PDF нет текстового слоя: его страницы — только изображения."));
    return text;
}
