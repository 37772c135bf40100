#include "reading/agent/prosody.h"

#include <QTest>

// Speed and pitch of the requests on the engine's scales.
class TestAgentProsody : public QObject {
    Q_OBJECT
private slots:
    void anchors();
    void monotonicAndClamped();
};

void TestAgentProsody::anchors() {
    // The default speed is calm normal speech, the fastest clearly fast.
    QVERIFY(espeakRateForSpeed(70) >= 170 && espeakRateForSpeed(70) <= 180);
    QVERIFY(espeakRateForSpeed(190) >= 300);
    // The default pitch is a natural voice, the highest clearly higher.
    QVERIFY(qAbs(espeakPitchForPitch(80) - 50) <= 2);
    QVERIFY(espeakPitchForPitch(190) >= 90 && espeakPitchForPitch(190) <= 100);
}

void TestAgentProsody::monotonicAndClamped() {
    for (int value = -1000; value < 1000; ++value) {
        QVERIFY(espeakRateForSpeed(value + 1) >= espeakRateForSpeed(value));
        QVERIFY(espeakPitchForPitch(value + 1) >= espeakPitchForPitch(value));
    }
    // Across the sliders' ranges every step is heard.
    QVERIFY(espeakRateForSpeed(71) > espeakRateForSpeed(70) ||
            espeakRateForSpeed(72) > espeakRateForSpeed(70));
    QVERIFY(espeakRateForSpeed(189) < espeakRateForSpeed(190) ||
            espeakRateForSpeed(188) < espeakRateForSpeed(190));
    for (int extreme : {INT_MIN, -1000000, 1000000, INT_MAX}) {
        QVERIFY(espeakRateForSpeed(extreme) >= 80 && espeakRateForSpeed(extreme) <= 450);
        QVERIFY(espeakPitchForPitch(extreme) >= 0 && espeakPitchForPitch(extreme) <= 100);
    }
}

QTEST_APPLESS_MAIN(TestAgentProsody)
#include "tst_agent_prosody.moc"
