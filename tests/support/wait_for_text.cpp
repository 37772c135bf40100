/*
 * Polls the form's loading flag while events run, so loading can finish.
 */
#include "support/wait_for_text.h"

#include "document/text_file_loading.h"
#include "mainwindow/form1.h"

#include <QTest>

bool waitForText(Form1& form, int timeoutMs) {
    return QTest::qWaitFor([&form] { return !form.files().loading(); }, timeoutMs);
}
