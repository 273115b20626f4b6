// A namespace-aware well-formedness check of XML text, written apart from the engine so that tests can
// see a fault in the engine's own check.
#pragma once

#include <string>
#include <string_view>

namespace testsupport {

// Empty when xml is well-formed and namespace-well-formed: text in UTF-8 is valid UTF-8 of characters XML
// allows (other encodings are left to the parser), it parses, every element and attribute name
// is a qualified name whose prefix is bound in scope, no element has two attributes with the same
// name or the same namespace and local name, and the reserved prefixes xml and xmlns keep their
// rules. Otherwise a description of the first fault found. Linear in the size of the text.
std::string NamespaceProblem(std::string_view xml);

// True for a package entry name that holds XML (".xml" or ".rels", any case).
bool IsXmlEntryName(std::string_view name);

// Empty when every XML entry of the package passes NamespaceProblem; otherwise the first entry's name and
// its fault.
std::string PackageNamespaceProblem(const std::string& packagePath);

} // namespace testsupport
