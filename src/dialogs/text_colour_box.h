#pragma once

#include <QComboBox>

// The font dialog's list of text colours: the sixteen basic colours, and the starting colour as an entry
// of its own when it is none of them, so that confirming without a change keeps it.
class TextColourBox : public QComboBox {
    Q_OBJECT
public:
    explicit TextColourBox(QWidget* parent = nullptr);

    // 0x00BBGGRR.
    quint32 colour() const;
    void setColour(quint32 colour);
};
