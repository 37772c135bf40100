#pragma once

#include "core/twips.h"

#include <QFont>
#include <QImage>
#include <QPixmap>
#include <QPointF>
#include <QWidget>

class PropertyBag;
class QTimer;

// The program's flat toolbar button: an icon and an optional caption on a face of its own colour. It
// draws a raised edge while the pointer is over it and a sunken one while it is pressed, can swap its
// icon for a hover icon, and raises CLICKED when the left button goes down and comes up over it.
//
// Drawing goes into a kept face image (background, caption, edge); the icon is painted over it at its
// own position, as a picture holder lying on the face would be. Positions of the icon are in twips; the
// screen scale converts them (15 twips a pixel at 96 dpi, the default).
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

    // While one of these lives, property changes, font, enabled and size changes redraw nothing: the
    // Resize handler runs once when the outermost batch ends, with the same end state as running it
    // after every change. Reading the stored properties and building a toolbar use it.
    class ResizeBatch {
    public:
        explicit ResizeBatch(BriskoCoolButton& button);
        ~ResizeBatch();
        ResizeBatch(const ResizeBatch&) = delete;
        ResizeBatch& operator=(const ResizeBatch&) = delete;

    private:
        BriskoCoolButton& button_;
    };

    // While one of these lives, buttons created (on the user-interface thread) hold their redraws until
    // it ends, as controls do while their form loads: a toolbar built in one go is drawn once.
    class LoadBatch {
    public:
        LoadBatch();
        ~LoadBatch();
        LoadBatch(const LoadBatch&) = delete;
        LoadBatch& operator=(const LoadBatch&) = delete;
    };

    // The host's property-store handlers: a control newly placed, loaded, saved.
    void InitProperties();
    void ReadProperties(const PropertyBag& bag);
    void WriteProperties(PropertyBag& bag) const;

    // In a form designer the raised edge is drawn after every redraw.
    bool designMode() const { return designMode_; }
    void setDesignMode(bool designMode);
    TwipScale screenScale() const { return scale_; }
    void setScreenScale(const TwipScale& scale);

    // The drawing steps, run by the handlers; public so that the host and tests can run them.
    void LayoutCaption();
    // The Resize handler: face, caption and icon at rest, no edge (apart from design mode).
    void Resize();
    void DrawPressedFace();

    // The pointer over the control, bounds inclusive: the column just right of the last one and the
    // row just below the last one still count, as they always have for this control.
    bool InsideTest() const;

    // Raises CLICKED as a release of the left button over the control would, when the control is
    // enabled: the keyboard's and assistive technology's way to press it.
    void click();
    // The pressed look is shown, by the left button over the control or by a held Space.
    bool showsPressed() const { return (isPressed_ && isHovering_) || spacePressed_; }

    // State, for the host's tests.
    bool IsHovering() const { return isHovering_; }
    bool IsPressed() const { return isPressed_; }
    int CaptionX() const { return captionX_; }
    int CaptionY() const;
    double SavedIconLeft() const { return savedIconLeft_; }
    double SavedIconTop() const { return savedIconTop_; }
    // Where the shown icon lies, in twips and in pixels.
    QPointF iconPositionTwips() const { return iconPos_; }
    QPoint iconPositionPixels() const;
    // The caption's colour of the last redraw: ButtonTextColor, or the button shadow while disabled.
    QColor currentTextColor() const { return textColor_; }
    const QImage& face() const { return face_; }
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
    void PropertyChanged(const QString& key);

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
    void propertySet(const QString& key);
    // Resize now, or at the end of the batch under way.
    void requestResize();
    bool insideAt(const QPointF& pixels) const;
    void clearFace();
    void drawCaption(int x, int y);
    void drawEdge(bool raised);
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
    int captionX_ = 0;
    mutable int captionY_ = 0;
    // An empty caption's row is worked out when asked for: it needs the font's height, a font lookup.
    mutable bool captionYPending_ = false;
    int batchDepth_ = 0;
    bool resizePending_ = false;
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
    QImage face_;
    QTimer* timer_ = nullptr;
    bool designMode_ = false;
    TwipScale scale_;
};
