#pragma once

#include "mainwindow/recent_files.h"

#include <QMenu>
#include <functional>

class MessageBox;

// "Недавние файлы": the latest of the recent files with the share of each read so far, filled anew each
// time the menu opens. Choosing one opens it; one whose file is gone is marked so, and choosing it says
// why nothing opens while it stays in the list.
class RecentFilesMenu : public QMenu {
    Q_OBJECT
public:
    static constexpr int ShownEntries = 10;
    static inline const QString Title = QStringLiteral("Недавние файлы");

    RecentFilesMenu(std::function<void(const QString& path)> open, MessageBox& messageBox,
                    QWidget* parent = nullptr);

    // Fills the menu from the stored list.
    void refresh();

    // The item's text: its number (1 to 9 and 10 a key of their own), the file's name (with its folder
    // when another item has the same name), and the share read; "нет файла" when the file is gone.
    static QString itemText(int number, const RecentFiles::Entry& entry, bool nameShared, bool present);
    // The share read, "0 %" to "100 %", or empty when the text's length was not known.
    static QString shareRead(const RecentFiles::Entry& entry);

private:
    void choose(const QString& path);

    std::function<void(const QString&)> open_;
    MessageBox& messageBox_;
};
