#pragma once

#include "reading/agent/engine_voices.h"

#include <QDialog>
#include <QList>
#include <QPointer>
#include <QProcess>
#include <QString>

class AgentSettings;
class QComboBox;
class QSlider;

// The agent's own options window: the voice from the engine's list and the volume. Changes are kept at
// once and apply from the next request on.
class AgentOptionsDialog : public QDialog {
    Q_OBJECT
public:
    AgentOptionsDialog(AgentSettings& settings, const QString& hostPath, QWidget* parent = nullptr);
    ~AgentOptionsDialog() override;

private:
    void fillVoices(const QString& hostPath);
    // The default entry, then the voices, with the stored one selected.
    void showVoices(const QList<EngineVoice>& voices);

    AgentSettings& settings_;
    QComboBox* voice_;
    QSlider* volume_;
    QPointer<QProcess> voiceLister_;
};
