/*
 * Maps slider numbers to engine units in long long, so extreme tag values cannot overflow before
 * the clamp.
 */
#include "reading/agent/prosody.h"

#include <algorithm>

int espeakRateForSpeed(int speed) {
    const long long rate = 175 + (static_cast<long long>(speed) - 70) * 5 / 4;
    return int(std::clamp(rate, 80LL, 450LL));
}

int espeakPitchForPitch(int pitch) {
    const long long value = 50 + (static_cast<long long>(pitch) - 80) * 45 / 110;
    return int(std::clamp(value, 0LL, 100LL));
}
