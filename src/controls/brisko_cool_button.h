#pragma once

#include "core/twips.h"

#include <QFont>
#include <QImage>
#include <QPixmap>
#include <QPointF>
#include <QWidget>

class PropertyBag;
class QPainter;
class QTimer;

// The program's flat toolbar button: an icon and an optional caption on a face of its own colour. It
// draws a raised edge while the pointer is over it and a sunken one while it is pressed, can swap its
// icon for a hover icon, and raises CLICKED when the left button goes down and comes up over it.
//
// The handlers change the state (icon place, edge, pressed step) and ask for a repaint; paintEvent draws
// the face from that state (background, caption, edge) and the icon over it at its own position, as a
// picture holder lying on the face would be. Positions of the icon are in twips; the screen scale
// converts them (15 twips a pixel at 96 dpi, the default).
//
// From the keyboard it works as a push button: Tab reaches it (a click with the mouse does not take the
// focus), a frame shows the focus, Space presses and releases it, Enter clicks it. Assistive technology
// sees a push button named by its tool tip (brisko_cool_button_accessible.h).
class BriskoCoolButton : public QWidget {
    Q_OBJECT
public:
    // Size of a control newly placed on a form, in twips.
    static constexpr double DefaultWidthTwips = 4080;
    static constexpr double DefaultHeightTwips = 1470;
    // The icon's distance from the left edge and the pressed look's step, in twips.
    static constexpr double IconLeftTwips = 45;
    static constexpr double PressedStepTwips = 15;
    // The focus frame's distance from the control's sides, in pixels.
    static constexpr int FocusFrameInset = 2;

    explicit BriskoCoolButton(QWidget* parent = nullptr);
    ~BriskoCoolButton() override;

    // Members, in the control's interface order.
    void SUANKI_IMAGE_POZISYONU();
    QString CaptionTitle() const { return captionTitle_; }
    void setCaptionTitle(const QString& caption);
    QPixmap MouseIcon() const { return mouseIcon_; }
    void setMouseIcon(const QPixmap& picture);
    QPixmap Picture() const { return picture_; }
    void setPicture(const QPixmap& picture);
    quint32 ButtonBackColor() const { return buttonBackColor_; }
    void setButtonBackColor(quint32 color);
    // Reading gives the icon shown now (the hover icon during a hover); setting sets the normal icon.
    QPixmap ButtonIcon() const { return imageInitial_; }
    void setButtonIcon(const QPixmap& picture);
    QPixmap ButtonIcon_MouseMove() const { return imageMouseOver_; }
    void setButtonIcon_MouseMove(const QPixmap& picture);
    bool UseBorders() const { return useBorders_; }
    void setUseBorders(bool useBorders);
    void DRAWUP();
    void DRAWDOWN();
    QFont FONT() const { return font(); }
    void setFONT(const QFont& font);
    // The enabled state is the widget's own (setEnabled); a change redraws the caption in its colour.
    bool Enabled() const { return isEnabled(); }
    quint32 ButtonTextColor() const { return buttonTextColor_; }
    void setButtonTextColor(quint32 color);

    // The host's property-store handlers: a control newly placed, loaded, saved.
    void initProperties();
    void readProperties(const PropertyBag& bag);
    void writeProperties(PropertyBag& bag) const;

    // In a form designer the raised edge is drawn after every redraw.
    bool designMode() const { return designMode_; }
    void setDesignMode(bool designMode);
    TwipScale screenScale() const { return scale_; }
    void setScreenScale(const TwipScale& scale);

    // Where the caption is drawn (CaptionX, CaptionY), from the caption, the font, the icon and the size.
    // Worked out where it is used, in drawing a caption or when asked: a button without a caption never
    // looks up its font (that would bring up the font database before the window shows).
    QPoint LayoutCaption() const { return QPoint(CaptionX(), CaptionY()); }
    int CaptionX() const;
    int CaptionY() const;

    // The drawing steps, run by the handlers; public so that the host and tests can run them.
    // The Resize handler: face, caption and icon at rest, no edge (apart from design mode). Every
    // property setter runs it; it places things and asks for a repaint.
    void Resize();
    void DrawPressedFace();

    // The pointer over the control, bounds inclusive: the column just right of the last one and the
    // row just below the last one still count.
    bool insideTest() const;

    // Raises CLICKED as a release of the left button over the control would, when the control is
    // enabled: the keyboard's and assistive technology's way to press it.
    void click();
    // The pressed look is shown, by the left button over the control or by a held Space.
    bool showsPressed() const { return (isPressed_ && isHovering_) || spacePressed_; }

    // State, for the host's tests.
    bool IsHovering() const { return isHovering_; }
    bool IsPressed() const { return isPressed_; }
    double SavedIconLeft() const { return savedIconLeft_; }
    double SavedIconTop() const { return savedIconTop_; }
    // Where the shown icon lies, in twips and in pixels.
    QPointF iconPositionTwips() const { return iconPos_; }
    QPoint iconPositionPixels() const;
    // The caption's colour of the last redraw: ButtonTextColor, or the button shadow while disabled.
    QColor currentTextColor() const { return textColor_; }
    // The face as it is drawn now, without the icon and the focus frame: background, caption, edge.
    QImage face() const;
    QTimer* Timer1() const { return timer_; }

signals:
    void CLICKED();
    void OnMouseLeave();
    // Button: 1 left, 2 right, 4 middle (a mask of those held, for a move); Shift: 1 Shift, 2 Ctrl,
    // 4 Alt; X and Y in the control's twips.
    void MouseMove(qint16 Button, qint16 Shift, float X, float Y);
    void MouseDown(qint16 Button, qint16 Shift, float X, float Y);
    void MouseUp(qint16 Button, qint16 Shift, float X, float Y);
    // A property was set: the host saves it under this key.
    void propertyChanged(const QString& key);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    enum class Edge { None, Raised, Sunken };

    void propertySet(const QString& key);
    bool insideAt(const QPointF& pixels) const;
    // A colour value as drawn; one that names no colour draws as the button face (the control reports
    // nothing).
    QColor colorOf(quint32 value) const;
    void setEdge(Edge edge);
    void paintFace(QPainter& painter) const;
    void placeIconAtRest();
    void onTimer1Timer();
    // Undoes a Space press without a click (focus lost, Escape, disabled).
    void cancelSpacePress();
    // Tells assistive technology when the pressed look comes or goes.
    void notifyPressedChange(bool wasShown);
    double widthTwips() const;
    double heightTwips() const;
    QPointF twipsAt(const QPointF& pixels) const;
    QFont containerFont() const;

    bool isHovering_ = false;
    bool isPressed_ = false;
    bool spacePressed_ = false;
    // The caption's step right and down: 1 in the pressed look.
    int captionStep_ = 0;
    Edge edge_ = Edge::None;
    double savedIconLeft_ = 0;
    double savedIconTop_ = 0;
    bool useBorders_ = true;
    QString captionTitle_;
    quint32 buttonTextColor_ = 0;
    quint32 buttonBackColor_;

    // The three picture holders: shown, normal, hover.
    QPixmap imageInitial_;
    QPixmap imageRestore_;
    QPixmap imageMouseOver_;
    QPointF iconPos_;
    QPixmap mouseIcon_;
    QPixmap picture_;

    QColor textColor_;
    QTimer* timer_ = nullptr;
    bool designMode_ = false;
    TwipScale scale_;
};
