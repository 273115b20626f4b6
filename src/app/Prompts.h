// Everything the program's logic may ask or tell the user: message boxes, input box, file dialogs.
#pragma once

#include <string>
#include <vector>

namespace app {

enum class MessageIcon { None, Exclamation };

class Prompts
{
public:
    virtual ~Prompts() = default;

    // Modal box with an OK button only.
    virtual void message(const std::string& text, const std::string& title, MessageIcon icon) = 0;
    // Modal Yes/No question; true when the user chose Yes.
    virtual bool askYesNo(const std::string& text, const std::string& title, bool yesIsDefault) = 0;
    // Input box; the empty text on Cancel.
    virtual std::string inputBox(const std::string& prompt, const std::string& title,
                                 const std::string& defaultText) = 0;
    // File-open dialog allowing several files; full paths in the dialog's order, none on Cancel.
    virtual std::vector<std::string> openFiles(const std::string& title, const std::string& filter) = 0;
    // Folder browser opened on initialFolder when it exists; the chosen folder, or the empty text on Cancel.
    virtual std::string browseForFolder(const std::string& prompt, const std::string& initialFolder) = 0;

    // OK-only message without icon under the program's default title.
    void message(const std::string& text) { message(text, m_defaultTitle, MessageIcon::None); }
    // The title of every box shown without a title of its own.
    void setDefaultTitle(std::string title) { m_defaultTitle = std::move(title); }
    const std::string& defaultTitle() const { return m_defaultTitle; }

private:
    std::string m_defaultTitle = "Corvanel";
};

} // namespace app
