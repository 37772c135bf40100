/*
 * Works the agent's options window through its own widgets and checks the effect on speech and on
 * disk. One test opens and closes the property sheet and waits for the engine's voices to fill the
 * list. The other changes voice and volume, speaks again, reads the settings file, then starts a
 * second agent on that file and expects the same choice.
 */
#include "agent_fixture.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QSettings>
#include <QSlider>
#include <QTest>

namespace {
// Returns the first top-level widget with this object name, or null if there is none. With two
// agents' windows open it could return either.
QDialog* optionsWindow() {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (widget->objectName() == QStringLiteral("AgentOptionsDialog"))
            return qobject_cast<QDialog*>(widget);
    }
    return nullptr;
}
} // namespace

// The agent's own options window: voice and volume, kept in the agent's settings file.
class TestAgentOptions : public QObject {
    Q_OBJECT
private slots:
    void opensWithTheEngineVoices();
    void changesApplyFromTheNextRequestAndAreKept();
};

void TestAgentOptions::opensWithTheEngineVoices() {
    AgentFixture f;
    QVERIFY(!f.agent->PropertySheet().Visible());
    f.agent->PropertySheet().setVisible(true);
    QVERIFY(f.agent->PropertySheet().Visible());
    QDialog* window = optionsWindow();
    QVERIFY(window);
    QVERIFY(!window->isModal());
    auto* voice = window->findChild<QComboBox*>(QStringLiteral("voice"));
    QVERIFY(voice);
    QCOMPARE(voice->currentData().toString(), QString());
    // The list comes from the engine host in the background.
    QTRY_VERIFY(voice->findData(QStringLiteral("zle/ru")) > 0);
    // findData gives -1 for a missing voice and 0 for the first entry, so this needs the voice to
    // be listed after the first entry.
    QVERIFY(voice->findData(QStringLiteral("gmw/en")) > 0);
    f.agent->PropertySheet().setVisible(false);
    QVERIFY(!f.agent->PropertySheet().Visible());
}

void TestAgentOptions::changesApplyFromTheNextRequestAndAreKept() {
    AgentFixture f(50.0);
    const QString settingsFile = f.config.path() + QStringLiteral("/agent.ini");
    QVERIFY(f.samplesFor(QStringLiteral("громко.")) > 0);
    // Speech at the starting volume must register as energy, or the unchanged energy at volume 0
    // would prove nothing.
    QVERIFY(f.energy > 0);

    f.agent->PropertySheet().setVisible(true);
    QDialog* window = optionsWindow();
    QVERIFY(window);
    auto* voice = window->findChild<QComboBox*>(QStringLiteral("voice"));
    auto* volume = window->findChild<QSlider*>(QStringLiteral("volume"));
    QVERIFY(voice && volume);
    QCOMPARE(volume->value(), 100);
    QTRY_VERIFY(voice->findData(QStringLiteral("zle/ru")) > 0);
    voice->setCurrentIndex(voice->findData(QStringLiteral("zle/ru")));
    volume->setValue(0);

    const double energyBefore = f.energy;
    QVERIFY(f.samplesFor(QStringLiteral("тихо.")) > 0);
    // Samples still arrived but added no energy: at volume 0 the request is delivered as silence,
    // not skipped.
    QCOMPARE(f.energy, energyBefore);

    // The window is still open, so the values must have been written as they changed, not on
    // closing.
    QSettings stored(settingsFile, QSettings::IniFormat);
    QCOMPARE(stored.value(QStringLiteral("voice")).toString(), QStringLiteral("zle/ru"));
    QCOMPARE(stored.value(QStringLiteral("volume")).toInt(), 0);

    // Another agent on the same file starts with the stored choice.
    AgentOptions options;
    options.settingsFile = settingsFile;
    Agent second(options);
    second.PropertySheet().setVisible(true);
    QDialog* secondWindow = nullptr;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (widget != window && widget->objectName() == QStringLiteral("AgentOptionsDialog"))
            secondWindow = qobject_cast<QDialog*>(widget);
    }
    QVERIFY(secondWindow);
    QCOMPARE(secondWindow->findChild<QComboBox*>(QStringLiteral("voice"))->currentData().toString(),
             QStringLiteral("zle/ru"));
    // Still chosen once the engine's list has arrived, and not listed twice.
    auto* secondVoice = secondWindow->findChild<QComboBox*>(QStringLiteral("voice"));
    QTRY_VERIFY(secondVoice->count() > 2);
    QCOMPARE(secondVoice->currentData().toString(), QStringLiteral("zle/ru"));
    // findData returns the first match, so a selected entry that was a second copy further down
    // would give a different index.
    QCOMPARE(secondVoice->findData(QStringLiteral("zle/ru")), secondVoice->currentIndex());
    QCOMPARE(secondWindow->findChild<QSlider*>(QStringLiteral("volume"))->value(), 0);
}

QTEST_MAIN(TestAgentOptions)
#include "tst_agent_options.moc"
