// Everything an inspection tells, as text: two inspections that differ show where when compared.
#pragma once

#include "engine/Engine.h"

#include <string>

namespace testsupport {

std::string ContentsText(const engine::Contents& contents);

// What inspect() tells, as text, or the message of the error it throws.
template <class Inspect> std::string ReportOf(Inspect inspect)
{
    try {
        return ContentsText(inspect());
    } catch (const engine::Error& error) {
        return error.what();
    }
}

} // namespace testsupport
