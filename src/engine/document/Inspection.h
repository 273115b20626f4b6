// What an OOXML package holds that a document leaving the house should not: read, never changed.
#pragma once

#include "engine/Engine.h"

namespace engine {

class DocumentState;

// Fills contents' tracked changes, comments, frames, people, hidden text, variables and custom properties,
// parsing every part the document does not keep once.
void InspectPackage(DocumentState& document, Contents& contents);

} // namespace engine
