// Reading the shared corpus: its manifest, the parts of a package, and paragraph texts.
#pragma once

#include <pugixml.hpp>

#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace corpus {

// The shared corpus folder, or nothing when it is absent.
std::optional<std::filesystem::path> CorpusFolder();

// One manifest row: the file, its extension and whether it holds tracked changes.
struct Entry
{
    std::string relpath;
    std::string ext;
    std::string status;
    bool hasRevisions = false;
};

std::vector<Entry> ReadManifest(const std::filesystem::path& folder);

// The XML parts of a package by name; empty when the package cannot be read.
std::map<std::string, std::string> ReadXmlParts(const std::filesystem::path& package);

// Every entry name of a package, XML or not.
std::vector<std::string> ListEntries(const std::filesystem::path& package);

// The documents of the corpus with one of the extensions that hold tracked changes, by manifest path.
std::vector<std::string> DocumentsWithRevisions(const std::filesystem::path& folder,
                                                const std::set<std::string>& extensions);
// The OOXML packages of the corpus that hold tracked changes, by manifest path.
std::vector<std::string> PackagesWithRevisions(const std::filesystem::path& folder);

// Documents listed in a list of differences beside this file (known-differences.txt: from Word's
// results), as "relpath<TAB>accept|reject".
std::set<std::string> ReadKnownDifferences(const std::string& listName = "known-differences.txt");

// The main document part's name, from the package relationships.
std::string MainPartName(const std::map<std::string, std::string>& parts);

// The text of every paragraph in document order (tabs as '\t'); nested paragraphs count on their own.
std::vector<std::string> ParagraphTexts(pugi::xml_node root);

// The text of a package as the LibreOffice comparison keeps it: one line per paragraph of the main
// story that is not empty once white space is collapsed and invisible marks are dropped, each ending in
// '\n'; results of date, time, sequence and page-number fields read "[field]"; then, each after its
// "== ..." heading: text-box paragraphs sorted; the footnotes and the endnotes the main story refers to, in
// the order of the references; the distinct lines of the headers and footers, sorted (LibreOffice renames
// them and writes them per page style). Nothing when the package or its main part cannot be read.
std::optional<std::string> NormalisedText(const std::filesystem::path& package);

// Compares the paragraph texts of our story parts (by part name) with the same parts of the reference
// package; empty when equal, otherwise where they first differ.
std::string CompareStories(const std::map<std::string, pugi::xml_node>& ours,
                           const std::map<std::string, std::string>& referenceParts);

// Loads XML the way the engine does: white space between elements is kept.
bool LoadXml(pugi::xml_document& document, const std::string& text);

} // namespace corpus
