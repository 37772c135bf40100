#pragma once

#include <QDialog>

class AgentSettings;
class QComboBox;
class QSlider;

// The agent's own options window: the voice from the engine's list and the volume. Changes are kept at
// once and apply from the next request on.
class AgentOptionsDialog : public QDialog {
    Q_OBJECT
public:
    AgentOptionsDialog(AgentSettings& settings, const QString& hostPath, QWidget* parent = nullptr);

private:
    void fillVoices(const QString& hostPath);

    AgentSettings& settings_;
    QComboBox* voice_;
    QSlider* volume_;
};

// The engine's voices as "name, identifier, language" rows, asked of the engine host once.
struct EngineVoice {
    QString name;
    QString identifier;
    QString language;
};
QList<EngineVoice> ListEngineVoices(const QString& hostPath);
