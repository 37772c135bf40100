#include "core/vb_conversions.h"

#include "core/runtime_error.h"

#include <QStringView>
#include <cfloat>
#include <cmath>
#include <limits>

namespace {

[[noreturn]] void typeMismatch() {
    throw RuntimeError(RuntimeError::TypeMismatch, QStringLiteral("Несоответствие типа"));
}

[[noreturn]] void overflow() {
    throw RuntimeError(RuntimeError::Overflow, QStringLiteral("Переполнение"));
}

// Rounds half to even and checks the target's range.
template <class Int> Int toInteger(double value) {
    const double rounded = std::nearbyint(value); // the default rounding mode rounds half to even
    if (!(rounded >= double(std::numeric_limits<Int>::min()) &&
          rounded <= double(std::numeric_limits<Int>::max())))
        overflow();
    return Int(rounded);
}

// The number in a text: ASCII digits only, spaces (not other white space) around it, and one line feed
// at the very end passed over. Empty when the text is not one.
QStringView numberIn(const QString& text) {
    QStringView rest(text);
    if (rest.endsWith(u'\n'))
        rest.chop(1);
    while (rest.startsWith(u' '))
        rest = rest.sliced(1);
    while (rest.endsWith(u' '))
        rest.chop(1);
    qsizetype i = 0;
    const auto digits = [&] {
        const qsizetype from = i;
        while (i < rest.size() && rest[i] >= u'0' && rest[i] <= u'9')
            ++i;
        return i - from;
    };
    if (i < rest.size() && (rest[i] == u'+' || rest[i] == u'-'))
        ++i;
    qsizetype mantissa = digits();
    if (i < rest.size() && rest[i] == u'.') {
        ++i;
        mantissa += digits();
    }
    if (mantissa == 0)
        return {};
    if (i < rest.size() && (rest[i] == u'e' || rest[i] == u'E')) {
        ++i;
        if (i < rest.size() && (rest[i] == u'+' || rest[i] == u'-'))
            ++i;
        if (digits() == 0)
            return {};
    }
    return i == rest.size() ? rest : QStringView();
}

} // namespace

double CDbl(const QString& text) {
    // Read by hand: compiling a regular expression for it took a good part of a millisecond of the start.
    const QStringView number = numberIn(text);
    if (number.isEmpty())
        typeMismatch();
    bool ok = false;
    const double value = number.toDouble(&ok);
    if (!std::isfinite(value))
        overflow();
    if (!ok) {
        // The grammar holds, so the digits are out of a double's reach: too large overflows, too small
        // is zero.
        if (std::fabs(value) > 1.0)
            overflow();
        return 0.0;
    }
    return value;
}

qint16 CInt(const QString& text) {
    return toInteger<qint16>(CDbl(text));
}

qint32 CLng(const QString& text) {
    return toInteger<qint32>(CDbl(text));
}

float CSng(const QString& text) {
    const double value = CDbl(text);
    if (std::fabs(value) > double(FLT_MAX))
        overflow();
    return float(value);
}

bool CBool(const QString& text) {
    const QString trimmed = text.trimmed();
    if (trimmed.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
        return true;
    if (trimmed.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
        return false;
    return CDbl(text) != 0.0;
}

bool CBool(const QVariant& value) {
    switch (value.typeId()) {
    case QMetaType::Bool:
        return value.toBool();
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Double:
    case QMetaType::Float:
        return value.toDouble() != 0.0;
    case QMetaType::QString:
        return CBool(value.toString());
    default:
        typeMismatch();
    }
}

QString Str(qint32 value) {
    return QString::number(value);
}

QString singleToText(float value) {
    if (value == 0.0f)
        return QStringLiteral("0"); // also for -0
    if (std::trunc(value) == value && std::fabs(value) < 1e15f)
        return QString::number(qint64(value));
    return QString::number(double(value), 'g', 7).toUpper();
}
