/*
 * Shows the voice and volume and writes each change straight to the settings. The constructor
 * fills the controls first and connects them afterwards, so that showing the stored values doesn't
 * save them again. The voice list is filled twice: at once with what is known without the engine,
 * then again when the host process has printed its voices.
 */
#include "reading/agent/agent_options_dialog.h"

#include "reading/agent/agent_settings.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QVBoxLayout>

AgentOptionsDialog::AgentOptionsDialog(AgentSettings& settings, const QString& hostPath, QWidget* parent)
    : QDialog(parent)
    , settings_(settings)
    , voice_(new QComboBox(this))
    , volume_(new QSlider(Qt::Horizontal, this)) {
    setObjectName(QStringLiteral("AgentOptionsDialog"));
    setWindowTitle(QStringLiteral("Свойства Агента"));
    setModal(false);

    voice_->setObjectName(QStringLiteral("voice"));
    fillVoices(hostPath);
    volume_->setObjectName(QStringLiteral("volume"));
    volume_->setRange(0, 100);
    volume_->setValue(settings_.volume());

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Голос:"), voice_);
    form->addRow(QStringLiteral("Громкость:"), volume_);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    buttons->button(QDialogButtonBox::Close)->setText(QStringLiteral("Закрыть"));
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(new QLabel(QStringLiteral("Изменения действуют со следующей фразы."), this));
    layout->addWidget(buttons);

    // Closing only hides the window, so it can be shown again with its list intact.
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::hide);
    connect(voice_, &QComboBox::currentIndexChanged, this,
            [this](int index) { settings_.setVoice(voice_->itemData(index).toString()); });
    connect(volume_, &QSlider::valueChanged, this, [this](int value) { settings_.setVolume(value); });
}

AgentOptionsDialog::~AgentOptionsDialog() {
    // A listing still under way must not report to a window that is going.
    if (voiceLister_) {
        // Disconnected before the kill, since waitForFinished can itself deliver the finished
        // signal and so call showVoices on a half-destroyed window. The wait is limited to one
        // second.
        voiceLister_->disconnect(this);
        voiceLister_->kill();
        voiceLister_->waitForFinished(1000);
    }
}

void AgentOptionsDialog::fillVoices(const QString& hostPath) {
    // Gives a usable list until the host answers. If the host fails to start, crashes or exits
    // with a non-zero code, this list stays.
    showVoices({});
    // Asked of the engine host in the background: the window must not hold up reading meanwhile.
    auto* host = new QProcess(this);
    voiceLister_ = host;
    connect(host, &QProcess::finished, this, [this, host](int exitCode, QProcess::ExitStatus status) {
        host->deleteLater();
        if (status == QProcess::NormalExit && exitCode == 0)
            showVoices(parseEngineVoices(host->readAllStandardOutput()));
    });
    // A process that fails to start never emits finished, so it is released here. After a crash
    // both signals come, and a second deleteLater does no harm.
    connect(host, &QProcess::errorOccurred, host, &QObject::deleteLater);
    host->start(hostPath, {QStringLiteral("--list-voices")});
}

void AgentOptionsDialog::showVoices(const QList<EngineVoice>& voices) {
    // Clearing and refilling move the current index; unblocked, that would store the default entry
    // over the user's voice.
    const QSignalBlocker quiet(voice_);
    voice_->clear();
    voice_->addItem(QStringLiteral("По умолчанию (русский)"), QString());
    for (const EngineVoice& voice : voices)
        voice_->addItem(QStringLiteral("%1 (%2)").arg(voice.name, voice.language), voice.identifier);
    const int current = voice_->findData(settings_.voice());
    if (current >= 0) {
        voice_->setCurrentIndex(current);
    } else if (!settings_.voice().isEmpty()) {
        // A stored voice the engine no longer lists stays selectable rather than being lost silently.
        voice_->addItem(settings_.voice(), settings_.voice());
        // The added entry is the last: with the default and three listed voices it is the fifth,
        // at index 4.
        voice_->setCurrentIndex(voice_->count() - 1);
    }
}
