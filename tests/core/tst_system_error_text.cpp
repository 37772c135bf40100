/*
 * Checks the Russian wording of system errors. A table pairs errno values with their exact texts,
 * and a sweep over a wider range of numbers makes sure that no Latin letter slips into any of
 * them.
 */
#include "core/system_error_text.h"

#include <QRegularExpression>
#include <QTest>

#include <cerrno>

class TestSystemErrorText : public QObject {
    Q_OBJECT
private slots:
    void texts_data();
    void texts();
    void noEnglishWhateverTheNumber();
};

void TestSystemErrorText::texts_data() {
    QTest::addColumn<int>("error");
    QTest::addColumn<QString>("text");
    QTest::newRow("no such file") << ENOENT << "нет такого файла или папки";
    QTest::newRow("permission") << EACCES << "нет прав доступа";
    QTest::newRow("full disk") << ENOSPC << "на диске нет места";
    QTest::newRow("read-only disk") << EROFS << "диск доступен только для чтения";
    QTest::newRow("path too long") << ENAMETOOLONG << "слишком длинное имя файла или путь";
    QTest::newRow("no medium") << ENOMEDIUM << "нет носителя в устройстве";
    QTest::newRow("none given") << 0 << "причина неизвестна";
    // Numbers without a text of their own are named, not described in the system's words.
    QTest::newRow("unlisted") << EHWPOISON << QStringLiteral("системная ошибка номер %1").arg(EHWPOISON);
}

void TestSystemErrorText::texts() {
    QFETCH(int, error);
    QFETCH(QString, text);
    QCOMPARE(systemErrorText(error), text);
}

void TestSystemErrorText::noEnglishWhateverTheNumber() {
    const QRegularExpression latin(QStringLiteral("[A-Za-z]"));
    // The range runs past the errno values Linux defines, so gaps and unknown numbers are tried
    // too. A fallback to strerror() would show here as English words.
    for (int error = 0; error < 200; ++error)
        QVERIFY2(!systemErrorText(error).contains(latin), qPrintable(systemErrorText(error)));
    // NoError is included: even that value must give a text that is not empty.
    for (int error = QFileDevice::NoError; error <= QFileDevice::CopyError; ++error) {
        const QString text = fileDeviceErrorText(QFileDevice::FileError(error));
        QVERIFY2(!text.isEmpty() && !text.contains(latin), qPrintable(text));
    }
}

QTEST_APPLESS_MAIN(TestSystemErrorText)
#include "tst_system_error_text.moc"
