// Whether a saved package still hangs together: relationships and content types against its entries.
#pragma once

#include <set>
#include <string>

namespace testsupport {

// Every fault of the package's structure, one line each: an internal relationship whose target is no
// entry ("word/_rels/document.xml.rels -> comments.xml"), a relationships part whose source part is gone,
// a content-type override naming no entry. Part names are compared without regard to case.
std::set<std::string> PackageStructureProblems(const std::string& packagePath);

} // namespace testsupport
