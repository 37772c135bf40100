#include "document/find_dialog.h"

#include "core/containment.h"
#include "document/point_size_fitting.h"
#include "document/text_view.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>

namespace {

const QString findNextCaption = QStringLiteral("Find Next");
const QString endCaption = QStringLiteral("End");
const QString findNextDescription = QStringLiteral("Найти следующее совпадение после курсора (Enter)");
const QString reachedEndDescription = QStringLiteral("Поиск дошёл до конца текста");

} // namespace

Form2::Form2(TextView& view, int& lastFindPos, double twipsPerPixel)
    : QWidget(nullptr, Qt::Tool | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                           Qt::WindowCloseButtonHint)
    , view_(view)
    , lastFindPos_(lastFindPos) {
    const double tpp = twipsPerPixel > 0 ? twipsPerPixel : 15.0;
    const auto px = [tpp](int twips) {
        return qRound(twips / tpp);
    };
    const auto place = [&px](QWidget* w, int left, int top, int width, int height) {
        w->setGeometry(px(left), px(top), px(width), px(height));
    };

    setObjectName("Form2");
    setWindowTitle("Find");
    setAttribute(Qt::WA_DeleteOnClose);
    // A find window left open must not keep the program alive, nor end it when closed.
    setAttribute(Qt::WA_QuitOnClose, false);
    // Moves over the bare surface must reach mouseMoveEvent without a button held.
    setMouseTracking(true);
    setFixedSize(px(4680), px(585));
    setAccessibleDescription(QStringLiteral("Поиск по тексту: Enter — найти далее, Escape — закрыть"));

    label1_ = new QLabel("Find What:", this);
    label1_->setObjectName("Label1");
    place(label1_, 120, 180, 855, 255);

    text1_ = new QLineEdit(this);
    text1_->setObjectName("Text1");
    place(text1_, 960, 120, 2655, 315);
    text1_->installEventFilter(this);
    // The label names the box for assistive technology.
    label1_->setBuddy(text1_);
    text1_->setAccessibleDescription(QStringLiteral("Текст, который нужно найти"));

    command1_ = new QPushButton(findNextCaption, this);
    command1_->setObjectName("Command1");
    command1_->setAutoDefault(false);
    place(command1_, 3720, 120, 855, 350);
    setCommand1BackColor(buttonFace());
    describeCommand1();
    connect(command1_, &QPushButton::clicked, this, &Form2::findNext);
    // The font is fitted at the first show: the dialog is made hidden at the first caret move of every
    // start, where its font lookups would only slow the main window's appearance.
}

// With a wider desktop font "Find What:" would run under the box and the captions would be cut.
void Form2::fitFont() {
    if (font().pointSizeF() <= 0)
        return;
    constexpr int buttonMargin = 8;
    setFont(fitPointSize(
        font(), {{label1_->text(), label1_->width()}, {findNextCaption, command1_->width() - buttonMargin}}));
}

QColor Form2::Command1BackColor() const {
    return command1_->palette().color(QPalette::Button);
}

void Form2::setCommand1BackColor(const QColor& colour) {
    QPalette palette = command1_->palette();
    palette.setColor(QPalette::Button, colour);
    command1_->setPalette(palette);
}

QColor Form2::buttonFace() {
    return QApplication::palette("QPushButton").color(QPalette::Button);
}

void Form2::findNext() {
    const QString what = text1_->text();
    // One past the caret, so that the hit just found is not found again.
    view_.Find(what, view_.SelStart() + 1);
    view_.SetFocus();
    // Only positions are compared: a search that found nothing leaves SelStart where the last one ended.
    if (view_.SelStart() == lastFindPos_) {
        command1_->setText(endCaption);
        setCommand1BackColor(QColor(255, 0, 0));
        describeCommand1();
    } else {
        command1_->setText(findNextCaption);
    }
    lastFindPos_ = view_.SelStart();
}

void Form2::Text1Click() {
    command1_->setText(findNextCaption);
    setCommand1BackColor(buttonFace());
    describeCommand1();
}

void Form2::describeCommand1() {
    const bool reachedEnd = Command1BackColor() == QColor(255, 0, 0);
    command1_->setAccessibleDescription(reachedEnd ? findNextDescription + QStringLiteral(". ") +
                                                         reachedEndDescription
                                                   : findNextDescription);
}

void Form2::keyPressEvent(QKeyEvent* event) {
    // The box and the button pass Enter and Escape on to the dialog.
    switch (event->key()) {
    case Qt::Key_Enter:
    case Qt::Key_Return:
        findNext();
        break;
    case Qt::Key_Escape:
        close();
        break;
    default:
        QWidget::keyPressEvent(event);
        return;
    }
    event->accept();
}

bool Form2::eventFilter(QObject* watched, QEvent* event) {
    if (watched == text1_ && event->type() == QEvent::MouseButtonRelease) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::LeftButton && text1_->rect().contains(mouse->position().toPoint()))
            Text1Click();
    }
    return QWidget::eventFilter(watched, event);
}

void Form2::mouseMoveEvent(QMouseEvent* event) {
    // Only moves over the bare surface arrive here: Qt does not pass a child's button-less moves on to
    // its parent.
    view_.SetFocus();
    QWidget::mouseMoveEvent(event);
}

void Form2::showEvent(QShowEvent* event) {
    if (!placed_) {
        placed_ = true;
        fitFont();
        if (QScreen* s = screen()) {
            const QRect area = s->availableGeometry();
            move(area.center() - QPoint(width() / 2, height() / 2));
        }
    }
    QWidget::showEvent(event);
}

void Form2::closeEvent(QCloseEvent* event) {
    QWidget::closeEvent(event);
    if (!event->isAccepted())
        return;
    emit unloaded();
    view_.SetFocus();
}

FindDialogHost::FindDialogHost(TextView& view, std::function<void()> activateRussianKeyboard, QObject* parent,
                               double twipsPerPixel)
    : QObject(parent)
    , view_(view)
    , activateRussianKeyboard_(std::move(activateRussianKeyboard))
    , twipsPerPixel_(twipsPerPixel) {}

FindDialogHost::~FindDialogHost() {
    delete dialog_.data();
}

Form2& FindDialogHost::ensure() {
    if (!dialog_) {
        // Topmost comes with the window flags of the new dialog; then the keyboard switch, before it is
        // first shown.
        auto* dialog = new Form2(view_, lastFindPos_, twipsPerPixel_);
        // A closed dialog waits for deferred deletion; from its close on it is no longer ours to reuse.
        connect(dialog, &Form2::unloaded, this, [this, dialog] {
            if (dialog_ == dialog)
                dialog_ = nullptr;
        });
        dialog_ = dialog;
        // A desktop that refuses the switch leaves the layout as it was; the dialog works all the same.
        if (activateRussianKeyboard_)
            contained(activateRussianKeyboard_);
    }
    return *dialog_;
}

void FindDialogHost::showFindDialog() {
    Form2& dialog = ensure();
    dialog.show();
    dialog.raise();
    dialog.activateWindow();
}

void FindDialogHost::onSelChange() {
    ensure().Command1()->setText(findNextCaption);
}

void FindDialogHost::closeFindDialog() {
    delete dialog_.data();
}
