/*
 * Asks the user, in modal dialogs over parent_, what to export and whether existing files may be
 * replaced; both calls block until answered and only return the answer.
 */
#include "export/export_choice.h"
#include "export/export_dialog.h"

#include <QDir>
#include <QMessageBox>
#include <QPushButton>

std::optional<ExportChoice> DialogExportQuestions::ask(const ExportChoice& initial) {
    ExportDialog dialog(initial, parent_);
    // Cancelling gives no value, so the caller can tell it from a choice left unchanged.
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.choice();
}

bool DialogExportQuestions::confirmReplace(const QStringList& files) {
    constexpr int kListed = 8;
    QStringList shown;
    for (const QString& file : files.mid(0, kListed))
        shown << QDir::toNativeSeparators(file);
    // Keeps the box from outgrowing the screen: 11 files show 8 names and "и ещё 3".
    if (files.size() > kListed)
        shown << QStringLiteral("и ещё %1").arg(files.size() - kListed);
    const QString text = (files.size() == 1 ? QStringLiteral("Файл уже существует:\n%1\n\nЗаменить его?")
                                            : QStringLiteral("Файлы уже существуют:\n%1\n\nЗаменить их?"))
                             .arg(shown.join(u'\n'));
    QMessageBox box(QMessageBox::Question, QStringLiteral("Сохранить в аудиофайл"), text,
                    QMessageBox::NoButton, parent_);
    QPushButton* replace = box.addButton(QStringLiteral("Заменить"), QMessageBox::AcceptRole);
    box.addButton(QStringLiteral("Отмена"), QMessageBox::RejectRole);
    box.exec();
    // Only a click on the replace button counts as consent; Escape or closing the box returns
    // false.
    return box.clickedButton() == static_cast<QAbstractButton*>(replace);
}
