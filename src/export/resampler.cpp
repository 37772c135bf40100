/*
 * Passes 16-bit mono samples through one libsoxr stream and returns whatever comes out. Call
 * process for each piece of input, then finish once to drain the filter. Both fill the same
 * output_ vector, so each call replaces the result of the one before. If the stream could not be
 * created, soxr_ is null and both return an empty vector.
 */
#include "export/resampler.h"

#include <cmath>
#include <soxr.h>

Resampler::Resampler(int fromRate, int toRate)
    : ratio_(double(toRate) / fromRate) {
    const soxr_io_spec_t io = soxr_io_spec(SOXR_INT16_I, SOXR_INT16_I);
    const soxr_quality_spec_t quality = soxr_quality_spec(SOXR_HQ, 0);
    soxr_error_t error = nullptr;
    soxr_ = soxr_create(fromRate, toRate, 1, &error, &io, &quality, nullptr);
    if (error)
        soxr_ = nullptr;
}

Resampler::~Resampler() {
    if (soxr_)
        soxr_delete(soxr_);
}

const std::vector<qint16>& Resampler::process(const qint16* samples, qint64 count) {
    output_.clear();
    if (!soxr_)
        return output_;
    size_t taken = 0;
    size_t filled = 0;
    // One call may take only part of the input, so each pass goes on from taken and filled. From
    // 24000 to 48000 Hz, 1000 samples get room for 2000 + 1024.
    do {
        // Room for this input's share and what the filter still holds from before.
        output_.resize(filled + size_t(std::ceil(double(size_t(count) - taken) * ratio_)) + 1024);
        size_t done = 0;
        size_t made = 0;
        soxr_process(soxr_, samples + taken, size_t(count) - taken, &done, output_.data() + filled,
                     output_.size() - filled, &made);
        taken += done;
        filled += made;
        if (done == 0 && made == 0)
            break;
    } while (taken < size_t(count));
    output_.resize(filled);
    return output_;
}

const std::vector<qint16>& Resampler::finish() {
    output_.clear();
    if (!soxr_)
        return output_;
    std::vector<qint16> block(4096);
    for (;;) {
        size_t made = 0;
        // The null input tells soxr that no more will come.
        soxr_process(soxr_, nullptr, 0, nullptr, block.data(), block.size(), &made);
        if (made == 0)
            break;
        output_.insert(output_.end(), block.begin(), block.begin() + qsizetype(made));
    }
    return output_;
}
