// Opening built packages with a fresh engine instance, and looking at what a save wrote.
#pragma once

#include "engine/WordAutomation.h"
#include "support/DocxBuilder.h"
#include "support/TempDir.h"

#include <memory>
#include <string>

namespace enginetest {

// One engine instance with one document open.
struct Opened
{
    std::unique_ptr<engine::WordApplication> application;
    engine::WordDocument document;
};

// Writes the package as folder/fileName and opens it.
Opened OpenBuilt(const testsupport::DocxBuilder& builder, const testsupport::TempDir& folder,
                 const std::string& fileName = "in.docx");

// Number of tracked-change elements in one XML entry of a saved package.
std::size_t RevisionsIn(const std::string& packagePath, const std::string& entry);

// True when the entry's XML contains text.
bool PartContains(const std::string& packagePath, const std::string& entry, const std::string& text);

} // namespace enginetest
