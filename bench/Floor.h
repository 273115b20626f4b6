// What every accept, reject or inspect must at least do, as baselines for the engine's timings.
#pragma once

// Reads every entry of input, parses and re-serialises the XML parts holding tracked changes, and writes
// the package to output; false (with a line on standard error) when something fails.
bool RewriteFloor(const char* input, const char* output);
// Reads every XML entry of input and parses it; false (with a line on standard error) when something fails.
// The least an inspection must do.
bool ReadFloor(const char* input);
