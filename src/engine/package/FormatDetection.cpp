// Recognising what a file holds from its first bytes.
#include "engine/package/FormatDetection.h"

#include "engine/Basics.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <fcntl.h>
#include <fstream>
#include <string_view>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace engine::package {

namespace {

// Each of these is compared with starts_with against the first bytes read by DetectFormat; the two
// zip ones are tried before any other format.
constexpr std::string_view kZipMagic("PK\x03\x04", 4);
constexpr std::string_view kEmptyZipMagic("PK\x05\x06", 4);
// Only when this matches is the whole file scanned for stream names.
constexpr std::string_view kCompoundFileMagic("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);

// It starts with a space because it is appended straight after a sentence that ends in a full
// stop.
const std::string kOnlyPackages = " Only Word documents and templates (.docx, .docm, .dotx, .dotm, .doc, .dot), RTF "
                                  "documents and OpenDocument text documents (.odt) can be processed.";

// The first entry of an OpenDocument package is its uncompressed media type, named "mimetype".
constexpr std::size_t kLocalHeaderSize = 30;
constexpr std::string_view kMimetypeEntry = "mimetype";
constexpr std::string_view kOdfText = "application/vnd.oasis.opendocument.text";

// Reads the two bytes at at as an unsigned little-endian number: the bytes 0x08 0x00 give 8. The
// caller must make sure at + 1 lies inside bytes.
std::size_t littleEndian16(std::string_view bytes, std::size_t at)
{
    return static_cast<unsigned char>(bytes[at]) | static_cast<std::size_t>(static_cast<unsigned char>(bytes[at + 1]))
                                                       << 8;
}

bool isOdfText(std::string_view head)
{
    // In a zip local header the name length sits at offset 26 and the extra field length at 28,
    // both inside the 30 bytes required here. The name itself must be exactly mimetype.
    if (head.size() < kLocalHeaderSize || littleEndian16(head, 26) != kMimetypeEntry.size() ||
        head.substr(kLocalHeaderSize, kMimetypeEntry.size()) != kMimetypeEntry)
        return false;
    // The media type starts after the header, the name and the extra field: with no extra field
    // that is 30 + 8 + 0 = 38. An offset past the bytes read means the type cannot be seen, so the
    // file is not taken as OpenDocument text.
    const std::size_t data = kLocalHeaderSize + kMimetypeEntry.size() + littleEndian16(head, 28);
    if (data > head.size())
        return false;
    const std::string_view type = head.substr(data);
    if (!type.starts_with(kOdfText))
        return false;
    // A master document or a web page shares the prefix; a template is text too.
    const std::string_view rest = type.substr(kOdfText.size());
    // For example, -master after the prefix is refused, while -template or a bare prefix is
    // accepted.
    return !rest.starts_with("-") || rest.starts_with("-template");
}

// Compound files keep stream names in UTF-16LE in their directory sectors, which may lie anywhere in the
// file; scanning in chunks keeps memory bounded.
bool containsUtf16Name(std::ifstream& in, std::string_view name)
{
    // Each ASCII character followed by a zero byte matches its UTF-16LE form.
    std::string pattern;
    for (char c : name) {
        pattern.push_back(c);
        pattern.push_back('\0');
    }
    // DetectFormat calls this up to three times on one stream, which an earlier scan leaves at its
    // end or failed. Clearing and rewinding lets each call scan from the start.
    in.clear();
    in.seekg(0);
    std::string window;
    std::string chunk(1 << 20, '\0');
    while (in) {
        in.read(chunk.data(), static_cast<std::streamsize>(chunk.size()));
        const auto got = static_cast<std::size_t>(in.gcount());
        if (got == 0)
            break;
        window.append(chunk.data(), got);
        if (window.find(pattern) != std::string::npos)
            return true;
        // Keeps the last pattern.size() bytes, so a name split across two chunks is still found
        // once the next chunk is appended.
        window.erase(0, window.size() > pattern.size() ? window.size() - pattern.size() : 0);
    }
    return false;
}

std::string_view skipBomAndSpace(std::string_view head)
{
    if (head.starts_with("\xEF\xBB\xBF"))
        head.remove_prefix(3);
    while (!head.empty() &&
           (head.front() == ' ' || head.front() == '\t' || head.front() == '\r' || head.front() == '\n'))
        head.remove_prefix(1);
    return head;
}

bool looksLikeText(std::string_view head)
{
    // UTF-16 text is full of zero bytes, so either byte order mark alone is taken as text.
    if (head.starts_with("\xFF\xFE") || head.starts_with("\xFE\xFF"))
        return true;
    // Any other control byte (below 0x20 and not tab, CR, LF or form feed) marks the content as
    // binary. Bytes of 0x80 and above pass, so UTF-8 counts as text.
    return std::none_of(head.begin(), head.end(), [](char c) {
        const auto u = static_cast<unsigned char>(c);
        return u < 0x20 && c != '\t' && c != '\r' && c != '\n' && c != '\f';
    });
}

std::string describeXml(const std::string& file, std::string_view head)
{
    // Only the first bytes read are searched, so the order decides. The two Word XML namespaces
    // win over an HTML tag, and anything else that starts with < is reported as plain XML.
    if (head.find("schemas.microsoft.com/office/2006/xmlPackage") != std::string_view::npos)
        return file + " is a Word XML document (flat XML package), not a zipped document package." + kOnlyPackages;
    if (head.find("schemas.microsoft.com/office/word/2003/wordml") != std::string_view::npos)
        return file + " is a Word 2003 XML document, not a zipped document package." + kOnlyPackages;
    if (head.find("<html") != std::string_view::npos || head.find("<HTML") != std::string_view::npos ||
        head.find("<!DOCTYPE html") != std::string_view::npos)
        return file + " is a web page (HTML), not a Word document package." + kOnlyPackages;
    return file + " is an XML file, not a zipped Word document package." + kOnlyPackages;
}

} // namespace

std::string Quoted(const std::string& path)
{
    // There is no escaping: a quote inside path appears as it is.
    return "\"" + path + "\"";
}

FileFormat DetectFormat(const std::string& path)
{
    const std::string file = Quoted(path);
    struct stat info
    {
    };
    // The path is checked before it is opened, so a missing path, a folder or a device gets its
    // own message rather than whatever open or read would report.
    if (::stat(path.c_str(), &info) != 0) {
        const int error = errno;
        if (error == ENOENT || error == ENOTDIR)
            throw Error(file + " cannot be opened: the file does not exist.");
        throw Error(file + " cannot be opened: " + std::system_category().message(error) + ".");
    }
    if (S_ISDIR(info.st_mode))
        throw Error(file + " cannot be opened: it is a folder, not a document.");
    if (!S_ISREG(info.st_mode))
        throw Error(file + " cannot be opened: it is not a regular file.");

    // Plain reads: a stream and its buffer cost more than the first bytes of a small document.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        const int error = errno;
        throw Error(file +
                    " cannot be read: " + (error != 0 ? std::system_category().message(error) : "access failed") + ".");
    }
    std::array<char, 4096> headBuffer{};
    std::size_t got = 0;
    // Reads up to 4096 bytes. A read interrupted by a signal is retried, and the loop stops at end
    // of file or on any other error, leaving got at the number of bytes read.
    while (got < headBuffer.size()) {
        const ssize_t count = ::read(fd, headBuffer.data() + got, headBuffer.size() - got);
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0)
            break;
        got += static_cast<std::size_t>(count);
    }
    ::close(fd);
    const std::string_view head(headBuffer.data(), got);

    if (head.empty())
        throw Error(file + " cannot be opened: the file is empty.");
    // Zip is tried first. An OpenDocument text file is itself a zip and is told apart only by its
    // mimetype entry.
    if (head.starts_with(kZipMagic))
        return isOdfText(head) ? FileFormat::OpenDocumentText : FileFormat::Package;
    if (head.starts_with(kEmptyZipMagic))
        return FileFormat::Package;
    // Encryption is tested first, so an encrypted package held in a compound file is reported as
    // protected rather than as an older Office file. Each test scans the file again.
    if (head.starts_with(kCompoundFileMagic)) {
        std::ifstream in(path, std::ios::binary);
        if (containsUtf16Name(in, "EncryptedPackage") || containsUtf16Name(in, "EncryptionInfo"))
            throw Error(file + " is protected by a password to open (the document is encrypted). Remove the "
                               "password in Word and try again.");
        if (containsUtf16Name(in, "WordDocument"))
            return FileFormat::Word97;
        throw Error(file + " is an older Office file (compound file), not a Word document package." + kOnlyPackages);
    }
    // RTF is matched on the raw bytes, without skipping a byte order mark or leading space.
    if (head.starts_with("{\\rtf"))
        return FileFormat::Rtf;
    // XML and MHTML are recognised only after a UTF-8 byte order mark and leading white space have
    // been skipped.
    const std::string_view text = skipBomAndSpace(head);
    if (text.starts_with("<"))
        throw Error(describeXml(file, text));
    if (text.starts_with("MIME-Version:"))
        throw Error(file + " is a web archive (MHTML), not a Word document package." + kOnlyPackages);
    // The text test looks at the raw bytes, so a UTF-16 byte order mark still counts.
    if (looksLikeText(head))
        throw Error(file + " holds plain text, not a Word document package." + kOnlyPackages);
    throw Error(file + " is not a Word document package (its content is not recognised)." + kOnlyPackages);
}

void RequireZipPackage(const std::string& path)
{
    // Every format other than Package is turned into a message here, so OpenDocument text is
    // refused even though it is a zip. Errors thrown by DetectFormat pass through unchanged.
    switch (DetectFormat(path)) {
    case FileFormat::Package:
        return;
    case FileFormat::Word97:
        throw Error(Quoted(path) + " is a Word 97-2003 document (.doc format), not a zipped document package.");
    case FileFormat::Rtf:
        throw Error(Quoted(path) + " is a Rich Text Format (RTF) document, not a zipped document package.");
    case FileFormat::OpenDocumentText:
        throw Error(Quoted(path) + " is an OpenDocument text document, not a Word document package.");
    }
}

} // namespace engine::package
