// Everything an inspection tells, as text: two inspections that differ show where when compared.
#pragma once

#include "engine/Engine.h"

#include <string>

namespace testsupport {

std::string ContentsText(const engine::Contents& contents);

} // namespace testsupport
