#include "document/status_bar.h"

#include "document/point_size_fitting.h"
#include "document/text_view.h"

#include <QAccessibleWidget>
#include <QFontMetrics>
#include <QLabel>
#include <QTextDocument>

namespace {

// A plain widget is a "filler" to assistive technology; this one is the window's status bar.
QAccessibleInterface* statusBarFactory(const QString& className, QObject* object) {
    if (className == QLatin1String("StatusBar") && object && object->isWidgetType())
        return new QAccessibleWidget(static_cast<QWidget*>(object), QAccessible::StatusBar);
    return nullptr;
}

void installStatusBarAccessibility() {
    static const bool installed = [] {
        QAccessible::installFactory(statusBarFactory);
        return true;
    }();
    Q_UNUSED(installed);
}

struct LabelPlace {
    int left;
    int width;
    const char* caption;
    // What the field shows, for assistive technology, which reads the caption as the field's name.
    const char* description;
};

// Left to right on the panel: Label1(0), Label1(1), Label1(3), Label1(2); indexed here by array index.
constexpr LabelPlace places[4] = {
    {30, 1500, "All Lines", "Число строк"},
    {1550, 1500, "Sel", "Положение курсора"},
    {StatusBar::FileLabelLeft, 1335, "Filename", "Путь к файлу, или Clipboard для вставленного текста"},
    {3060, 495, "WIN", "Кодировка: WIN, DOS или UTF-8"},
};
constexpr int labelTop = 30;
constexpr int labelHeight = 360;

} // namespace

StatusBar::StatusBar(TextView& view, QWidget* parent, double twipsPerPixel)
    : QWidget(parent)
    , view_(view)
    , twipsPerPixel_(twipsPerPixel > 0 ? twipsPerPixel : 15.0) {
    setObjectName("Picture2");
    installStatusBarAccessibility();
    setAccessibleName(QStringLiteral("Строка состояния"));
    setFixedHeight(toPixels(PanelHeight));
    for (int i = 0; i < 4; ++i) {
        auto* label = new QLabel(QString::fromLatin1(places[i].caption), this);
        label->setObjectName(QStringLiteral("Label1(%1)").arg(i));
        label->setAccessibleDescription(QString::fromUtf8(places[i].description));
        label->setFrameStyle(QFrame::Box | QFrame::Plain);
        label->setLineWidth(1);
        label->setAlignment(Qt::AlignCenter);
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText, palette.color(QPalette::Highlight));
        label->setPalette(palette);
        label->setGeometry(toPixels(places[i].left), toPixels(labelTop), toPixels(places[i].width),
                           toPixels(labelHeight));
        labels_[i] = label;
    }
    fitFont();
}

// A 10 MB text has up to seven-digit line counts and eight-digit carets; a wider desktop font would cut
// them off at both ends.
void StatusBar::fitFont() {
    if (font().pointSizeF() <= 0)
        return;
    const int room = labels_[0]->contentsRect().width();
    setFont(fitPointSize(
        font(), {{QStringLiteral(" All Lines - 8888888"), room}, {QStringLiteral(" Sel 88888888"), room}}));
}

QLabel* StatusBar::Label1(int index) const {
    return index >= 0 && index < 4 ? labels_[index] : nullptr;
}

void StatusBar::RefreshStatus(const QString& fileLabel, const QString& codePageTag) {
    labels_[3]->setText(codePageTag);
    labels_[0]->setText(QStringLiteral(" All Lines - ") + QString::number(lineCount(view_)));
    labels_[1]->setText(QStringLiteral(" Sel ") + QString::number(view_.SelStart()));
    labels_[2]->setText(fileLabel);
}

void StatusBar::onSelChange() {
    labels_[1]->setText(QStringLiteral(" Sel ") + QString::number(view_.SelStart()));
}

int StatusBar::fileLabelWidth() const {
    return qRound(labels_[2]->width() * twipsPerPixel_);
}

void StatusBar::setFileLabelWidth(int twips) {
    labels_[2]->resize(qMax(0, toPixels(twips)), labels_[2]->height());
}

int StatusBar::lineCount(const TextView& view) {
    // The view keeps every line break as a block boundary and reads it back as CR LF, so the pieces
    // between CR LF pairs are its blocks; counting them needs no copy of the text.
    if (view.textLength() == 0)
        return 0;
    return view.document()->blockCount();
}

int StatusBar::toPixels(int twips) const {
    return qRound(double(twips) / twipsPerPixel_);
}
