// The package rewrite every accept or reject must at least do, as a baseline for the engine's timings.
#pragma once

// Reads every entry of input, parses and re-serialises the XML parts holding tracked changes, and writes
// the package to output; false (with a line on standard error) when something fails.
bool RewriteFloor(const char* input, const char* output);
