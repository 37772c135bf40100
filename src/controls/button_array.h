#pragma once

#include <QObject>
#include <vector>

class BriskoCoolButton;
class QWidget;

// A control array of image buttons: the elements share one set of events, which arrive with the
// element's index. The array does not own the buttons; their parent widget does.
class ButtonArray : public QObject {
    Q_OBJECT
public:
    explicit ButtonArray(QObject* parent = nullptr);

    // Creates element `index` on `parent`, named "<name>(<index>)". An index already loaded gives the
    // element that is there.
    BriskoCoolButton* Load(int index, QWidget* parent);
    // Element `index`, or null when none is loaded there.
    BriskoCoolButton* operator()(int index) const { return at(index); }
    BriskoCoolButton* at(int index) const;
    int count() const;
    // The highest index loaded, -1 when none is.
    int UBound() const { return int(buttons_.size()) - 1; }

    QString name() const { return objectName(); }

signals:
    void CLICKED(int index);
    void OnMouseLeave(int index);
    void MouseMove(int index, qint16 Button, qint16 Shift, float X, float Y);
    void MouseDown(int index, qint16 Button, qint16 Shift, float X, float Y);
    void MouseUp(int index, qint16 Button, qint16 Shift, float X, float Y);

private:
    std::vector<BriskoCoolButton*> buttons_;
};
