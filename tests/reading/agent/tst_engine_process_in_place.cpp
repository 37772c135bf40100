// Frames whose payload is received straight into the caller's memory (as an export does with samples):
// the bytes come out as through the frame buffer, a frame refused that or too small comes as any other,
// and a host that dies in the middle of one never has it reported; the next host's frames are whole.
// The "host" is a script that writes fixed bytes and ends.
#include "reading/agent/engine_process.h"
#include "reading/agent/engine_protocol.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace EngineProtocol;

namespace {

constexpr uint32_t kId = 7;
constexpr size_t kMinimum = 1024;

QByteArray frame(uint32_t type, const QByteArray& payload, qsizetype cutTo = -1) {
    QByteArray bytes;
    put(bytes, FrameHeader{type, uint32_t(payload.size())});
    bytes += payload;
    return cutTo < 0 ? bytes : bytes.left(cutTo);
}

// A samples payload: the request id, then size bytes that differ from one to the next.
QByteArray samples(qsizetype size) {
    QByteArray payload;
    put(payload, kId);
    for (qsizetype i = 0; i < size; ++i)
        payload.append(char(i * 7 % 251));
    return payload;
}

struct Seen {
    QList<QByteArray> handled; // payloads through the frame buffer
    QList<QByteArray> placed;  // payloads received in place, head included
    QList<size_t> asked;       // sizes of the rooms asked for
    bool exited = false;
};

// An EngineProcess whose frames of type Samples may go in place; refuse: the room is never given.
class InPlace {
public:
    InPlace(bool refuse)
        : process_([this](uint32_t, const char* payload, size_t size) {
            seen.handled << QByteArray(payload, qsizetype(size));
        }) {
        process_.setDirectPayloads(
            kMinimum,
            [this, refuse](uint32_t type, const char*, size_t size) -> char* {
                seen.asked << size;
                if (refuse || type != Samples)
                    return nullptr;
                room_ = QByteArray(qsizetype(size), '\0');
                return room_.data();
            },
            [this](uint32_t, const char* head, size_t size) {
                QCOMPARE(qsizetype(size), room_.size());
                seen.placed << QByteArray(head, EngineProcess::kDirectHead) + room_;
            });
        QObject::connect(&process_, &EngineProcess::exited, [this] { seen.exited = true; });
    }

    // Starts a host that writes bytes and ends; true once it has ended.
    bool run(const QByteArray& bytes) {
        static int count = 0;
        const QString data = folder_.filePath(QStringLiteral("stream%1").arg(++count));
        const QString host = data + QStringLiteral(".sh");
        QFile out(data), script(host);
        if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size() ||
            !script.open(QIODevice::WriteOnly) ||
            script.write("#!/bin/sh\nexec cat '" + QFile::encodeName(data) + "'\n") < 0)
            return false;
        out.close();
        script.close();
        script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        seen.exited = false;
        if (!process_.start(host))
            return false;
        return QTest::qWaitFor([this] { return seen.exited; }, 30000);
    }

    Seen seen;

private:
    QTemporaryDir folder_;
    QByteArray room_;
    EngineProcess process_;
};

} // namespace

class TestEngineProcessInPlace : public QObject {
    Q_OBJECT
private slots:
    void framesComeWhole_data();
    void framesComeWhole();
    void hostDyingMidFrameNeverReportsIt();
};

void TestEngineProcessInPlace::framesComeWhole_data() {
    QTest::addColumn<bool>("refuse");
    QTest::addColumn<qsizetype>("size");
    QTest::addColumn<int>("placed");
    // Large enough to come in several receives.
    QTest::newRow("received in place") << false << qsizetype(300 * 1024) << 1;
    QTest::newRow("refused") << true << qsizetype(300 * 1024) << 0;
    QTest::newRow("too small") << false << qsizetype(kMinimum / 2) << 0;
}

void TestEngineProcessInPlace::framesComeWhole() {
    QFETCH(bool, refuse);
    QFETCH(qsizetype, size);
    QFETCH(int, placed);
    InPlace in(refuse);
    QByteArray done;
    put(done, kId);
    put(done, uint64_t(size / 2));
    const QByteArray payload = samples(size);
    QVERIFY(in.run(frame(Samples, payload) + frame(Samples, payload) + frame(Done, done)));
    QCOMPARE(in.seen.placed.size(), 2 * placed);
    for (const QByteArray& got : in.seen.placed)
        QVERIFY(got == payload);
    // What was not placed came through the frame buffer, in order, the small end record last.
    QCOMPARE(in.seen.handled.size(), 3 - 2 * placed);
    for (qsizetype i = 0; i + 1 < in.seen.handled.size(); ++i)
        QVERIFY(in.seen.handled[i] == payload);
    QVERIFY(in.seen.handled.last() == done);
}

void TestEngineProcessInPlace::hostDyingMidFrameNeverReportsIt() {
    InPlace in(false);
    const QByteArray payload = samples(300 * 1024);
    // Half the frame, then the host is gone.
    QVERIFY(in.run(frame(Samples, payload, payload.size() / 2)));
    QCOMPARE(in.seen.asked.size(), 1);
    QVERIFY(in.seen.placed.isEmpty());
    QVERIFY(in.seen.handled.isEmpty());
    // The next host's bytes start a frame of their own: nothing of the half frame waits for them.
    QByteArray started;
    put(started, kId);
    QVERIFY(in.run(frame(Started, started) + frame(Samples, payload)));
    QCOMPARE(in.seen.handled, QList<QByteArray>{started});
    QCOMPARE(in.seen.placed.size(), 1);
    QVERIFY(in.seen.placed.first() == payload);
}

QTEST_MAIN(TestEngineProcessInPlace)
#include "tst_engine_process_in_place.moc"
