// The text-to-number conversions that every stored or typed number goes through, on any text: each
// gives a value or the run time's overflow or type-mismatch error, never anything else; the integer
// ones are the double rounded half to even, when it fits; and numbers written back as text read back
// as the same numbers.

#include "core/runtime_error.h"
#include "core/vb_conversions.h"
#include "support/fuzzing.h"

#include <QVariant>

#include <cfloat>
#include <cmath>
#include <limits>
#include <optional>

namespace {

template <class Conversion>
auto converted(Conversion conversion, const QString& text) -> std::optional<decltype(conversion(text))> {
    try {
        return conversion(text);
    } catch (const RuntimeError& failure) {
        FUZZ_CHECK(failure.number() == RuntimeError::Overflow ||
                       failure.number() == RuntimeError::TypeMismatch,
                   QString::number(failure.number()));
        return std::nullopt;
    }
}

template <class Int>
void checkInteger(std::optional<Int> value, std::optional<double> number, const QString& text) {
    if (!number) {
        FUZZ_CHECK(!value, visible(text));
        return;
    }
    const double rounded = std::nearbyint(*number);
    const bool fits = rounded >= double(std::numeric_limits<Int>::min()) &&
                      rounded <= double(std::numeric_limits<Int>::max());
    FUZZ_CHECK(bool(value) == fits, visible(text));
    if (value)
        FUZZ_CHECK(double(*value) == rounded, visible(text));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));

    const std::optional<double> number = converted(CDbl, text);
    if (number)
        FUZZ_CHECK(std::isfinite(*number), visible(text));
    checkInteger(converted(CInt, text), number, text);
    const std::optional<qint32> whole = converted(CLng, text);
    checkInteger(whole, number, text);

    const std::optional<float> single = converted(CSng, text);
    FUZZ_CHECK(bool(single) == (number && std::fabs(*number) <= double(FLT_MAX)), visible(text));
    if (single) {
        FUZZ_CHECK(*single == float(*number), visible(text));
        const QString written = singleToText(*single);
        const std::optional<float> back = converted(CSng, written);
        // Seven significant digits: within a few units of the last place.
        FUZZ_CHECK(back && std::fabs(*back - *single) <= std::fabs(*single) * 1e-6f, visible(written));
    }
    if (whole)
        FUZZ_CHECK(converted(CLng, Str(*whole)) == whole, Str(*whole));

    const std::optional<bool> flag = converted(static_cast<bool (*)(const QString&)>(CBool), text);
    const QString trimmed = text.trimmed();
    if (trimmed.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
        FUZZ_CHECK(flag == true, visible(text));
    else if (trimmed.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
        FUZZ_CHECK(flag == false, visible(text));
    else if (number)
        FUZZ_CHECK(flag == (*number != 0.0), visible(text));
    FUZZ_CHECK(converted([](const QString& t) { return CBool(QVariant(t)); }, text) == flag, visible(text));
    return 0;
}
