#pragma once

// The request's speed and pitch numbers on the engine's scales.
//
// Speed: the program's slider runs from 70 (its default, calm reading) to 190. 70 is the engine's
// normal 175 words per minute, and each unit adds 1.25 wpm, so 190 is 325 wpm, clearly fast:
//   rate = 175 + (speed - 70) * 5 / 4, clamped to the engine's 80..450.
// Pitch: the slider runs from 80 (a natural voice) to 190. 80 is the engine's middle 50, and 110 units
// span 45 more, so 190 is 95:
//   pitch = 50 + (pitch - 80) * 45 / 110, clamped to 0..100.
int espeakRateForSpeed(int speed);
int espeakPitchForPitch(int pitch);
