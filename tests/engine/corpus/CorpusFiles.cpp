// Reading the shared corpus: its manifest, the parts of a package, and paragraph texts.
#include "CorpusFiles.h"

#include "engine/ooxml/RevisionCatalogue.h"
#include "engine/passes/TreeWalk.h"

#include <zip.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>

namespace corpus {

std::optional<std::filesystem::path> CorpusFolder()
{
    const char* source = std::getenv("CORVANEL_SOURCE_DIR");
    const auto folder = std::filesystem::path(source ? source : ".") / ".." / "shared" / "corpus";
    if (!std::filesystem::exists(folder / "MANIFEST.tsv"))
        return std::nullopt;
    return folder;
}

std::vector<Entry> ReadManifest(const std::filesystem::path& folder)
{
    std::vector<Entry> entries;
    std::ifstream in(folder / "MANIFEST.tsv");
    std::string line;
    std::vector<std::string> header;
    while (std::getline(in, line)) {
        std::vector<std::string> cells;
        std::stringstream row(line);
        for (std::string cell; std::getline(row, cell, '\t');)
            cells.push_back(cell);
        if (header.empty()) {
            header = cells;
            continue;
        }
        std::map<std::string, std::string> named;
        for (std::size_t i = 0; i < header.size() && i < cells.size(); ++i)
            named[header[i]] = cells[i];
        entries.push_back({named["relpath"], named["ext"], named["status"], named["has_revisions"] == "yes"});
    }
    return entries;
}

std::map<std::string, std::string> ReadXmlParts(const std::filesystem::path& package)
{
    std::map<std::string, std::string> parts;
    int error = 0;
    std::unique_ptr<zip_t, decltype(&zip_discard)> archive(zip_open(package.c_str(), ZIP_RDONLY, &error), &zip_discard);
    if (!archive)
        return parts;
    const auto count = zip_get_num_entries(archive.get(), 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        const std::string name = zip_get_name(archive.get(), static_cast<zip_uint64_t>(i), 0);
        if (!name.ends_with(".xml") && !name.ends_with(".rels"))
            continue;
        zip_stat_t stat;
        if (zip_stat_index(archive.get(), static_cast<zip_uint64_t>(i), 0, &stat) != 0)
            continue;
        std::unique_ptr<zip_file_t, decltype(&zip_fclose)> file(
            zip_fopen_index(archive.get(), static_cast<zip_uint64_t>(i), 0), &zip_fclose);
        if (!file)
            continue;
        std::string data(stat.size, '\0');
        if (zip_fread(file.get(), data.data(), stat.size) == static_cast<zip_int64_t>(stat.size))
            parts[name] = std::move(data);
    }
    return parts;
}

std::vector<std::string> ListEntries(const std::filesystem::path& package)
{
    std::vector<std::string> names;
    int error = 0;
    std::unique_ptr<zip_t, decltype(&zip_discard)> archive(zip_open(package.c_str(), ZIP_RDONLY, &error), &zip_discard);
    if (!archive)
        return names;
    const auto count = zip_get_num_entries(archive.get(), 0);
    for (zip_int64_t i = 0; i < count; ++i)
        names.emplace_back(zip_get_name(archive.get(), static_cast<zip_uint64_t>(i), 0));
    return names;
}

std::vector<std::string> PackagesWithRevisions(const std::filesystem::path& folder)
{
    static const std::set<std::string> extensions{".docx", ".docm", ".dotx", ".dotm"};
    std::vector<std::string> packages;
    for (const auto& entry : ReadManifest(folder))
        if (entry.hasRevisions && entry.status == "ok" && extensions.contains(entry.ext))
            packages.push_back(entry.relpath);
    return packages;
}

std::set<std::string> ReadKnownDifferences()
{
    const char* source = std::getenv("CORVANEL_SOURCE_DIR");
    std::ifstream in(std::filesystem::path(source ? source : ".") / "tests" / "engine" / "corpus" /
                     "known-differences.txt");
    std::set<std::string> known;
    for (std::string line; std::getline(in, line);) {
        if (line.empty() || line[0] == '#')
            continue;
        std::stringstream row(line);
        std::string relpath, mode;
        std::getline(row, relpath, '\t');
        std::getline(row, mode, '\t');
        known.insert(relpath + "\t" + mode);
    }
    return known;
}

std::string CompareStories(const std::map<std::string, pugi::xml_node>& ours,
                           const std::map<std::string, std::string>& referenceParts)
{
    for (const auto& [name, root] : ours) {
        pugi::xml_document reference;
        const auto found = referenceParts.find(name);
        if (found == referenceParts.end() || !LoadXml(reference, found->second))
            continue;
        const auto mine = ParagraphTexts(root);
        const auto theirs = ParagraphTexts(reference);
        if (mine == theirs)
            continue;
        std::size_t i = 0;
        while (i < mine.size() && i < theirs.size() && mine[i] == theirs[i])
            ++i;
        std::ostringstream text;
        text << name << ": " << mine.size() << " paragraphs vs the reference's " << theirs.size()
             << ", first difference at " << i;
        if (i < mine.size())
            text << " ours \"" << mine[i].substr(0, 60) << "\"";
        if (i < theirs.size())
            text << " reference \"" << theirs[i].substr(0, 60) << "\"";
        return text.str();
    }
    return {};
}

bool LoadXml(pugi::xml_document& document, const std::string& text)
{
    return document.load_buffer(text.data(), text.size(), pugi::parse_default | pugi::parse_ws_pcdata);
}

std::string MainPartName(const std::map<std::string, std::string>& parts)
{
    const auto rels = parts.find("_rels/.rels");
    if (rels == parts.end())
        return "word/document.xml";
    pugi::xml_document document;
    LoadXml(document, rels->second);
    for (const auto relationship : document.first_child().children()) {
        const std::string type = relationship.attribute("Type").value();
        if (type.ends_with("/officeDocument")) {
            std::string target = relationship.attribute("Target").value();
            return target.starts_with("/") ? target.substr(1) : target;
        }
    }
    return "word/document.xml";
}

std::vector<std::string> ParagraphTexts(pugi::xml_node root)
{
    root = engine::passes::ElementRoot(root);
    const engine::ooxml::PartNames names(root);
    std::vector<std::string> texts;
    std::vector<std::size_t> open; // index in texts of each enclosing paragraph
    engine::passes::WalkTree(
        root,
        [&](pugi::xml_node node) {
            if (node.type() != pugi::node_element)
                return false;
            if (names.isW(node, "p")) {
                open.push_back(texts.size());
                texts.emplace_back();
            } else if (!open.empty() && names.isW(node, "t")) {
                texts[open.back()] += node.text().get();
            } else if (!open.empty() && names.isW(node, "tab") && names.isW(node.parent(), "r")) {
                texts[open.back()] += '\t';
            }
            return true;
        },
        [&](pugi::xml_node node) {
            if (names.isW(node, "p"))
                open.pop_back();
        });
    return texts;
}

} // namespace corpus
