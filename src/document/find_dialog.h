#pragma once

#include <QColor>
#include <QObject>
#include <QPointer>
#include <QWidget>

#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;
class TextView;

// Form2: the find dialog. A topmost tool window without owner that searches the view forward from the
// caret, one hit per click of Command1, and shows "End" on a red button when the caret no longer moves.
// lastFindPos is the view's SelStart at the end of the previous Find Next; it belongs to the owner, so
// that it outlives the dialog. Enter runs Find Next wherever the focus is in the dialog, Escape closes it.
class Form2 : public QWidget {
    Q_OBJECT
public:
    Form2(TextView& view, int& lastFindPos, double twipsPerPixel = 15.0);

    QLabel* Label1() const { return label1_; }
    QLineEdit* Text1() const { return text1_; }
    QPushButton* Command1() const { return command1_; }

    QColor Command1BackColor() const;
    void setCommand1BackColor(const QColor& colour);
    // The system's button-face colour, the button's colour at creation.
    static QColor buttonFace();

    // The Click of Command1.
    void findNext();

signals:
    // The dialog is closing and will be destroyed.
    void unloaded();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void Text1Click();
    // The red button says that the search reached the end; assistive technology hears it from the
    // button's description.
    void describeCommand1();
    void fitFont();

    TextView& view_;
    int& lastFindPos_;
    QLabel* label1_;
    QLineEdit* text1_;
    QPushButton* command1_;
    bool placed_ = false;
};

// Owns Form2 and LastFindPos for the program's life. The dialog is created at the first find command or
// selection change, each time anew after its close box destroyed it; every creation switches the keyboard
// to the Russian layout through the callback given here.
class FindDialogHost : public QObject {
    Q_OBJECT
public:
    FindDialogHost(TextView& view, std::function<void()> activateRussianKeyboard, QObject* parent = nullptr,
                   double twipsPerPixel = 15.0);
    ~FindDialogHost() override;

    // The find command: shows the dialog, or brings it to the front when it is open.
    void showFindDialog();
    // Second step of the selection-change handler: Command1's caption becomes "Find Next"; creates the
    // dialog, hidden, when there is none.
    void onSelChange();
    // Shutdown: the dialog goes before the main window.
    void closeFindDialog();

    // The dialog, or nullptr while there is none.
    Form2* dialog() const { return dialog_; }

    int LastFindPos() const { return lastFindPos_; }
    void setLastFindPos(int offset) { lastFindPos_ = offset; }

private:
    Form2& ensure();

    TextView& view_;
    std::function<void()> activateRussianKeyboard_;
    double twipsPerPixel_;
    int lastFindPos_ = 0;
    QPointer<Form2> dialog_;
};
