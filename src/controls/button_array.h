#pragma once

#include <QObject>
#include <vector>

class BriskoCoolButton;
class QWidget;

// A control array of image buttons: the elements share CLICKED and OnMouseLeave, which arrive with the
// element's index; their mouse events stay each button's own. The array does not own the buttons; their
// parent widget does.
class ButtonArray : public QObject {
    Q_OBJECT
public:
    explicit ButtonArray(QObject* parent = nullptr);

    // Creates element `index` on `parent`, named "<name>(<index>)". An index already loaded gives the
    // element that is there.
    BriskoCoolButton* load(int index, QWidget* parent);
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

private:
    std::vector<BriskoCoolButton*> buttons_;
};
