/*
 * Shows an export while it runs and its result afterwards, with one button for both cancelling and
 * closing. ended_ separates the two phases. Until finished is called, the button, the window's
 * close box and Escape only emit cancelRequested and the window stays. The receiver must therefore
 * stop the export and then call finished, or the user can't close the window.
 */
#include "export/export_progress_window.h"

#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

ExportProgressWindow::ExportProgressWindow(const QString& target, QWidget* parent)
    : QDialog(parent)
    , bar(new QProgressBar(this))
    , file(new QLabel(this))
    , done(new QLabel(this))
    , times(new QLabel(this))
    , speed(new QLabel(this))
    , audio(new QLabel(this))
    , summary(new QLabel(this))
    , notice(new QLabel(this))
    , button(new QPushButton(QStringLiteral("Отмена"), this)) {
    setObjectName(QStringLiteral("ExportProgressWindow"));
    setWindowTitle(QStringLiteral("Сохранение в аудиофайл"));
    setModal(false);
    file->setText(QDir::toNativeSeparators(target));
    file->setTextInteractionFlags(Qt::TextSelectableByMouse);
    bar->setAccessibleName(QStringLiteral("Сделано"));
    // A thousand steps move the bar more smoothly than a hundred; the text on it still shows
    // percent.
    bar->setRange(0, 1000);
    bar->setValue(0);
    bar->setFormat(QStringLiteral("%p %"));
    summary->setWordWrap(true);
    summary->setTextInteractionFlags(Qt::TextSelectableByMouse);
    summary->hide();
    notice->setObjectName(QStringLiteral("notice"));
    notice->setWordWrap(true);
    notice->hide();
    // Blanks hold these rows until the first showProgress fills them.
    for (QLabel* label : {done, times, speed, audio})
        label->setText(QStringLiteral(" "));
    done->setText(QStringLiteral("Подготовка…"));

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(button);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(file);
    layout->addWidget(bar);
    layout->addWidget(done);
    layout->addWidget(times);
    layout->addWidget(speed);
    layout->addWidget(audio);
    layout->addWidget(summary);
    layout->addWidget(notice);
    layout->addLayout(buttons);
    // Derived from the font, so the minimum width grows with the user's text size.
    setMinimumWidth(fontMetrics().averageCharWidth() * 60);

    connect(button, &QPushButton::clicked, this, [this] {
        if (ended_)
            close();
        else
            emit cancelRequested();
    });
}

void ExportProgressWindow::showProgress(const ExportProgress& progress) {
    // Progress that arrives after the end would overwrite the final texts, so it is dropped.
    if (ended_)
        return;
    // A fraction of 0.4567 sets 456, which the bar shows as 45 %, rounded down like the text
    // beside it.
    bar->setValue(int(qBound(0.0, progress.fraction(), 1.0) * 1000.0));
    done->setText(ExportTexts::done(progress));
    times->setText(ExportTexts::times(progress));
    speed->setText(ExportTexts::speed(progress));
    audio->setText(ExportTexts::audio(progress));
}

void ExportProgressWindow::showNotice(const QString& text) {
    notice->setText(text);
    notice->setAccessibleName(text);
    notice->show();
}

void ExportProgressWindow::finished(const ExportSummary& result) {
    // Must come before ended_ is set, since showProgress does nothing after that.
    showProgress(result.progress);
    ended_ = true;
    // The fraction is 0 when the text has no characters, yet a completed export should show a full
    // bar.
    if (result.status == ExportSummary::Status::Completed)
        bar->setValue(bar->maximum());
    // Replaces the line from showProgress, as a remaining time means nothing any more.
    times->setText(QStringLiteral("Прошло %1").arg(ExportTexts::duration(result.progress.elapsedMs)));
    summary->setText(ExportTexts::summary(result));
    summary->show();
    button->setText(QStringLiteral("Закрыть"));
    setWindowTitle(result.status == ExportSummary::Status::Completed ? QStringLiteral("Сохранение завершено")
                   : result.status == ExportSummary::Status::Cancelled
                       ? QStringLiteral("Сохранение отменено")
                       : QStringLiteral("Сохранение не удалось"));
}

void ExportProgressWindow::closeEvent(QCloseEvent* event) {
    // Closing a running export's window is its Cancel; the window goes when the export has ended.
    if (!ended_) {
        emit cancelRequested();
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

// Escape comes here without passing closeEvent, and QDialog would hide the window while the export
// runs on.
void ExportProgressWindow::reject() {
    if (!ended_) {
        emit cancelRequested();
        return;
    }
    QDialog::reject();
}
