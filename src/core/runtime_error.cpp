/*
 * Keeps the text twice: as UTF-8 for what() and as a QString for message().
 */
#include "core/runtime_error.h"

RuntimeError::RuntimeError(int number, const QString& description)
    : std::runtime_error(description.toStdString())
    , number_(number)
    , description_(description) {}

QString RuntimeError::message() const {
    // The description goes in last, so a "%1" inside it stays as it is.
    return QStringLiteral("Ошибка %1: %2").arg(number_).arg(description_);
}
