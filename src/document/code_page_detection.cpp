#include "document/code_page_detection.h"

#include "document/cp1251.h"
#include "document/text_view.h"

QString DetectCodePage(const QString& text) {
    const qsizetype length = qMin<qsizetype>(text.size(), CodePageSampleLength);
    for (qsizetype i = 0; i < length; ++i) {
        switch (Cp1251Byte(text.at(i))) {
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

QString DetectCodePage(const TextView& view) {
    return DetectCodePage(view.TextBetween(0, CodePageSampleLength));
}
