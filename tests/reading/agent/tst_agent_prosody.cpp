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
    QVERIFY(EspeakRateForSpeed(70) >= 170 && EspeakRateForSpeed(70) <= 180);
    QVERIFY(EspeakRateForSpeed(190) >= 300);
    // The default pitch is a natural voice, the highest clearly higher.
    QVERIFY(qAbs(EspeakPitchForPitch(80) - 50) <= 2);
    QVERIFY(EspeakPitchForPitch(190) >= 90 && EspeakPitchForPitch(190) <= 100);
}

void TestAgentProsody::monotonicAndClamped() {
    for (int value = -1000; value < 1000; ++value) {
        QVERIFY(EspeakRateForSpeed(value + 1) >= EspeakRateForSpeed(value));
        QVERIFY(EspeakPitchForPitch(value + 1) >= EspeakPitchForPitch(value));
    }
    // Across the sliders' ranges every step is heard.
    QVERIFY(EspeakRateForSpeed(71) > EspeakRateForSpeed(70) ||
            EspeakRateForSpeed(72) > EspeakRateForSpeed(70));
    QVERIFY(EspeakRateForSpeed(189) < EspeakRateForSpeed(190) ||
            EspeakRateForSpeed(188) < EspeakRateForSpeed(190));
    for (int extreme : {INT_MIN, -1000000, 1000000, INT_MAX}) {
        QVERIFY(EspeakRateForSpeed(extreme) >= 80 && EspeakRateForSpeed(extreme) <= 450);
        QVERIFY(EspeakPitchForPitch(extreme) >= 0 && EspeakPitchForPitch(extreme) <= 100);
    }
}

QTEST_APPLESS_MAIN(TestAgentProsody)
#include "tst_agent_prosody.moc"
