#pragma once

#include <QString>
#include <QStringList>

class QWidget;

// Modal message boxes go through this service, so tests can read what would be shown.
class MessageBox {
public:
    enum Icon { NoIcon, Information, Warning, Critical };
    virtual ~MessageBox() = default;
    // Shows text with an OK button and waits until the user closes it.
    virtual void show(const QString& text, const QString& title, Icon icon) = 0;
};

class QtMessageBox : public MessageBox {
public:
    explicit QtMessageBox(QWidget* parent = nullptr)
        : parent_(parent) {}
    void setParent(QWidget* parent) { parent_ = parent; }
    void show(const QString& text, const QString& title, Icon icon) override;

private:
    QWidget* parent_;
};

// Test double: remembers every message instead of showing it.
class RecordingMessageBox : public MessageBox {
public:
    struct Shown {
        QString text;
        QString title;
        Icon icon;
    };
    void show(const QString& text, const QString& title, Icon icon) override {
        shown.push_back({text, title, icon});
    }
    QStringList texts() const;
    std::vector<Shown> shown;
};
