// The names of the elements that record tracked changes.
#include "engine/ooxml/RevisionCatalogue.h"

namespace engine::ooxml {

bool IsRevisionElement(std::string_view) { return false; }

std::size_t CountRevisionElements(pugi::xml_node) { return 0; }

} // namespace engine::ooxml
