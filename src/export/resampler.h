#pragma once

#include <QtGlobal>
#include <vector>

struct soxr;

// Converts a stream of 16-bit mono samples from one rate to another (libsoxr, high quality). The
// output is aligned with the input: n input samples become n * to / from output samples once Finish
// has drained the filter.
class Resampler {
public:
    Resampler(int fromRate, int toRate);
    ~Resampler();
    Resampler(const Resampler&) = delete;
    Resampler& operator=(const Resampler&) = delete;

    // The output for these input samples as far as the filter lets it out; valid until the next call.
    const std::vector<qint16>& process(const qint16* samples, qint64 count);
    // The rest of the output, once the input is complete.
    const std::vector<qint16>& finish();
    bool failed() const { return soxr_ == nullptr; }

private:
    soxr* soxr_ = nullptr;
    double ratio_;
    std::vector<qint16> output_;
};
