/*
 * Keeps a small drawing state (icon place, caption step, edge, text colour) and paints the button
 * from it. Resize puts that state back to rest; setters, size and style changes run it, and the
 * mouse and key handlers lay the raised or pressed look on top, so a look must be applied after
 * Resize. A hover begins with a mouse move and ends when a running timer finds the pointer gone.
 * The pressed look follows from three flags, which Resize leaves alone; a handler that alters them
 * reads showsPressed first and hands it to notifyPressedChange afterwards.
 */
#include "controls/brisko_cool_button.h"

#include "controls/brisko_cool_button_accessible.h"
#include "controls/property_bag.h"
#include "core/containment.h"
#include "core/ole_color.h"
#include "core/vb_conversions.h"

#include <QAccessible>
#include <QApplication>
#include <QCursor>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QTimer>

namespace {

const QString kDefaultCaption = QStringLiteral("BriskoButton");

// Buttons held together add up: left and right give 1 + 2 = 3. Buttons other than these three add
// nothing.
qint16 buttonMask(Qt::MouseButtons buttons) {
    qint16 mask = 0;
    if (buttons & Qt::LeftButton)
        mask |= 1;
    if (buttons & Qt::RightButton)
        mask |= 2;
    if (buttons & Qt::MiddleButton)
        mask |= 4;
    return mask;
}

qint16 shiftMask(Qt::KeyboardModifiers modifiers) {
    qint16 mask = 0;
    if (modifiers & Qt::ShiftModifier)
        mask |= 1;
    if (modifiers & Qt::ControlModifier)
        mask |= 2;
    if (modifiers & Qt::AltModifier)
        mask |= 4;
    return mask;
}

// No picture is stored as nothing, so that it stays at its default.
QVariant pictureValue(const QPixmap& picture) {
    return picture.isNull() ? QVariant() : QVariant(picture);
}

// A missing or unfit value becomes a null pixmap, which the setters take as no picture.
QPixmap pictureFrom(const QVariant& value) {
    if (value.canConvert<QPixmap>())
        return value.value<QPixmap>();
    return {};
}

// A value of the wrong kind in the store leaves the default, rather than failing the whole load.
quint32 colorFrom(const QVariant& value, quint32 fallback) {
    bool ok = false;
    // Read as a wide signed number and then cut to 32 bits, so a colour stored as a negative
    // number keeps its bits: -2147483633 becomes 0x8000000F.
    const qlonglong number = value.toLongLong(&ok);
    return ok ? quint32(number) : fallback;
}

bool boolFrom(const QVariant& value, bool fallback) {
    bool result = fallback;
    // The result starts as the fallback and is overwritten only once CBool has returned, so a
    // conversion that gives up partway leaves the fallback in place.
    contained([&] { result = CBool(value); });
    return result;
}

} // namespace

BriskoCoolButton::BriskoCoolButton(QWidget* parent)
    : QWidget(parent)
    , buttonBackColor_(OleColor::buttonFace)
    , timer_(new QTimer(this)) {
    installBriskoCoolButtonAccessibility();
    // A hover starts from a move with no button held, and Qt delivers such moves only with
    // tracking on.
    setMouseTracking(true);
    // paintFace fills the whole rectangle first, so Qt need not erase the background before each
    // paint.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Tab reaches it; a click leaves the focus where it was, as on a toolbar.
    setFocusPolicy(Qt::TabFocus);
    timer_->setObjectName(QStringLiteral("Timer1"));
    // The timer is only set up here; it runs from the start of a hover until the pointer is found
    // to have left.
    timer_->setInterval(1);
    connect(timer_, &QTimer::timeout, this, &BriskoCoolButton::onTimer1Timer);
    // At 15 twips a pixel this is 4080 / 15 = 272 by 1470 / 15 = 98 pixels.
    resize(scale_.toPixelsX(DefaultWidthTwips), scale_.toPixelsY(DefaultHeightTwips));
    initProperties();
}

BriskoCoolButton::~BriskoCoolButton() = default;

// Remembers where the icon lies now, as the base DrawPressedFace steps from. Call it while the
// icon is at rest, before the pressed look is drawn.
void BriskoCoolButton::SUANKI_IMAGE_POZISYONU() {
    savedIconLeft_ = iconPos_.x();
    savedIconTop_ = iconPos_.y();
}

void BriskoCoolButton::setCaptionTitle(const QString& caption) {
    captionTitle_ = caption;
    propertySet(QStringLiteral("CaptionTitle"));
}

void BriskoCoolButton::setMouseIcon(const QPixmap& picture) {
    mouseIcon_ = picture;
    // Without a picture the widget goes back to its parent's cursor instead of showing an empty
    // one.
    if (picture.isNull())
        unsetCursor();
    else
        setCursor(QCursor(picture));
    propertySet(QStringLiteral("MouseIcon"));
}

void BriskoCoolButton::setPicture(const QPixmap& picture) {
    picture_ = picture;
    propertySet(QStringLiteral("Picture"));
}

void BriskoCoolButton::setButtonBackColor(quint32 color) {
    buttonBackColor_ = color;
    propertySet(QStringLiteral("ButtonBackColor"));
}

void BriskoCoolButton::setButtonIcon(const QPixmap& picture) {
    // Both holders take the icon: the first shows it at once, even during a hover, and the second
    // lets it survive the end of the hover, when the timer copies it back.
    imageInitial_ = picture;
    imageRestore_ = picture;
    propertySet(QStringLiteral("ButtonIcon"));
}

void BriskoCoolButton::setButtonIcon_MouseMove(const QPixmap& picture) {
    imageMouseOver_ = picture;
    propertySet(QStringLiteral("ButtonIcon_MouseMove"));
}

void BriskoCoolButton::setUseBorders(bool useBorders) {
    useBorders_ = useBorders;
    propertySet(QStringLiteral("UseBorders"));
}

void BriskoCoolButton::DRAWUP() {
    setEdge(Edge::Raised);
}

void BriskoCoolButton::DRAWDOWN() {
    setEdge(Edge::Sunken);
}

void BriskoCoolButton::setFONT(const QFont& font) {
    setFont(font);
    propertySet(QStringLiteral("FONT"));
}

void BriskoCoolButton::setButtonTextColor(quint32 color) {
    buttonTextColor_ = color;
    // This colour lasts only until propertySet runs Resize, which picks the button shadow instead
    // while the button is disabled.
    textColor_ = colorOf(color);
    propertySet(QStringLiteral("ButtonTextColor"));
}

QFont BriskoCoolButton::containerFont() const {
    return parentWidget() ? parentWidget()->font() : QApplication::font();
}

void BriskoCoolButton::initProperties() {
    setCaptionTitle(kDefaultCaption);
    // Written straight to the field, as the text colour is below, so no propertyChanged is raised
    // for either; the closing Resize brings them into the drawing.
    useBorders_ = true;
    setFONT(containerFont());
    buttonTextColor_ = OleColor::Black;
    Resize();
}

// Some values go through their setters, which raise propertyChanged during the load; the colours
// and the border flag go straight into their fields and rely on the final Resize. "Font" is read
// before "FONT", so that the latter wins when both are stored.
void BriskoCoolButton::readProperties(const PropertyBag& bag) {
    setButtonIcon(pictureFrom(bag.readProperty(QStringLiteral("ButtonIcon"))));
    setButtonIcon_MouseMove(pictureFrom(bag.readProperty(QStringLiteral("ButtonIcon_MouseMove"))));
    setCaptionTitle(bag.readProperty(QStringLiteral("CaptionTitle"), kDefaultCaption).toString());
    setMouseIcon(pictureFrom(bag.readProperty(QStringLiteral("MouseIcon"))));
    setPicture(pictureFrom(bag.readProperty(QStringLiteral("Picture"))));
    buttonBackColor_ = colorFrom(bag.readProperty(QStringLiteral("ButtonBackColor"), OleColor::buttonFace),
                                 OleColor::buttonFace);
    useBorders_ = boolFrom(bag.readProperty(QStringLiteral("UseBorders"), 1), true);
    const QVariant font = bag.readProperty(QStringLiteral("Font"), containerFont());
    if (font.canConvert<QFont>())
        setFont(font.value<QFont>());
    // No "FONT" entry keeps the font just read, where setting "nothing" would lose it.
    const QVariant captionFont = bag.readProperty(QStringLiteral("FONT"));
    if (captionFont.isValid() && captionFont.canConvert<QFont>())
        setFONT(captionFont.value<QFont>());
    setEnabled(boolFrom(bag.readProperty(QStringLiteral("Enabled"), true), true));
    buttonTextColor_ = colorFrom(bag.readProperty(QStringLiteral("ButtonTextColor"), 0), OleColor::Black);
    textColor_ = colorOf(buttonTextColor_);
    Resize();
}

// The defaults given here must stay equal to those readProperties passes for the same keys;
// otherwise a value left at its default could load as a different one.
void BriskoCoolButton::writeProperties(PropertyBag& bag) const {
    bag.writeProperty(QStringLiteral("ButtonIcon"), pictureValue(imageInitial_));
    bag.writeProperty(QStringLiteral("ButtonIcon_MouseMove"), pictureValue(imageMouseOver_));
    bag.writeProperty(QStringLiteral("CaptionTitle"), captionTitle_, kDefaultCaption);
    bag.writeProperty(QStringLiteral("MouseIcon"), pictureValue(mouseIcon_));
    bag.writeProperty(QStringLiteral("Picture"), pictureValue(picture_));
    bag.writeProperty(QStringLiteral("ButtonBackColor"), buttonBackColor_, OleColor::buttonFace);
    bag.writeProperty(QStringLiteral("UseBorders"), useBorders_, 1);
    bag.writeProperty(QStringLiteral("Font"), font(), containerFont());
    bag.writeProperty(QStringLiteral("FONT"), font());
    bag.writeProperty(QStringLiteral("Enabled"), isEnabled(), true);
    bag.writeProperty(QStringLiteral("ButtonTextColor"), buttonTextColor_, 0u);
}

void BriskoCoolButton::setDesignMode(bool designMode) {
    designMode_ = designMode;
    Resize();
}

void BriskoCoolButton::setScreenScale(const TwipScale& scale) {
    scale_ = scale;
    Resize();
}

double BriskoCoolButton::widthTwips() const {
    return scale_.toTwipsX(width());
}

double BriskoCoolButton::heightTwips() const {
    return scale_.toTwipsY(height());
}

QPointF BriskoCoolButton::twipsAt(const QPointF& pixels) const {
    return QPointF(pixels.x() * scale_.twipsPerPixelX(), pixels.y() * scale_.twipsPerPixelY());
}

// With a normal icon the caption starts 5 pixels past the icon's width: 21 for a 16-pixel icon,
// which itself begins 3 pixels in at 15 twips a pixel. Both holders are tested, so a button with
// only a hover icon keeps its caption centred. Centred, an 80-pixel caption on a 272-pixel button
// starts at (272 - 80) / 2 = 96; one wider than the button starts left of it.
int BriskoCoolButton::CaptionX() const {
    // A picture's width in twips over the screen's twips per pixel is its width in pixels.
    if (!imageRestore_.isNull() && !imageInitial_.isNull())
        return imageInitial_.width() + 5;
    const int cx = captionTitle_.isEmpty() ? 0 : QFontMetrics(font()).horizontalAdvance(captionTitle_);
    return (int(widthTwips() / scale_.twipsPerPixelX()) - cx) / 2;
}

// Gives the top of the text line, not its baseline: a 16-pixel font on a 98-pixel button gives (98
// - 16) / 2 = 41. paintFace adds the ascent.
int BriskoCoolButton::CaptionY() const {
    return (int(heightTwips() / scale_.twipsPerPixelY()) - QFontMetrics(font()).height()) / 2;
}

void BriskoCoolButton::Resize() {
    textColor_ = colorOf(isEnabled() ? buttonTextColor_ : OleColor::ButtonShadow);
    captionStep_ = 0;
    edge_ = Edge::None;
    // The icon must be placed before its position is saved, so that the next press steps from the
    // resting place.
    placeIconAtRest();
    SUANKI_IMAGE_POZISYONU();
    if (designMode_)
        DRAWUP();
    update();
}

// Clears the edge as well, so callers run DRAWDOWN after it. The step is added to the saved place,
// not the current one, so repeated calls do not push the icon further: a saved left of 45 gives 60
// each time.
void BriskoCoolButton::DrawPressedFace() {
    captionStep_ = 1;
    edge_ = Edge::None;
    iconPos_ = QPointF(savedIconLeft_ + PressedStepTwips, savedIconTop_ + PressedStepTwips);
    update();
}

// Centres the shown icon by its own height: 16 pixels on a 24-pixel button gives (360 - 240) / 2 =
// 60 twips, or 4 pixels. Run it again whenever the icon, size or scale changes, since the place is
// stored.
void BriskoCoolButton::placeIconAtRest() {
    const double iconHeightTwips = scale_.toTwipsY(imageInitial_.height());
    iconPos_ = QPointF(IconLeftTwips, (heightTwips() - iconHeightTwips) / 2);
}

QPoint BriskoCoolButton::iconPositionPixels() const {
    return QPoint(scale_.toPixelsX(iconPos_.x()), scale_.toPixelsY(iconPos_.y()));
}

QColor BriskoCoolButton::colorOf(quint32 value) const {
    return OleColor::toColor(value, palette()).value_or(palette().color(QPalette::Active, QPalette::Button));
}

void BriskoCoolButton::setEdge(Edge edge) {
    // Without borders the edge stays as it was, which is none after Resize or DrawPressedFace has
    // cleared it.
    if (!useBorders_)
        return;
    edge_ = edge;
    update();
}

void BriskoCoolButton::paintFace(QPainter& painter) const {
    painter.fillRect(rect(), colorOf(buttonBackColor_));
    if (!picture_.isNull())
        painter.drawPixmap(0, 0, picture_);
    if (!captionTitle_.isEmpty()) {
        painter.setFont(font());
        painter.setPen(textColor_);
        // drawText takes the baseline, so the font's ascent is added to the top of the line; the
        // pressed step moves the text right and down alike.
        const QPoint at =
            LayoutCaption() + QPoint(captionStep_, captionStep_ + QFontMetrics(font()).ascent());
        painter.drawText(at, captionTitle_);
    }
    if (edge_ == Edge::None)
        return;
    const bool raised = edge_ == Edge::Raised;
    const QPalette& colors = palette();
    // Outer and inner ring, upper-left and lower-right sides, as the classic three-dimensional edge.
    const QColor outerUpper = colors.color(raised ? QPalette::Midlight : QPalette::Dark);
    const QColor innerUpper = colors.color(raised ? QPalette::Light : QPalette::Shadow);
    const QColor outerLower = colors.color(raised ? QPalette::Shadow : QPalette::Light);
    const QColor innerLower = colors.color(raised ? QPalette::Dark : QPalette::Midlight);
    // The upper and left lines stop one pixel short, leaving the top-right and bottom-left corners
    // to the lower colour. The size test matters for tiny controls: at 2 by 2 pixels the inner
    // ring is 0 by 0 and is left out.
    auto ring = [&painter](const QRect& r, const QColor& upper, const QColor& lower) {
        if (r.width() <= 0 || r.height() <= 0)
            return;
        painter.fillRect(r.left(), r.top(), r.width() - 1, 1, upper);
        painter.fillRect(r.left(), r.top(), 1, r.height() - 1, upper);
        painter.fillRect(r.left(), r.bottom(), r.width(), 1, lower);
        painter.fillRect(r.right(), r.top(), 1, r.height(), lower);
    };
    const QRect outer = rect();
    ring(outer, outerUpper, outerLower);
    ring(outer.adjusted(1, 1, -1, -1), innerUpper, innerLower);
}

QImage BriskoCoolButton::face() const {
    if (size().isEmpty())
        return {};
    QImage image(size(), QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&image);
    paintFace(painter);
    return image;
}

bool BriskoCoolButton::insideAt(const QPointF& pixels) const {
    // The control's size in pixels is its size in twips over the screen's twips per pixel (15 at 96 dpi);
    // the upper bounds are inclusive.
    return pixels.x() >= 0 && pixels.x() <= width() && pixels.y() >= 0 && pixels.y() <= height();
}

// Asks for the pointer's position on the screen, so the timer can tell that it has left without
// any mouse event arriving.
bool BriskoCoolButton::insideTest() const {
    return insideAt(mapFromGlobal(QCursor::pos()));
}

void BriskoCoolButton::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        const bool wasShown = showsPressed();
        // Saved before the face is drawn, because DrawPressedFace computes the icon's place from
        // it.
        SUANKI_IMAGE_POZISYONU();
        DrawPressedFace();
        isPressed_ = true;
        DRAWDOWN();
        notifyPressedChange(wasShown);
    }
    const QPointF at = twipsAt(event->position());
    emit MouseDown(buttonMask(event->button()), shiftMask(event->modifiers()), float(at.x()), float(at.y()));
}

void BriskoCoolButton::mouseMoveEvent(QMouseEvent* event) {
    // Once the hover is on, further moves end here, so MouseMove is raised once for each hover,
    // not for each move.
    if (!insideAt(event->position()) || isHovering_)
        return;
    const bool wasShown = showsPressed();
    isHovering_ = true;
    if (!imageMouseOver_.isNull()) {
        // The hover icon may differ in height, so it is placed afresh. Resize also clears the
        // edge, which is why the pressed or raised look is drawn below it.
        imageInitial_ = imageMouseOver_;
        placeIconAtRest();
        Resize();
    }
    // Coming back with the button still held restores the pressed look, since leaving ends the
    // hover but not the press.
    if (isPressed_) {
        DrawPressedFace();
        DRAWDOWN();
    } else {
        DRAWUP();
    }
    timer_->start();
    notifyPressedChange(wasShown);
    const QPointF at = twipsAt(event->position());
    emit MouseMove(buttonMask(event->buttons()), shiftMask(event->modifiers()), float(at.x()), float(at.y()));
}

void BriskoCoolButton::mouseReleaseEvent(QMouseEvent* event) {
    const bool inside = insideAt(event->position());
    const bool wasPressed = isPressed_;
    const bool wasShown = showsPressed();
    isPressed_ = false;
    notifyPressedChange(wasShown);
    if (!inside || !isHovering_) {
        // Without a hover no tick would ever undo the pressed look; a released button is not pressed.
        if (wasPressed && !timer_->isActive())
            Resize();
        return;
    }
    // A handler of CLICKED may delete the button, so no member may be touched after the signal
    // until this pointer has been checked.
    const QPointer<BriskoCoolButton> alive(this);
    if (event->button() == Qt::LeftButton) {
        // Back to rest, then raised again because the pointer is still over the button; the look
        // is settled before handlers run.
        Resize();
        DRAWUP();
        emit CLICKED();
        if (!alive)
            return;
    }
    const QPointF at = twipsAt(event->position());
    emit MouseUp(buttonMask(event->button()), shiftMask(event->modifiers()), float(at.x()), float(at.y()));
}

// Does nothing while the pointer is inside. Once it has left, the normal icon is put back before
// OnMouseLeave is raised, so handlers read that one, and before Resize, so it is placed by its own
// height. The timer is stopped last, after the check that the button still exists.
void BriskoCoolButton::onTimer1Timer() {
    if (insideTest())
        return;
    const bool wasShown = showsPressed();
    isHovering_ = false;
    notifyPressedChange(wasShown);
    imageInitial_ = imageRestore_;
    const QPointer<BriskoCoolButton> alive(this);
    emit OnMouseLeave();
    if (!alive)
        return;
    Resize();
    timer_->stop();
}

void BriskoCoolButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    paintFace(painter);
    if (!imageInitial_.isNull())
        painter.drawPixmap(iconPositionPixels(), imageInitial_);
    if (hasFocus()) {
        // Inside the two-pixel edge and around the icon, in the colour of a selection: the styles' own
        // focus rectangles are too faint to find on a 23-pixel button.
        painter.setPen(palette().color(QPalette::Highlight));
        // drawRect with a one-pixel pen covers one pixel more than the rectangle's size, hence the
        // extra 1. On 23 pixels the frame runs from column 2 to 20, leaving two free on either
        // side.
        painter.drawRect(
            rect().adjusted(FocusFrameInset, FocusFrameInset, -FocusFrameInset - 1, -FocusFrameInset - 1));
    }
}

void BriskoCoolButton::click() {
    // Qt keeps input from a disabled widget, but a direct call does not pass through that, so the
    // state is tested here.
    if (isEnabled())
        emit CLICKED();
}

void BriskoCoolButton::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_Space:
        // A held key repeats. Without this test each repeat would save the shifted place and move
        // the icon another step: 45, 60, 75.
        if (!event->isAutoRepeat() && !spacePressed_) {
            const bool wasShown = showsPressed();
            SUANKI_IMAGE_POZISYONU();
            DrawPressedFace();
            spacePressed_ = true;
            DRAWDOWN();
            notifyPressedChange(wasShown);
        }
        break;
    case Qt::Key_Enter:
    case Qt::Key_Return:
        if (!event->isAutoRepeat())
            click();
        break;
    case Qt::Key_Escape:
        // Escape is used up only when it cancels a Space press; otherwise it goes on to QWidget,
        // so that a surrounding dialog can still react to it.
        if (!spacePressed_) {
            QWidget::keyPressEvent(event);
            return;
        }
        cancelSpacePress();
        break;
    default:
        QWidget::keyPressEvent(event);
        return;
    }
    event->accept();
}

void BriskoCoolButton::keyReleaseEvent(QKeyEvent* event) {
    if (event->key() != Qt::Key_Space || event->isAutoRepeat()) {
        QWidget::keyReleaseEvent(event);
        return;
    }
    event->accept();
    // The press may already have been cancelled by Escape or a loss of focus, or begun in another
    // widget; such a release must not click.
    if (!spacePressed_)
        return;
    // The resting look comes back before handlers run, and click comes last because a handler may
    // delete the button.
    cancelSpacePress();
    click();
}

void BriskoCoolButton::cancelSpacePress() {
    if (!spacePressed_)
        return;
    const bool wasShown = showsPressed();
    spacePressed_ = false;
    // Resize drops the raised edge too, so it is drawn again if the pointer is still over the
    // button.
    Resize();
    if (isHovering_)
        DRAWUP();
    notifyPressedChange(wasShown);
}

// Call it after the flags have changed, with the value read before. The event says only that the
// pressed state changed; the new value is read through the accessible interface's state().
void BriskoCoolButton::notifyPressedChange(bool wasShown) {
    if (wasShown == showsPressed())
        return;
    QAccessible::State changed;
    changed.pressed = true;
    QAccessibleStateChangeEvent event(this, changed);
    QAccessible::updateAccessibility(&event);
}

void BriskoCoolButton::focusInEvent(QFocusEvent* event) {
    update();
    QWidget::focusInEvent(event);
}

void BriskoCoolButton::focusOutEvent(QFocusEvent* event) {
    // The key's release will go to whichever widget has the focus next, so the press is dropped
    // here, without a click.
    cancelSpacePress();
    update();
    QWidget::focusOutEvent(event);
}

void BriskoCoolButton::resizeEvent(QResizeEvent*) {
    Resize();
}

void BriskoCoolButton::changeEvent(QEvent* event) {
    switch (event->type()) {
    // Qt also sends this when a parent is enabled or disabled, so propertyChanged can be raised
    // without a setEnabled on the button itself. The press is cancelled first, so handlers find
    // none pending.
    case QEvent::EnabledChange:
        if (!isEnabled())
            cancelSpacePress();
        emit propertyChanged(QStringLiteral("Enabled"));
        Resize();
        break;
    case QEvent::FontChange:
    case QEvent::PaletteChange:
        Resize();
        break;
    default:
        break;
    }
    QWidget::changeEvent(event);
}

// Setters store their value before calling this, since both the signal's handlers and Resize read
// it.
void BriskoCoolButton::propertySet(const QString& key) {
    emit propertyChanged(key);
    Resize();
}
