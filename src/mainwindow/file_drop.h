#pragma once

#include <QObject>
#include <QStringList>
#include <functional>

class QMimeData;

// Files dropped on the widgets it watches are opened: a drag that carries local files is taken while
// opening is possible (not during a reading, when the open command is off too) and handed over at the
// drop; any other drag (text dragged within the view) goes on to the widget.
class FileDrop : public QObject {
    Q_OBJECT
public:
    FileDrop(std::function<bool()> canOpen, std::function<void(const QStringList& paths)> open,
             QObject* parent = nullptr);

    // Watches widget for drops; it is made to accept them.
    void watch(QWidget* widget);

    // The local files a drag carries, in its order; empty when it carries none.
    static QStringList localFiles(const QMimeData* data);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::function<bool()> canOpen_;
    std::function<void(const QStringList&)> open_;
};
